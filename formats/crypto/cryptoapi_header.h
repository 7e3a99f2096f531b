#pragma once
// The binary EncryptionHeader and EncryptionVerifier that follow the version
// and flags in RC4 CryptoAPI (.xls) and in Standard encryption (.xlsx).
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/crypto/byte_reader.h"

namespace formats::crypto {

inline constexpr std::uint32_t kAlgRc4 = 0x6801;
inline constexpr std::uint32_t kAlgAes128 = 0x660E;
inline constexpr std::uint32_t kAlgAes192 = 0x660F;
inline constexpr std::uint32_t kAlgAes256 = 0x6610;
inline constexpr std::uint32_t kAlgSha1 = 0x8004;

// Flags of the header.
inline constexpr std::uint32_t kFlagCryptoApi = 0x04;
inline constexpr std::uint32_t kFlagExternal = 0x10;  // a key from elsewhere than a password
inline constexpr std::uint32_t kFlagAes = 0x20;

struct CryptoApiHeader {
    std::uint32_t flags = 0;
    std::uint32_t alg = 0;
    std::uint32_t alg_hash = 0;
    std::uint32_t key_bits = 0;
    std::string_view salt;
    std::string_view encrypted_verifier;       // 16 bytes
    std::string_view encrypted_verifier_hash;  // the rest: 20 bytes for RC4, 32 for AES
};

// Reads the header-size field, the header and the verifier, which fill what
// is left of `r`. Only structure is checked here, not the algorithms.
CryptoApiHeader read_cryptoapi_header(ByteReader& r, const std::string& name);

}  // namespace formats::crypto

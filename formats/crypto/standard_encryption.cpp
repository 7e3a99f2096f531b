// Standard encryption (Office 2007): AES in ECB mode, the key from 50,000
// rounds of SHA-1 over the salted password.
#include <nettle/nettle-meta.h>

#include "formats/crypto/byte_reader.h"
#include "formats/crypto/cryptoapi_header.h"
#include "formats/crypto/package_kinds.h"
#include "formats/crypto/primitives.h"
#include "formats/crypto/unlock.h"

namespace formats::crypto {

namespace {

constexpr std::uint32_t kSpinCount = 50000;

// The final hash (of the spun hash and block 0) widened to the key length the
// way CryptoAPI derives keys: SHA-1 of it XORed into 64 bytes of 0x36, then
// of it XORed into 64 bytes of 0x5C, the two joined and cut.
Secret standard_key(const Password& password, std::string_view salt, std::size_t key_bytes) {
    const Secret pw = utf16le(password);
    const Secret spun = spun_hash(nettle_sha1, bytes_of(salt), pw, kSpinCount);
    const Secret final_hash = digest(nettle_sha1, {spun, BlockNumber(0)});
    Secret inner(64), outer(64);
    for (std::size_t i = 0; i < 64; ++i) {
        const std::uint8_t h = i < final_hash.size() ? final_hash[i] : 0;
        inner[i] = 0x36 ^ h;
        outer[i] = 0x5C ^ h;
    }
    const Secret x1 = digest(nettle_sha1, {inner});
    const Secret x2 = digest(nettle_sha1, {outer});
    Secret key(key_bytes);
    for (std::size_t i = 0; i < key_bytes; ++i) key[i] = i < x1.size() ? x1[i] : x2[i - x1.size()];
    return key;
}

}  // namespace

std::string decrypt_standard(std::string_view info, const EncryptedData& data, const std::string& name,
                             PasswordSource* source) {
    ByteReader r(info, name);
    const std::uint32_t flags = r.u32();
    const CryptoApiHeader h = read_cryptoapi_header(r, name);
    if ((flags & kFlagExternal) || !(flags & kFlagAes)) fail_unsupported(name);
    std::size_t key_bytes = 0;
    switch (h.alg) {
        case kAlgAes128: key_bytes = 16; break;
        case kAlgAes192: key_bytes = 24; break;
        case kAlgAes256: key_bytes = 32; break;
        default: fail_unsupported(name);
    }
    if (h.alg_hash != kAlgSha1 && h.alg_hash != 0) fail_unsupported(name);
    if (h.key_bits != key_bytes * 8 || h.encrypted_verifier_hash.size() < 32) fail_damaged(name);
    const std::size_t needed = cipher_bytes_needed(data, name);

    const Secret key = unlock_key(name, source, [&](const Password& password) -> std::optional<Secret> {
        Secret candidate = standard_key(password, h.salt, key_bytes);
        const AesDecrypt aes(candidate);
        Secret verifier(bytes_of(h.encrypted_verifier));
        Secret expected(bytes_of(h.encrypted_verifier_hash.substr(0, 32)));
        aes.ecb(verifier.data(), verifier.size());
        aes.ecb(expected.data(), expected.size());
        const Secret actual = digest(nettle_sha1, {verifier});
        if (!same_bytes(actual.data(), expected.data(), actual.size())) return std::nullopt;
        return candidate;
    });

    std::string plain(data.cipher.substr(0, needed));
    AesDecrypt(key).ecb(reinterpret_cast<std::uint8_t*>(plain.data()), plain.size());
    plain.resize(static_cast<std::size_t>(data.plain_size));
    return plain;
}

}  // namespace formats::crypto

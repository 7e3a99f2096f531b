#pragma once
// The few primitives the Office formats are built from, over nettle: hashes
// chosen by name, the password spin, RC4 and AES decryption.
#include <nettle/arcfour.h>
#include <nettle/nettle-meta.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "formats/crypto/secret.h"

namespace formats::crypto {

// One hash computation over the concatenation of `parts`.
Secret digest(const nettle_hash& hash, std::initializer_list<Bytes> parts);

// H0 = H(salt + password), then `spin` rounds of Hn = H(n as 4 bytes + Hn-1).
Secret spun_hash(const nettle_hash& hash, Bytes salt, Bytes password, std::uint32_t spin);

// HMAC of `data` under `key`.
Secret hmac(const nettle_hash& hash, Bytes key, Bytes data);

// `block` as the 4 little-endian bytes the key derivations append.
struct BlockNumber {
    explicit BlockNumber(std::uint32_t n)
        : b{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
            static_cast<std::uint8_t>(n >> 24)} {}
    operator Bytes() const { return {b, 4}; }
    std::uint8_t b[4];
};

// An RC4 key stream that can be re-keyed and skipped forward.
class Rc4 {
public:
    void set_key(Bytes key) { arcfour_set_key(&ctx_, key.size(), key.data()); }
    void apply(std::uint8_t* p, std::size_t n) { arcfour_crypt(&ctx_, n, p, p); }
    void skip(std::size_t n);

private:
    Wiped<arcfour_ctx> ctx_;
};

// AES decryption under one key of 16, 24 or 32 bytes.
class AesDecrypt {
public:
    explicit AesDecrypt(Bytes key);  // the key length must have been checked
    ~AesDecrypt();
    AesDecrypt(const AesDecrypt&) = delete;
    AesDecrypt& operator=(const AesDecrypt&) = delete;

    // In place; `n` is a multiple of 16.
    void ecb(std::uint8_t* p, std::size_t n) const;
    void cbc(std::uint8_t* p, std::size_t n, const std::uint8_t* iv) const;

private:
    alignas(16) std::uint8_t ctx_[512];
    void (*decrypt_)(const void* ctx, std::size_t n, std::uint8_t* dst, const std::uint8_t* src);
};

inline bool valid_aes_key_size(std::size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

// Constant-time comparison of the first `n` bytes.
bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n);

}  // namespace formats::crypto

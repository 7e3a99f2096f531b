/*
 * Wraps nettle's hash, HMAC, RC4 and AES calls so that working state is wiped after use. Digests
 * come back as Secret buffers, while the ciphers work in place on the caller's bytes. Hashes are
 * picked at run time through nettle_hash, and the AES variant is fixed once, from the key length,
 * when AesDecrypt is built.
 */
#include "formats/crypto/primitives.h"

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/hmac.h>
#include <nettle/sha2.h>

#include <algorithm>

namespace formats::crypto {

namespace {

// Room for the state of any hash nettle offers here; SHA-512's is the largest.
struct HashState {
    alignas(16) std::uint8_t bytes[sizeof(sha512_ctx)];
    explicit HashState(const nettle_hash& h) : hash(h) { h.init(bytes); }
    ~HashState() { wipe_memory(bytes, sizeof bytes); }
    void update(Bytes b) { hash.update(bytes, b.size(), b.data()); }
    void finish(std::uint8_t* out) { hash.digest(bytes, hash.digest_size, out); }
    const nettle_hash& hash;
};

// Sets the key in raw storage and hands back a captureless lambda, which converts to a plain
// function pointer. The three AES context types thus share one untyped signature, and later calls
// need not look at the key size again.
template <class Ctx, void (*SetKey)(Ctx*, const std::uint8_t*), void (*Decrypt)(const Ctx*, std::size_t, std::uint8_t*,
                                                                                   const std::uint8_t*)>
void use_aes(std::uint8_t* storage, Bytes key, void (*&decrypt)(const void*, std::size_t, std::uint8_t*,
                                                                 const std::uint8_t*)) {
    static_assert(sizeof(Ctx) <= 512);
    SetKey(reinterpret_cast<Ctx*>(storage), key.data());
    decrypt = [](const void* ctx, std::size_t n, std::uint8_t* dst, const std::uint8_t* src) {
        Decrypt(static_cast<const Ctx*>(ctx), n, dst, src);
    };
}

}  // namespace

Secret digest(const nettle_hash& hash, std::initializer_list<Bytes> parts) {
    HashState state(hash);
    for (Bytes p : parts) state.update(p);
    Secret out(hash.digest_size);
    state.finish(out.data());
    return out;
}

// `h` is both input and output of a round: it is absorbed before finish overwrites it, so one
// buffer serves all rounds. With `spin` 0 the result is just the hash of salt and password.
Secret spun_hash(const nettle_hash& hash, Bytes salt, Bytes password, std::uint32_t spin) {
    Secret h = digest(hash, {salt, password});
    HashState state(hash);
    for (std::uint32_t i = 0; i < spin; ++i) {
        state.update(BlockNumber(i));
        state.update(h);
        state.finish(h.data());  // nettle's digest also restarts the state
    }
    return h;
}

Secret hmac(const nettle_hash& hash, Bytes key, Bytes data) {
    HashState outer(hash), inner(hash), state(hash);
    hmac_set_key(outer.bytes, inner.bytes, state.bytes, &hash, key.size(), key.data());
    hmac_update(state.bytes, &hash, data.size(), data.data());
    Secret out(hash.digest_size);
    hmac_digest(outer.bytes, inner.bytes, state.bytes, &hash, out.size(), out.data());
    return out;
}

// RC4 cannot seek, so the unwanted key stream is generated and thrown away: 600 bytes go as 256,
// 256 and 88.
void Rc4::skip(std::size_t n) {
    std::uint8_t scratch[256];
    while (n) {
        const std::size_t k = std::min(n, sizeof scratch);
        arcfour_crypt(&ctx_, k, scratch, scratch);
        n -= k;
    }
    wipe_memory(scratch, sizeof scratch);
}

// Any length other than 16 or 24 takes the last branch, which reads 32 key bytes; hence the
// caller's duty to check first.
AesDecrypt::AesDecrypt(Bytes key) {
    if (key.size() == 16)
        use_aes<aes128_ctx, aes128_set_decrypt_key, aes128_decrypt>(ctx_, key, decrypt_);
    else if (key.size() == 24)
        use_aes<aes192_ctx, aes192_set_decrypt_key, aes192_decrypt>(ctx_, key, decrypt_);
    else
        use_aes<aes256_ctx, aes256_set_decrypt_key, aes256_decrypt>(ctx_, key, decrypt_);
}

AesDecrypt::~AesDecrypt() { wipe_memory(ctx_, sizeof ctx_); }

void AesDecrypt::ecb(std::uint8_t* p, std::size_t n) const { decrypt_(ctx_, n, p, p); }

// nettle overwrites the chaining block with the last cipher block, so a copy is passed and the
// caller's `iv` stays as it was. Nothing carries over between calls: data decrypted in pieces
// needs the preceding cipher block as the next `iv`.
void AesDecrypt::cbc(std::uint8_t* p, std::size_t n, const std::uint8_t* iv) const {
    std::uint8_t chain[16];
    std::copy(iv, iv + 16, chain);
    // nettle decrypts CBC in place when source and destination are the same.
    cbc_decrypt(ctx_, reinterpret_cast<nettle_cipher_func*>(decrypt_), 16, chain, n, p, p);
    wipe_memory(chain, sizeof chain);
}

// Gathers every difference before judging, with no early exit, so the time taken does not tell
// where the first mismatch lies.
bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < n; ++i) diff |= a[i] ^ b[i];
    return diff == 0;
}

}  // namespace formats::crypto

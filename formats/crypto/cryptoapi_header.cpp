#include "formats/crypto/cryptoapi_header.h"

namespace formats::crypto {

CryptoApiHeader read_cryptoapi_header(ByteReader& r, const std::string& name) {
    CryptoApiHeader h;
    const std::uint32_t header_size = r.u32();
    // Flags, SizeExtra, AlgID, AlgIDHash, KeySize, ProviderType and two
    // reserved fields, then the provider's name, which nothing depends on.
    ByteReader header(r.take(header_size), name);
    h.flags = header.u32();
    header.u32();
    h.alg = header.u32();
    h.alg_hash = header.u32();
    h.key_bits = header.u32();

    const std::uint32_t salt_size = r.u32();
    if (salt_size != 16) fail_damaged(name);
    h.salt = r.take(salt_size);
    h.encrypted_verifier = r.take(16);
    const std::uint32_t hash_size = r.u32();
    if (hash_size != 20) fail_damaged(name);
    h.encrypted_verifier_hash = r.rest();
    if (h.encrypted_verifier_hash.size() < hash_size) fail_damaged(name);
    return h;
}

}  // namespace formats::crypto

// Agile encryption (Office 2010 and later): an XML description of the
// algorithms, a random package key kept encrypted under a key from the
// password, the package in 4096-byte segments of AES-CBC, and an HMAC over
// the encrypted stream.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <nettle/base64.h>
#include <nettle/nettle-meta.h>

#include <cstring>
#include <memory>
#include <optional>

#include "formats/crypto/byte_reader.h"
#include "formats/crypto/package_kinds.h"
#include "formats/crypto/primitives.h"
#include "formats/crypto/unlock.h"

namespace formats::crypto {

namespace {

// Excel itself stays at 100,000; the format allows up to ten million. More is
// refused so that no file can keep a merge hashing for minutes.
constexpr std::uint32_t kMaxSpinCount = 10'000'000;
// Ten times Excel's own: from here a password costs a quarter of a second of
// SHA-512 or more, long enough that a merge should say what it is doing.
constexpr std::uint32_t kSlowSpinCount = 1'000'000;
constexpr std::size_t kSegment = 4096;

// Appended to the spun hash to derive each key from the password.
constexpr std::uint8_t kVerifierInputBlock[8] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
constexpr std::uint8_t kVerifierHashBlock[8] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
constexpr std::uint8_t kKeyValueBlock[8] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};
// Appended to the package salt to make the IVs of the integrity key and value.
constexpr std::uint8_t kHmacKeyBlock[8] = {0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6};
constexpr std::uint8_t kHmacValueBlock[8] = {0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33};

// The parameters both <keyData> and the password's <encryptedKey> carry.
struct CipherParams {
    const nettle_hash* hash = nullptr;
    std::size_t key_bytes = 0;
    std::size_t block_size = 0;
    std::string salt;
};

struct PasswordKey {
    CipherParams params;
    std::uint32_t spin = 0;
    std::string verifier_input, verifier_hash, key_value;  // encrypted
};

struct AgileInfo {
    CipherParams package;
    std::string hmac_key, hmac_value;  // encrypted
    PasswordKey password;
};

struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

class InfoParser {
public:
    explicit InfoParser(const std::string& name) : name_(name) {}

    AgileInfo parse(std::string_view xml) {
        if (xml.size() > static_cast<std::size_t>(INT32_MAX)) fail_damaged(name_);
        std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        if (!doc) fail_damaged(name_);
        const xmlNode* root = xmlDocGetRootElement(doc.get());
        if (!root || !named(root, "encryption")) fail_damaged(name_);

        AgileInfo info;
        const xmlNode* key_data = child(root, "keyData");
        const xmlNode* integrity = child(root, "dataIntegrity");
        const xmlNode* encryptors = child(root, "keyEncryptors");
        if (!key_data || !encryptors) fail_damaged(name_);
        // Without the integrity data the package could have been altered
        // unnoticed; Office refuses such files too.
        if (!integrity) fail_damaged(name_);
        info.package = params(key_data);
        info.hmac_key = base64(integrity, "encryptedHmacKey");
        info.hmac_value = base64(integrity, "encryptedHmacValue");

        const xmlNode* encrypted_key = nullptr;
        for (const xmlNode* e = encryptors->children; e; e = e->next) {
            if (!named(e, "keyEncryptor") || attribute(e, "uri") != kPasswordUri) continue;
            encrypted_key = child(e, "encryptedKey");
        }
        // Only a certificate opens it.
        if (!encrypted_key) fail_unsupported(name_);
        PasswordKey& pk = info.password;
        pk.params = params(encrypted_key);
        pk.spin = number(encrypted_key, "spinCount", kMaxSpinCount);
        pk.verifier_input = base64(encrypted_key, "encryptedVerifierHashInput");
        pk.verifier_hash = base64(encrypted_key, "encryptedVerifierHashValue");
        pk.key_value = base64(encrypted_key, "encryptedKeyValue");
        return info;
    }

private:
    static constexpr std::string_view kPasswordUri = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

    static bool named(const xmlNode* n, const char* local) {
        return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), local) == 0;
    }
    static const xmlNode* child(const xmlNode* parent, const char* local) {
        for (const xmlNode* c = parent->children; c; c = c->next)
            if (named(c, local)) return c;
        return nullptr;
    }
    static std::string attribute(const xmlNode* n, const char* name) {
        for (const xmlAttr* a = n->properties; a; a = a->next) {
            if (std::strcmp(reinterpret_cast<const char*>(a->name), name) != 0) continue;
            xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
            std::string out = v ? reinterpret_cast<const char*>(v) : "";
            xmlFree(v);
            return out;
        }
        return {};
    }

    std::uint32_t number(const xmlNode* n, const char* name, std::uint32_t max) const {
        const std::string text = attribute(n, name);
        if (text.empty() || text.size() > 10) fail_damaged(name_);
        std::uint64_t v = 0;
        for (char c : text) {
            if (c < '0' || c > '9') fail_damaged(name_);
            v = v * 10 + static_cast<unsigned>(c - '0');
        }
        if (v > max) fail_damaged(name_);
        return static_cast<std::uint32_t>(v);
    }

    std::string base64(const xmlNode* n, const char* name) const {
        const std::string text = attribute(n, name);
        std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
        base64_decode_ctx ctx;
        base64_decode_init(&ctx);
        std::size_t length = out.size();
        if (!base64_decode_update(&ctx, &length, reinterpret_cast<std::uint8_t*>(out.data()), text.size(),
                                  text.data()) ||
            !base64_decode_final(&ctx))
            fail_damaged(name_);
        out.resize(length);
        return out;
    }

    CipherParams params(const xmlNode* n) const {
        CipherParams p;
        const std::string hash = attribute(n, "hashAlgorithm");
        if (hash == "SHA1" || hash == "SHA-1") p.hash = &nettle_sha1;
        else if (hash == "SHA256") p.hash = &nettle_sha256;
        else if (hash == "SHA384") p.hash = &nettle_sha384;
        else if (hash == "SHA512") p.hash = &nettle_sha512;
        else fail_unsupported(name_);
        if (attribute(n, "cipherAlgorithm") != "AES" || attribute(n, "cipherChaining") != "ChainingModeCBC")
            fail_unsupported(name_);
        p.key_bytes = number(n, "keyBits", 256) / 8;
        p.block_size = number(n, "blockSize", 64);
        p.salt = base64(n, "saltValue");
        if (!valid_aes_key_size(p.key_bytes) || p.block_size != 16 || p.salt.empty() ||
            number(n, "saltSize", 65536) != p.salt.size() || number(n, "hashSize", 64) != p.hash->digest_size)
            fail_damaged(name_);
        return p;
    }

    const std::string& name_;
};

// A hash cut to `size` bytes, or padded to it with 0x36.
Secret fit(Secret h, std::size_t size) {
    if (h.size() >= size) {
        h.shrink(size);
        return h;
    }
    Secret out(size);
    for (std::size_t i = 0; i < size; ++i) out[i] = i < h.size() ? h[i] : 0x36;
    return out;
}

// AES-CBC over a copy of `cipher`; damaged unless it is whole blocks.
Secret decrypt_field(const std::string& cipher, Bytes key, Bytes iv, const std::string& name) {
    if (cipher.empty() || cipher.size() % 16) fail_damaged(name);
    Secret plain(bytes_of(cipher));
    AesDecrypt(key).cbc(plain.data(), plain.size(), iv.data());
    return plain;
}

// The package key, when `password` is the right one.
std::optional<Secret> open_with(const Password& password, const PasswordKey& pk, std::size_t package_key_bytes,
                                const std::string& name) {
    const CipherParams& p = pk.params;
    const Secret pw = utf16le(password);
    const Secret spun = spun_hash(*p.hash, bytes_of(p.salt), pw, pk.spin);
    const Secret iv = fit(Secret(bytes_of(p.salt)), p.block_size);
    auto key_for = [&](const std::uint8_t* block) { return fit(digest(*p.hash, {spun, Bytes(block, 8)}), p.key_bytes); };

    Secret input = decrypt_field(pk.verifier_input, key_for(kVerifierInputBlock), iv, name);
    if (input.size() < p.salt.size()) fail_damaged(name);
    input.shrink(p.salt.size());
    const Secret expected = decrypt_field(pk.verifier_hash, key_for(kVerifierHashBlock), iv, name);
    const Secret actual = digest(*p.hash, {input});
    if (expected.size() < actual.size()) fail_damaged(name);
    if (!same_bytes(actual.data(), expected.data(), actual.size())) return std::nullopt;

    Secret key = decrypt_field(pk.key_value, key_for(kKeyValueBlock), iv, name);
    if (key.size() < package_key_bytes) fail_damaged(name);
    key.shrink(package_key_bytes);
    return key;
}

// The HMAC that Office stores, encrypted, over the whole EncryptedPackage
// stream; a mismatch means the file was altered or damaged.
bool intact(const AgileInfo& info, Bytes key, const EncryptedData& data, const std::string& name) {
    const CipherParams& p = info.package;
    const std::size_t hash_size = p.hash->digest_size;
    auto iv_for = [&](const std::uint8_t* block) {
        return fit(digest(*p.hash, {bytes_of(p.salt), Bytes(block, 8)}), p.block_size);
    };
    const Secret hmac_key = decrypt_field(info.hmac_key, key, iv_for(kHmacKeyBlock), name);
    const Secret stored = decrypt_field(info.hmac_value, key, iv_for(kHmacValueBlock), name);
    if (hmac_key.size() < hash_size || stored.size() < hash_size) fail_damaged(name);
    // The key is the hash's size; when that is no whole number of AES blocks
    // (SHA-1), some writers keep the block padding as part of the key.
    const Secret actual = hmac(*p.hash, Bytes(hmac_key.data(), hash_size), bytes_of(data.whole_stream));
    if (same_bytes(actual.data(), stored.data(), hash_size)) return true;
    if (hmac_key.size() == hash_size) return false;
    const Secret padded = hmac(*p.hash, hmac_key, bytes_of(data.whole_stream));
    return same_bytes(padded.data(), stored.data(), hash_size);
}

}  // namespace

std::string decrypt_agile(std::string_view info_bytes, const EncryptedData& data, const std::string& name,
                          PasswordSource* source) {
    ByteReader r(info_bytes, name);
    r.u32();  // reserved, 0x40
    const AgileInfo info = InfoParser(name).parse(r.rest());
    const std::size_t needed = cipher_bytes_needed(data, name);

    if (source && info.password.spin > kSlowSpinCount) source->opening_slowly(name);
    const Secret key = unlock_key(name, source, [&](const Password& password) {
        return open_with(password, info.password, info.package.key_bytes, name);
    });
    if (!intact(info, key, data, name)) fail_damaged(name);

    const CipherParams& p = info.package;
    std::string plain(data.cipher.substr(0, needed));
    const AesDecrypt aes(key);
    auto* bytes = reinterpret_cast<std::uint8_t*>(plain.data());
    for (std::size_t at = 0, segment = 0; at < needed; at += kSegment, ++segment) {
        const Secret iv =
            fit(digest(*p.hash, {bytes_of(p.salt), BlockNumber(static_cast<std::uint32_t>(segment))}), p.block_size);
        aes.cbc(bytes + at, std::min(kSegment, needed - at), iv.data());
    }
    plain.resize(static_cast<std::size_t>(data.plain_size));
    return plain;
}

}  // namespace formats::crypto

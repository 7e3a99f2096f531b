/*
 * Encrypts plain Office files with a known password, to serve as input for tests. For .xls, the
 * records inside the workbook stream are encrypted in place behind an inserted FILEPASS record;
 * for .xlsx, the whole zip is encrypted and put in a compound file beside a stream describing the
 * encryption. Each scheme derives keys from the password and also stores an encrypted verifier
 * with its hash, by which a reader can tell a right password from a wrong one. Salts and keys are
 * fixed rather than random. A Python script, run through msoffcrypto_decrypt, can decrypt a file
 * independently of this code.
 */
#include "encrypt_fixture.h"

#include <gtest/gtest.h>
#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/hmac.h>
#include <nettle/md5.h>
#include <nettle/nettle-meta.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "formats/cfb/reader.h"
#include "formats/cfb/writer.h"
#include "formats/crypto/xor_obfuscation.h"
#include "support/xlrd_read.h"

namespace crypto_test {

namespace {

using Buffer = std::vector<std::uint8_t>;

// Low byte first, as the integer fields here are stored: 0x0809 becomes 09 08. Higher bits are
// dropped.
void put16(Buffer& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Buffer& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void append(Buffer& b, const Buffer& more) { b.insert(b.end(), more.begin(), more.end()); }
// The casts keep bytes of 0x80 and above from turning negative where char is signed. The caller
// makes sure that at + 1 is inside the string.
unsigned get16(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// Adds no terminator: passwords are hashed without one, and cryptoapi_header adds its own.
Buffer utf16(const std::u16string& s) {
    Buffer b;
    for (char16_t c : s) put16(b, c);
    return b;
}

// Hashes a followed by b, as if they were joined.
Buffer sha1(const Buffer& a, const Buffer& b = {}) {
    sha1_ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, a.size(), a.data());
    sha1_update(&ctx, b.size(), b.data());
    Buffer out(SHA1_DIGEST_SIZE);
    sha1_digest(&ctx, out.size(), out.data());
    return out;
}

Buffer md5(const Buffer& a, const Buffer& b = {}) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, a.size(), a.data());
    md5_update(&ctx, b.size(), b.data());
    Buffer out(MD5_DIGEST_SIZE);
    md5_digest(&ctx, out.size(), out.data());
    return out;
}

Buffer le32(std::uint32_t v) {
    Buffer b;
    put32(b, v);
    return b;
}

// Each call starts the key stream from its beginning, so data that must share one stream has to be
// passed in one call. Encrypting zeros gives the bare key stream, which encrypt_bytes uses.
Buffer rc4(const Buffer& key, Buffer data) {
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), key.data());
    arcfour_crypt(&ctx, data.size(), data.data(), data.data());
    return data;
}

const Buffer kSalt = {0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x81, 0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8, 0x09};
const Buffer kVerifier = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe, 0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01};

// A CryptoAPI EncryptionHeader and EncryptionVerifier, after the flags.
Buffer cryptoapi_header(std::uint32_t flags, std::uint32_t alg, std::uint32_t key_bits, std::uint32_t provider,
                        const std::u16string& csp, const Buffer& encrypted_verifier, const Buffer& encrypted_hash) {
    // Built apart from the result because its byte length is written in front of it. The length
    // covers the name's terminating zero but not the length field itself.
    Buffer header;
    put32(header, flags);
    put32(header, 0);
    put32(header, alg);
    put32(header, 0x8004);
    put32(header, key_bits);
    put32(header, provider);
    put32(header, 0);
    put32(header, 0);
    append(header, utf16(csp + u'\0'));
    Buffer b;
    put32(b, static_cast<std::uint32_t>(header.size()));
    append(b, header);
    put32(b, 16);
    append(b, kSalt);
    append(b, encrypted_verifier);
    // The length of the plain SHA-1 hash, not of what follows: RC4 leaves the hash at 20 bytes,
    // while AES pads it to 32.
    put32(b, 20);
    append(b, encrypted_hash);
    return b;
}

// How one encryption kind keys the stream: the key of each 1024-byte block
// for RC4, or the 16-byte array for XOR.
struct BiffKeys {
    BiffEncryption kind = BiffEncryption::Xor;
    // The record's body only; encrypt_xls adds the four bytes of type and length.
    Buffer filepass;
    std::function<Buffer(std::uint32_t)> block_key;
    std::array<std::uint8_t, 16> xor_array{};
    // The block whose key stream is in cached_stream. It starts at 0, which is also a real block,
    // so an empty cached_stream is what marks that nothing is cached yet.
    std::uint32_t cached_block = 0;
    Buffer cached_stream;
};

BiffKeys biff_keys(BiffEncryption kind, const std::u16string& password) {
    BiffKeys k;
    k.kind = kind;
    const Buffer pw = utf16(password);
    if (kind == BiffEncryption::Xor) {
        Buffer bytes;
        // One byte for each character, up to 15: the low byte, or the high one when the low is
        // zero. U+5DE5 gives E5, and U+5E00 gives 5E.
        for (char16_t c : password)
            if (bytes.size() < 15) bytes.push_back(static_cast<std::uint8_t>((c & 0xFF) ? (c & 0xFF) : (c >> 8)));
        put16(k.filepass, 0);
        put16(k.filepass, formats::crypto::xor_key(bytes));
        put16(k.filepass, formats::crypto::xor_verifier(bytes));
        k.xor_array = formats::crypto::xor_array(bytes);
        return k;
    }
    if (kind == BiffEncryption::Rc4) {
        const Buffer h0 = md5(pw);
        Buffer repeated;
        // Sixteen times the first 5 bytes of the password's hash and the 16 bytes of salt, 336
        // bytes in all, are hashed again. Only 5 bytes of that result are kept as the base for the
        // block keys.
        for (int i = 0; i < 16; ++i) {
            repeated.insert(repeated.end(), h0.begin(), h0.begin() + 5);
            append(repeated, kSalt);
        }
        Buffer base = md5(repeated);
        base.resize(5);
        // Captures a copy, since the function is called after biff_keys has returned.
        k.block_key = [base](std::uint32_t block) { return md5(base, le32(block)); };
        // The verifier and its hash are encrypted in one run with the key of block 0, so the hash
        // uses the key stream from byte 16 on. A reader has to decrypt them the same way, without
        // restarting between them.
        Buffer plain = kVerifier;
        append(plain, md5(kVerifier));
        const Buffer encrypted = rc4(k.block_key(0), plain);
        put16(k.filepass, 1);
        put16(k.filepass, 1);
        put16(k.filepass, 1);
        append(k.filepass, kSalt);
        append(k.filepass, encrypted);
        return k;
    }
    const std::uint32_t bits = kind == BiffEncryption::CryptoApiRc4 ? 128 : 40;
    const Buffer h0 = sha1(kSalt, pw);
    k.block_key = [h0, bits](std::uint32_t block) {
        Buffer key = sha1(h0, le32(block));
        key.resize(bits / 8);
        // A 40-bit key is cut to 5 bytes and then filled with zeros to 16. RC4 takes the key's
        // length into account, so leaving out the zeros would give another stream.
        if (bits == 40) key.resize(16, 0);
        return key;
    };
    Buffer plain = kVerifier;
    append(plain, sha1(kVerifier));
    const Buffer encrypted = rc4(k.block_key(0), plain);
    put16(k.filepass, 1);
    put16(k.filepass, 4);
    put16(k.filepass, 2);
    // The same flags are written here and again inside the header, so change both together.
    put32(k.filepass, 0x04);
    append(k.filepass, cryptoapi_header(0x04, 0x6801, bits, 1, u"Microsoft Enhanced Cryptographic Provider v1.0",
                                        Buffer(encrypted.begin(), encrypted.begin() + 16),
                                        Buffer(encrypted.begin() + 16, encrypted.end())));
    return k;
}

// Records whose bodies stay plain. Their bytes still count towards positions in the stream.
bool left_in_clear(unsigned type) {
    return type == 0x0809 || type == 0x002F || type == 0x0194 || type == 0x0195 || type == 0x00E1 ||
           type == 0x0196 || type == 0x0138;
}

// Encrypts `n` bytes at `offset` of the stream, in a record of `size` bytes.
void encrypt_bytes(BiffKeys& k, std::string& s, std::size_t offset, std::size_t n, std::size_t size) {
    // Positions count from the start of the stream, not of the record, so everything must be in
    // its final place before encryption. Byte 1030, for example, takes byte 6 of block 1's key
    // stream.
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = offset + i;
        auto byte = static_cast<std::uint8_t>(s[at]);
        if (k.kind == BiffEncryption::Xor) {
            // Rotates left by five bits, so 0x81 becomes 0x30, before the XOR. The array index
            // depends on the full record size, even when the first bytes are skipped: position
            // 1000 in a record of 20 bytes uses entry 1020 % 16 = 12.
            byte = static_cast<std::uint8_t>((byte << 5) | (byte >> 3));
            byte ^= k.xor_array[(at + size) % 16];
        } else {
            // The key stream of the byte's 1024-byte block, from its start.
            const auto block = static_cast<std::uint32_t>(at / 1024);
            if (block != k.cached_block || k.cached_stream.empty()) {
                k.cached_stream = rc4(k.block_key(block), Buffer(1024, 0));
                k.cached_block = block;
            }
            byte ^= k.cached_stream[at % 1024];
        }
        s[at] = static_cast<char>(byte);
    }
}

}  // namespace

// Takes only the streams among the children of entry 0. Storages are passed over, so they are
// absent from a file that encrypt_xls rebuilds. The bytes are copied, as the reader ends with this
// function.
Streams compound_streams(const std::string& cfb) {
    const formats::cfb::Reader reader(cfb);
    Streams out;
    for (const std::size_t i : reader.children(0))
        if (reader.entry(i).type == formats::cfb::EntryType::kStream)
            out.emplace_back(formats::cfb::utf8_name(reader.entry(i).name), std::string(reader.stream(i).bytes));
    return out;
}

std::string compound_file(const Streams& streams) { return formats::cfb::write_to_string(streams); }

std::string encrypt_xls(const std::string& xls, BiffEncryption kind, const std::u16string& password) {
    Streams streams = compound_streams(xls);
    // Points into streams, so the final assignment replaces this one stream and the others are
    // written back unchanged. Nothing may be added to streams while the pointer is in use.
    std::string* workbook = nullptr;
    for (auto& [name, bytes] : streams)
        if (name == "Workbook") workbook = &bytes;
    if (!workbook) throw std::runtime_error("no workbook stream");
    BiffKeys keys = biff_keys(kind, password);

    // BOF, then FILEPASS, then the rest; every sheet moves down by FILEPASS.
    const std::size_t bof_end = 4 + get16(*workbook, 2);
    // Type and length, low bytes first. The zero is added separately because a zero inside the
    // literal would end the string.
    std::string filepass = "\x2F";
    filepass += '\0';
    filepass += static_cast<char>(keys.filepass.size());
    filepass += static_cast<char>(keys.filepass.size() >> 8);
    filepass.append(keys.filepass.begin(), keys.filepass.end());
    std::string s = workbook->substr(0, bof_end) + filepass + workbook->substr(bof_end);
    // Steps from record to record by the stored lengths. Only body bytes are changed here, so the
    // length read for the next step still holds.
    for (std::size_t at = 0; at + 4 <= s.size(); at += 4 + get16(s, at + 2)) {
        if (get16(s, at) != 0x0085) continue;
        // The first four body bytes hold a sheet's position, low byte first. For Rc4 the FILEPASS
        // body is 6 + 16 + 32 = 54 bytes, 58 with its header, so a sheet at 1000 moves to 1058.
        std::uint32_t offset = 0;
        for (int i = 3; i >= 0; --i) offset = (offset << 8) | static_cast<unsigned char>(s[at + 4 + i]);
        offset += static_cast<std::uint32_t>(filepass.size());
        for (int i = 0; i < 4; ++i) s[at + 4 + i] = static_cast<char>(offset >> (8 * i));
    }
    // Starts behind FILEPASS: a reader needs that record and the BOF before it has a key. Record
    // headers stay plain too, or the records could not be walked.
    for (std::size_t at = bof_end + filepass.size(); at + 4 <= s.size();) {
        const unsigned type = get16(s, at);
        const std::size_t size = get16(s, at + 2);
        // The sheet position just corrected stays readable. Checking size > skip below also keeps
        // size - skip from wrapping round.
        const std::size_t skip = type == 0x0085 ? 4 : 0;
        if (!left_in_clear(type) && size > skip) encrypt_bytes(keys, s, at + 4 + skip, size - skip, size);
        at += 4 + size;
    }
    *workbook = s;
    return compound_file(streams);
}

// Pass 128 or 256 for key_bits: anything but 128 takes the AES-256 branch, which reads 32 bytes of
// key.
std::string encrypt_standard(const std::string& zip, const std::u16string& password, int key_bits) {
    const Buffer pw = utf16(password);
    Buffer h = sha1(kSalt, pw);
    // The round number goes before the hash in each round, but the block number goes after it in
    // the final step. Swapping either order gives another key.
    for (std::uint32_t i = 0; i < 50000; ++i) h = sha1(le32(i), h);
    const Buffer final_hash = sha1(h, le32(0));
    // The 20 hash bytes are mixed into the start of two 64-byte fills, and the two digests are
    // joined into 40 bytes. A 128-bit key comes from the first digest alone, while a 256-bit key
    // also takes 12 bytes of the second.
    Buffer inner(64, 0x36), outer(64, 0x5C);
    for (std::size_t i = 0; i < final_hash.size(); ++i) {
        inner[i] ^= final_hash[i];
        outer[i] ^= final_hash[i];
    }
    Buffer key = sha1(inner);
    append(key, sha1(outer));
    key.resize(static_cast<std::size_t>(key_bits / 8));

    auto ecb = [&](Buffer data) {
        // Zeros fill the last block, so 20 bytes become 32 and 16 stay 16. Nothing marks the
        // padding; the true length has to be stored elsewhere.
        data.resize((data.size() + 15) / 16 * 16, 0);
        if (key_bits == 128) {
            aes128_ctx ctx;
            aes128_set_encrypt_key(&ctx, key.data());
            aes128_encrypt(&ctx, data.size(), data.data(), data.data());
        } else {
            aes256_ctx ctx;
            aes256_set_encrypt_key(&ctx, key.data());
            aes256_encrypt(&ctx, data.size(), data.data(), data.data());
        }
        return data;
    };

    Buffer info;
    put16(info, 4);
    put16(info, 2);
    put32(info, 0x24);
    append(info, cryptoapi_header(0x24, key_bits == 128 ? 0x660E : 0x6610, static_cast<std::uint32_t>(key_bits),
                                  0x18, u"Microsoft Enhanced RSA and AES Cryptographic Provider", ecb(kVerifier),
                                  ecb(sha1(kVerifier))));
    Buffer package;
    // The zip's length, in eight plain bytes before the encrypted data, lets a reader cut off the
    // padding. The upper half is written as zero, so the zip must be smaller than 4 GiB.
    put32(package, static_cast<std::uint32_t>(zip.size()));
    put32(package, 0);
    append(package, ecb(Buffer(zip.begin(), zip.end())));
    return compound_file({{"EncryptionInfo", std::string(info.begin(), info.end())},
                          {"EncryptedPackage", std::string(package.begin(), package.end())}});
}

namespace {

// Like sha1 above, but with the algorithm chosen at run time, so the context is a byte buffer of
// the size the algorithm asks for.
Buffer hash_of(const nettle_hash& h, const Buffer& a, const Buffer& b = {}) {
    std::vector<std::uint8_t> ctx(h.context_size);
    h.init(ctx.data());
    h.update(ctx.data(), a.size(), a.data());
    h.update(ctx.data(), b.size(), b.data());
    Buffer out(h.digest_size);
    h.digest(ctx.data(), out.size(), out.data());
    return out;
}

// Cut to `n` bytes or padded to it with 0x36.
Buffer fit(Buffer b, std::size_t n) {
    // With the two hashes used here each call cuts: 64 bytes to 32 or 16, and 20 bytes to 16.
    b.resize(n, 0x36);
    return b;
}

Buffer cbc_encrypt_aes(const Buffer& key, const Buffer& iv, Buffer data) {
    data.resize((data.size() + 15) / 16 * 16, 0);
    // cbc_encrypt overwrites its vector with the last encrypted block, so it works on a copy. The
    // password salt serves as the vector three times and must stay as it was.
    Buffer chain = iv;
    if (key.size() == 16) {
        aes128_ctx ctx;
        aes128_set_encrypt_key(&ctx, key.data());
        cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), 16, chain.data(), data.size(),
                    data.data(), data.data());
    } else {
        aes256_ctx ctx;
        aes256_set_encrypt_key(&ctx, key.data());
        cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes256_encrypt), 16, chain.data(), data.size(),
                    data.data(), data.data());
    }
    return data;
}

std::string base64(const Buffer& b) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(b.size()), '\0');
    base64_encode_raw(out.data(), b.size(), b.data());
    return out;
}

// Adds 37 for each byte and wraps at 256, so counted(3, n) starts 3, 40, 77. Different first
// values keep the keys and salts apart, so mixing up two of them changes the result.
Buffer counted(std::uint8_t first, std::size_t n) {
    Buffer b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + 37 * i);
    return b;
}

}  // namespace

// The zip is encrypted with a package key, and that key is stored encrypted under one derived from
// the password. The integrity value is computed last, over the finished package.
std::string encrypt_agile(const std::string& zip, const std::u16string& password, AgileHash which,
                          std::uint32_t spin) {
    const nettle_hash& h = which == AgileHash::Sha512 ? nettle_sha512 : nettle_sha1;
    const char* hash_name = which == AgileHash::Sha512 ? "SHA512" : "SHA1";
    // The AES key size follows the hash: 256 bits with SHA-512, 128 bits with SHA-1.
    const std::size_t key_bytes = which == AgileHash::Sha512 ? 32 : 16;
    const Buffer package_key = counted(3, key_bytes), package_salt = counted(5, 16), password_salt = counted(7, 16);
    const Buffer verifier_input = counted(11, 16), hmac_key = counted(13, h.digest_size);

    Buffer spun = hash_of(h, password_salt, utf16(password));
    for (std::uint32_t i = 0; i < spin; ++i) spun = hash_of(h, le32(i), spun);
    // The slow spin loop runs once; the three password keys differ only in the 8-byte block hashed
    // after its result.
    auto password_key = [&](Buffer block) { return fit(hash_of(h, spun, block), key_bytes); };
    const Buffer enc_input = cbc_encrypt_aes(password_key({0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79}),
                                             password_salt, verifier_input);
    // The hash is taken of the plain verifier input. A reader decrypts both values and compares,
    // ignoring the padding that brings a SHA-1 hash from 20 bytes to 32.
    const Buffer enc_hash = cbc_encrypt_aes(password_key({0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e}),
                                            password_salt, hash_of(h, verifier_input));
    const Buffer enc_key = cbc_encrypt_aes(password_key({0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6}),
                                           password_salt, package_key);

    Buffer package;
    put32(package, static_cast<std::uint32_t>(zip.size()));
    put32(package, 0);
    // Each 4096-byte segment has its own vector, made from the salt and the segment number, so it
    // can be decrypted alone. Only the last can need padding: a zip of 9,000 bytes gives 4096,
    // 4096 and 808, the last padded to 816. An empty zip gives no segments.
    for (std::size_t at = 0, segment = 0; at < zip.size(); at += 4096, ++segment) {
        const Buffer plain(zip.begin() + static_cast<std::ptrdiff_t>(at),
                           zip.begin() + static_cast<std::ptrdiff_t>(std::min(zip.size(), at + 4096)));
        const Buffer iv = fit(hash_of(h, package_salt, le32(static_cast<std::uint32_t>(segment))), 16);
        append(package, cbc_encrypt_aes(package_key, iv, plain));
    }

    // Covers the whole package stream, including the eight length bytes and the padding, so it has
    // to come after the loop.
    Buffer hmac_value(h.digest_size);
    {
        std::vector<std::uint8_t> outer(h.context_size), inner(h.context_size), state(h.context_size);
        hmac_set_key(outer.data(), inner.data(), state.data(), &h, hmac_key.size(), hmac_key.data());
        hmac_update(state.data(), &h, package.size(), package.data());
        hmac_digest(outer.data(), inner.data(), state.data(), &h, hmac_value.size(), hmac_value.data());
    }
    // The integrity key and value are encrypted under the package key, not a password key, with
    // vectors made from the package salt and two different blocks.
    const Buffer enc_hmac_key = cbc_encrypt_aes(
        package_key, fit(hash_of(h, package_salt, {0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6}), 16), hmac_key);
    const Buffer enc_hmac_value = cbc_encrypt_aes(
        package_key, fit(hash_of(h, package_salt, {0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33}), 16), hmac_value);

    // Shared by keyData and encryptedKey, so the two always agree. It starts with a space because
    // it is joined directly behind another attribute.
    const std::string params = " blockSize=\"16\" keyBits=\"" + std::to_string(key_bytes * 8) + "\" hashSize=\"" +
                               std::to_string(h.digest_size) +
                               "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"" +
                               hash_name + "\"";
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<keyData saltSize=\"16\"" + params + " saltValue=\"" + base64(package_salt) + "\"/>"
        "<dataIntegrity encryptedHmacKey=\"" + base64(enc_hmac_key) + "\" encryptedHmacValue=\"" +
        base64(enc_hmac_value) + "\"/><keyEncryptors>"
        "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<p:encryptedKey spinCount=\"" + std::to_string(spin) + "\" saltSize=\"16\"" + params + " saltValue=\"" +
        base64(password_salt) + "\" encryptedVerifierHashInput=\"" + base64(enc_input) +
        "\" encryptedVerifierHashValue=\"" + base64(enc_hash) + "\" encryptedKeyValue=\"" + base64(enc_key) +
        "\"/></keyEncryptor></keyEncryptors></encryption>";
    Buffer info;
    put16(info, 4);
    put16(info, 4);
    put32(info, 0x40);
    // The XML has no length before it and runs to the end of the stream.
    info.insert(info.end(), xml.begin(), xml.end());
    return compound_file({{"EncryptionInfo", std::string(info.begin(), info.end())},
                          {"EncryptedPackage", std::string(package.begin(), package.end())}});
}

// A failed ASSERT_EQ leaves only this function, so a caller that goes on to read the output must
// check for the failure itself. The script's error output is joined to its standard output, which
// puts its message in the test's report.
void msoffcrypto_decrypt(const std::string& in, const std::string& out, const std::string& password,
                         bool check_integrity) {
    using testing_support::shell_quote;
    int status = 0;
    const std::string output = testing_support::run_command(
        "/usr/bin/python3 " + shell_quote(SOURCE_DIR "/tests/crypto/office_crypto.py") + " " + shell_quote(in) + " " + shell_quote(out) + " " + shell_quote(password) + (check_integrity ? "" : " unchecked") + " 2>&1",
        &status);
    ASSERT_EQ(status, 0) << "msoffcrypto: " << output;
}

}  // namespace crypto_test

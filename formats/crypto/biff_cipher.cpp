#include "formats/crypto/biff_cipher.h"

#include <nettle/md5.h>
#include <nettle/nettle-meta.h>

#include <array>

#include "formats/crypto/byte_reader.h"
#include "formats/crypto/cryptoapi_header.h"
#include "formats/crypto/primitives.h"
#include "formats/crypto/unlock.h"
#include "formats/crypto/xor_obfuscation.h"

namespace formats::crypto {

namespace {

// XOR obfuscation: a 16-byte array from the password. The place in it of a
// record's first data byte depends on where the record lies and on its size.
class XorCipher : public BiffCipher {
public:
    explicit XorCipher(const std::array<std::uint8_t, 16>& key) : key_(key) {}
    ~XorCipher() override { wipe_memory(key_.data(), key_.size()); }

    void decrypt(std::uint8_t* p, std::size_t n, std::size_t offset, std::size_t record_size) override {
        std::size_t index = (offset + record_size) % 16;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t v = p[i] ^ key_[index];
            p[i] = static_cast<std::uint8_t>((v >> 5) | (v << 3));
            index = (index + 1) % 16;
        }
    }

private:
    std::array<std::uint8_t, 16> key_;
};

// RC4 with a new key for every 1024 bytes of the stream. Record headers and
// the bytes left in clear still use up key stream, so a byte's place in the
// key stream is its offset in the stream.
class Rc4Cipher : public BiffCipher {
public:
    void decrypt(std::uint8_t* p, std::size_t n, std::size_t offset, std::size_t) override {
        while (n) {
            const std::size_t block = offset / kBlock;
            if (!keyed_ || block != block_ || offset < position_) {
                rekey(block);
                position_ = block * kBlock;
            }
            rc4_.skip(offset - position_);
            const std::size_t chunk = std::min(n, (block + 1) * kBlock - offset);
            rc4_.apply(p, chunk);
            p += chunk;
            n -= chunk;
            offset += chunk;
            position_ = offset;
        }
    }

protected:
    static constexpr std::size_t kBlock = 1024;
    virtual Secret block_key(std::uint32_t block) const = 0;

    // Decrypts the verifier and its hash with the key of block 0, in that
    // order from one key stream, and checks one against the other.
    bool verify(std::string_view encrypted_verifier, std::string_view encrypted_hash, const nettle_hash& hash) {
        Secret verifier(bytes_of(encrypted_verifier));
        Secret expected(bytes_of(encrypted_hash.substr(0, hash.digest_size)));
        rekey(0);
        rc4_.apply(verifier.data(), verifier.size());
        rc4_.apply(expected.data(), expected.size());
        keyed_ = false;
        const Secret actual = digest(hash, {verifier});
        return same_bytes(actual.data(), expected.data(), hash.digest_size);
    }

private:
    void rekey(std::size_t block) {
        rc4_.set_key(block_key(static_cast<std::uint32_t>(block)));
        block_ = block;
        keyed_ = true;
    }

    Rc4 rc4_;
    std::size_t block_ = 0;
    std::size_t position_ = 0;
    bool keyed_ = false;
};

// RC4 as Office 97/2000 wrote it: MD5 of the password and the salt, cut to
// 40 bits, then MD5 of that and the block number.
class Md5Rc4Cipher : public Rc4Cipher {
public:
    bool open(const Password& password, std::string_view salt, std::string_view verifier, std::string_view hash) {
        const Secret pw = utf16le(password);
        Secret h0 = digest(nettle_md5, {pw});
        Secret buffer(16 * (5 + 16));
        for (std::size_t i = 0; i < 16; ++i) {
            std::uint8_t* at = buffer.data() + i * 21;
            for (std::size_t k = 0; k < 5; ++k) at[k] = h0[k];
            for (std::size_t k = 0; k < 16; ++k) at[5 + k] = static_cast<std::uint8_t>(salt[k]);
        }
        base_ = digest(nettle_md5, {buffer});
        base_.shrink(5);
        return verify(verifier, hash, nettle_md5);
    }

private:
    Secret block_key(std::uint32_t block) const override { return digest(nettle_md5, {base_, BlockNumber(block)}); }
    Secret base_;
};

// RC4 through CryptoAPI: SHA-1 of the salt and the password, then of that and
// the block number, cut to the key size. A 40-bit key is still used as 128
// bits, the rest zero.
class CryptoApiRc4Cipher : public Rc4Cipher {
public:
    explicit CryptoApiRc4Cipher(std::size_t key_bytes) : key_bytes_(key_bytes) {}

    bool open(const Password& password, std::string_view salt, std::string_view verifier, std::string_view hash) {
        const Secret pw = utf16le(password);
        base_ = digest(nettle_sha1, {bytes_of(salt), pw});
        return verify(verifier, hash, nettle_sha1);
    }

private:
    Secret block_key(std::uint32_t block) const override {
        Secret h = digest(nettle_sha1, {base_, BlockNumber(block)});
        if (key_bytes_ == 5) {
            Secret key(16);
            for (std::size_t i = 0; i < 5; ++i) key[i] = h[i];
            return key;
        }
        h.shrink(key_bytes_);
        return h;
    }
    std::size_t key_bytes_;
    Secret base_;
};

std::unique_ptr<BiffCipher> open_xor(ByteReader& r, const std::string& name, PasswordSource* source) {
    const std::uint16_t key = r.u16();
    const std::uint16_t verifier = r.u16();
    std::unique_ptr<BiffCipher> cipher;
    unlock(name, source, [&](const Password& password) {
        const Secret pw = single_bytes(password);
        if (pw.size() == 0 || xor_verifier(pw) != verifier || xor_key(pw) != key) return false;
        cipher = std::make_unique<XorCipher>(xor_array(pw));
        return true;
    });
    return cipher;
}

std::unique_ptr<BiffCipher> open_rc4(ByteReader& r, const std::string& name, PasswordSource* source) {
    const std::string_view salt = r.take(16);
    const std::string_view verifier = r.take(16);
    const std::string_view hash = r.take(16);
    auto cipher = std::make_unique<Md5Rc4Cipher>();
    unlock(name, source, [&](const Password& password) { return cipher->open(password, salt, verifier, hash); });
    return cipher;
}

std::unique_ptr<BiffCipher> open_cryptoapi_rc4(ByteReader& r, const std::string& name, PasswordSource* source) {
    r.u32();  // flags, repeated in the header
    const CryptoApiHeader h = read_cryptoapi_header(r, name);
    if ((h.alg != kAlgRc4 && h.alg != 0) || (h.alg_hash != kAlgSha1 && h.alg_hash != 0)) fail_unsupported(name);
    const std::uint32_t bits = h.key_bits == 0 ? 40 : h.key_bits;
    if (bits < 40 || bits > 128 || bits % 8) fail_damaged(name);
    auto cipher = std::make_unique<CryptoApiRc4Cipher>(bits / 8);
    unlock(name, source, [&](const Password& password) {
        return cipher->open(password, h.salt, h.encrypted_verifier, h.encrypted_verifier_hash);
    });
    return cipher;
}

}  // namespace

std::unique_ptr<BiffCipher> open_biff_cipher(std::string_view filepass, const std::string& name,
                                             PasswordSource* source) {
    ByteReader r(filepass, name);
    // Excel 5/95 wrote only XOR obfuscation, with no type field before it.
    if (filepass.size() == 4) return open_xor(r, name, source);
    const std::uint16_t type = r.u16();
    if (type == 0) return open_xor(r, name, source);
    if (type != 1) fail_unsupported(name);
    const std::uint16_t major = r.u16();
    const std::uint16_t minor = r.u16();
    if (major == 1 && minor == 1) return open_rc4(r, name, source);
    if (major >= 2 && major <= 4 && minor == 2) return open_cryptoapi_rc4(r, name, source);
    fail_unsupported(name);
}

}  // namespace formats::crypto

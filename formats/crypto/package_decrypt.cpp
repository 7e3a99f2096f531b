/*
 * Splits the package stream into its stated size and cipher text, then reads the version pair at
 * the head of the encryption info to choose the Standard or Agile routine.
 */
#include "formats/crypto/package_decrypt.h"

#include "formats/crypto/byte_reader.h"
#include "formats/crypto/package_kinds.h"

namespace formats::crypto {

std::size_t cipher_bytes_needed(const EncryptedData& data, const std::string& name) {
    // Comes before the rounding: a size no larger than a buffer in memory survives the cast to
    // size_t and cannot wrap when 15 is added.
    if (data.plain_size > data.cipher.size()) fail_damaged(name);
    // 17 plain bytes need 32 cipher bytes; 16 need 16.
    const std::size_t needed = (static_cast<std::size_t>(data.plain_size) + 15) / 16 * 16;
    if (needed > data.cipher.size()) fail_damaged(name);
    return needed;
}

std::string decrypt_package(std::string_view encryption_info, std::string_view encrypted_package,
                            const std::string& name, PasswordSource* source) {
    ByteReader package(encrypted_package, name);
    EncryptedData data;
    data.plain_size = package.u64();
    data.cipher = package.rest();
    // Keeps the 8 size bytes that `cipher` leaves out.
    data.whole_stream = encrypted_package;

    ByteReader info(encryption_info, name);
    const std::uint16_t major = info.u16();
    const std::uint16_t minor = info.u16();
    if ((major == 3 || major == 4) && minor == 2) return decrypt_standard(info.rest(), data, name, source);
    if (major == 4 && minor == 4) return decrypt_agile(info.rest(), data, name, source);
    // 3.3 and 4.3 are Extensible encryption, which needs a third-party
    // module; anything else is no encryption Office writes.
    fail_unsupported(name);
}

}  // namespace formats::crypto

#pragma once
// The two kinds of package encryption, each given what follows the version.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/password.h"

namespace formats::crypto {

// The package's encrypted bytes: its stated plain size, then the cipher text.
struct EncryptedData {
    std::uint64_t plain_size = 0;
    std::string_view cipher;
    std::string_view whole_stream;  // as stored, for the integrity check
};

std::string decrypt_standard(std::string_view info, const EncryptedData& data, const std::string& name,
                             PasswordSource* source);
std::string decrypt_agile(std::string_view info, const EncryptedData& data, const std::string& name,
                          PasswordSource* source);

// The cipher text that holds the plain bytes, rounded up to whole AES blocks;
// damaged when the stream is shorter than the size it states.
std::size_t cipher_bytes_needed(const EncryptedData& data, const std::string& name);

}  // namespace formats::crypto

#pragma once
// Decryption of an encrypted .xls workbook stream, as its FILEPASS record
// describes it: XOR obfuscation, RC4, or RC4 through CryptoAPI.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/password.h"

namespace formats::crypto {

class BiffCipher {
public:
    virtual ~BiffCipher() = default;
    // Decrypts in place `n` bytes lying at `offset` in the workbook stream,
    // within a record whose data is `record_size` bytes long. Calls come in
    // stream order.
    virtual void decrypt(std::uint8_t* p, std::size_t n, std::size_t offset, std::size_t record_size) = 0;
};

// From the data of the FILEPASS record: finds the password (Excel's built-in
// one first, then `source`) and returns the cipher it opens. Throws the
// encrypted, wrong-password, unsupported or damaged message.
std::unique_ptr<BiffCipher> open_biff_cipher(std::string_view filepass, const std::string& name,
                                             PasswordSource* source);

}  // namespace formats::crypto

#pragma once
// Decryption of an encrypted .xlsx: the Compound File streams
// "EncryptionInfo" and "EncryptedPackage" turned back into the zip package.
#include <string>
#include <string_view>

#include "formats/password.h"

namespace formats::crypto {

// Standard (AES with SHA-1) and Agile (AES with SHA-1 to SHA-512, integrity
// checked) encryption. Finds the password (Excel's built-in one first, then
// `source`) and returns the package's bytes, held in memory only. Throws the
// encrypted, wrong-password, unsupported or damaged message.
std::string decrypt_package(std::string_view encryption_info, std::string_view encrypted_package,
                            const std::string& name, PasswordSource* source);

}  // namespace formats::crypto

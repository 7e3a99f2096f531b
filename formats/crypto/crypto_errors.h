#pragma once
// The failures an encrypted workbook can give, each a std::runtime_error
// whose Chinese message names the file. None ever carries a password.
#include <string>

namespace formats::crypto {

// No password was at hand.
[[noreturn]] void fail_encrypted(const std::string& name);
// The person asked for one declined to give it (formats::PasswordDeclined).
[[noreturn]] void fail_declined(const std::string& name);
// Every password given was tried and none opens the file.
[[noreturn]] void fail_wrong_password(const std::string& name);
// Encrypted in a way this program does not decrypt.
[[noreturn]] void fail_unsupported(const std::string& name);
// The encryption data is cut short or contradicts itself, or the content
// fails its integrity check.
[[noreturn]] void fail_damaged(const std::string& name);

}  // namespace formats::crypto

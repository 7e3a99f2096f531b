#pragma once
// Finding the password that opens a file: Excel's built-in one first, without
// asking, then whatever the caller's source gives.
#include <functional>
#include <string>

#include "formats/password.h"

namespace formats::crypto {

// The password Excel itself uses for workbooks that are encrypted without the
// user ever choosing a password (protected structure, "read-only
// recommended"); Excel, and every reader that follows it, opens them silently.
inline constexpr const char* kExcelBuiltInPassword = "VelvetSweatshop";

// Calls `opens` with each candidate until it returns true. Throws the
// encrypted message when no candidate was offered, PasswordDeclined when the
// source's owner cancelled, and the wrong-password message when every one
// was refused.
void unlock(const std::string& name, PasswordSource* source, const std::function<bool(const Password&)>& opens);

}  // namespace formats::crypto

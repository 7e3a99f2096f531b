#pragma once
// The failures a .xls file can give, each a std::runtime_error whose Chinese
// message names the file; those of an encrypted one are in
// formats/crypto/crypto_errors.h.
#include <string>

namespace formats::xls {

[[noreturn]] void fail_corrupt(const std::string& name);
[[noreturn]] void fail_no_worksheet(const std::string& name);
[[noreturn]] void fail_no_workbook_stream(const std::string& name);
[[noreturn]] void fail_too_old(const std::string& name);

}  // namespace formats::xls

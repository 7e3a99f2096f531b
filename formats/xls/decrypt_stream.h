#pragma once
// Turns an encrypted workbook stream into the plain one the reader reads.
#include <optional>
#include <string>
#include <string_view>

#include "formats/password.h"
#include "formats/xls/biff_records.h"

namespace formats::xls {

// The FILEPASS record, where Excel puts it: among the first records of the
// globals, before anything that would be encrypted.
std::optional<Record> find_filepass(std::string_view stream);

// A copy of `stream` with every record's data decrypted except what the
// format leaves in clear. The FILEPASS record stays where it was, so that
// every stream offset still holds.
std::string decrypt_stream(std::string_view stream, const Record& filepass, const std::string& name,
                           PasswordSource* passwords);

}  // namespace formats::xls

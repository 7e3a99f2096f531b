#pragma once
// Comma-separated records, decoded from GBK (or UTF-8 when the bytes say so).
#include <string>
#include <string_view>

#include "formats/cell.h"

namespace formats {

// Parses already-decoded UTF-8 text. Every field is text.
Rows parse_csv(std::string_view utf8);

// Reads, decodes and parses a file. Throws std::runtime_error with a Chinese
// message naming the file (and the line, for a decoding failure).
Rows read_csv(const std::string& path);

}  // namespace formats

#pragma once
// Comma-separated records, decoded from GBK (or UTF-8 when the bytes say so).
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/cell.h"

namespace formats {

// Cells held in memory at once, counting an empty record as one: a file of
// bare commas or line ends would otherwise cost some 40 bytes per input byte.
inline constexpr std::size_t kMaxCsvCells = std::size_t{1} << 24;

// Parses already-decoded UTF-8 text. Every field is text. Throws
// std::runtime_error past kMaxCsvCells.
Rows parse_csv(std::string_view utf8);

// Reads, decodes and parses a file. Throws std::runtime_error with a Chinese
// message naming the file (and the line, for a decoding failure).
Rows read_csv(const std::string& path);

}  // namespace formats

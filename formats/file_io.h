#pragma once
// Whole-file reads with the Chinese failure messages users see.
#include <cstddef>
#include <string>

namespace formats {

// Inputs larger than this are refused rather than read into memory.
inline constexpr std::size_t kMaxInputBytes = std::size_t{512} << 20;

// Reads the whole file, opened read-only and closed on every path. Throws
// std::runtime_error naming the file when it is missing, a folder, unreadable
// or larger than `max_bytes`.
std::string read_whole_file(const std::string& path, std::size_t max_bytes = kMaxInputBytes);

// “name” with the Chinese quotation marks messages use.
std::string quoted_name(const std::string& path);

}  // namespace formats

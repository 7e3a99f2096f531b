#pragma once
// Whole-file reads with the Chinese failure messages users see.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace formats {

// Inputs larger than this are refused rather than read into memory.
inline constexpr std::size_t kMaxInputBytes = std::size_t{512} << 20;

// Called with the bytes read so far, each time they have doubled from a
// megabyte on, so that a caller who can tell early that the file is of no use
// stops the read by throwing.
using ReadProgress = std::function<void(std::string_view bytes_so_far)>;

// Reads the whole file, opened read-only and closed on every path. Throws
// std::runtime_error naming the file when it is missing, a folder, unreadable,
// larger than `max_bytes`, or changed while it was read.
std::string read_whole_file(const std::string& path, std::size_t max_bytes = kMaxInputBytes,
                            const ReadProgress& progress = {});

// “name” with the Chinese quotation marks messages use, made printable
// (formats/printable_name.h).
std::string quoted_name(const std::string& path);

}  // namespace formats

#pragma once
// The CRC-32 that zip entries carry (reflected polynomial 0xEDB88320, as
// zlib's crc32 computes it): the reader checks every inflated part against
// it, the writer computes it for each piece of a sheet and joins the pieces'.
#include <cstdint>
#include <string_view>

namespace formats::zip {

// The CRC of `data`, continued from `crc` (0 to start).
std::uint32_t crc32_of(std::string_view data, std::uint32_t crc = 0);
// The CRC-32 of a then b, from the CRC of each and the length of b.
std::uint32_t crc32_joined(std::uint32_t a, std::uint32_t b, std::uint64_t b_size);

}  // namespace formats::zip

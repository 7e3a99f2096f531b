#pragma once
// The CRC-32 that zip entries carry (reflected polynomial 0xEDB88320, as
// zlib's crc32 computes it), which every inflated part is checked against.
//
// zlib's table-driven crc32 took about a sixth of the time spent inflating
// a sheet; processors with carry-less multiplication (PCLMULQDQ, on every
// x86-64 made since about 2010) fold 64 bytes a step instead, several times
// faster. Others, and the last few bytes, go through zlib.
#include <cstddef>
#include <cstdint>

namespace formats::xlsx {

// The CRC of `size` more bytes at `data`, continuing from `crc` (0 to start),
// equal to zlib's crc32_z(crc, data, size).
std::uint32_t crc32_update(std::uint32_t crc, const char* data, std::size_t size);

}  // namespace formats::xlsx

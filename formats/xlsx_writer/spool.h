#pragma once
// The compressed sheet data of a workbook being written, kept in one unnamed
// temporary file until the package is put together: the system removes the
// file when it is closed, also when the program is killed, so nothing of it
// is ever left behind.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

namespace formats::xlsx_writer {

// A stretch of compressed bytes in the spool, with what it inflates to.
struct Piece {
    std::uint64_t offset = 0;
    std::uint64_t stored_size = 0;
    std::uint64_t raw_size = 0;
    std::uint32_t crc = 0;
};

class Spool {
public:
    Spool() = default;
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // Stores `compressed`, the deflated form of `raw_size` bytes of CRC `crc`.
    Piece append(std::string_view compressed, std::uint64_t raw_size, std::uint32_t crc);
    // Hands a piece's compressed bytes to `sink` a slice at a time.
    void read(const Piece& piece, const std::function<void(std::string_view)>& sink);

private:
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace formats::xlsx_writer

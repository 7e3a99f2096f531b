#pragma once
// A zip file written front to back: each entry's sizes and CRC are known
// before its data, so no data descriptors follow them, and Zip64 records are
// added only where a size or an offset passes 4 GB.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace formats::xlsx_writer {

class ZipWriter {
public:
    explicit ZipWriter(std::FILE* file) : file_(file) {}

    // Starts a deflated entry; its `stored_size` bytes follow through data().
    void begin(std::string_view name, std::uint64_t raw_size, std::uint64_t stored_size, std::uint32_t crc);
    void data(const void* bytes, std::size_t n);
    void data(std::string_view bytes) { data(bytes.data(), bytes.size()); }
    // The central directory and the end records.
    void finish();

private:
    struct Entry {
        std::string name;
        std::uint64_t raw_size, stored_size, offset;
        std::uint32_t crc;
    };
    std::FILE* file_;
    std::uint64_t written_ = 0;
    std::vector<Entry> entries_;
};

}  // namespace formats::xlsx_writer

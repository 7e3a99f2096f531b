#include "formats/xlsx_writer/zip_writer.h"

#include <cerrno>
#include <system_error>

namespace formats::xlsx_writer {

namespace {

constexpr std::uint32_t kSaturated = 0xFFFFFFFF;
constexpr std::uint16_t kDeflated = 8;
// 1980-01-01 00:00 in MS-DOS form: the package's entries carry no real time.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;

void put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put64(std::string& b, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
std::uint32_t low32(std::uint64_t v) { return v >= kSaturated ? kSaturated : static_cast<std::uint32_t>(v); }

}  // namespace

void ZipWriter::data(const void* bytes, std::size_t n) {
    if (n == 0) return;
    if (std::fwrite(bytes, 1, n, file_) != n) throw std::system_error(errno ? errno : EIO, std::generic_category());
    written_ += n;
}

void ZipWriter::begin(std::string_view name, std::uint64_t raw_size, std::uint64_t stored_size, std::uint32_t crc) {
    entries_.push_back({std::string(name), raw_size, stored_size, written_, crc});
    const bool zip64 = raw_size >= kSaturated || stored_size >= kSaturated;
    std::string h;
    put32(h, 0x04034b50);
    put16(h, zip64 ? 45 : 20);  // version needed
    put16(h, 0);                // flags
    put16(h, kDeflated);
    put16(h, 0);  // time
    put16(h, kDosDate);
    put32(h, crc);
    put32(h, zip64 ? kSaturated : static_cast<std::uint32_t>(stored_size));
    put32(h, zip64 ? kSaturated : static_cast<std::uint32_t>(raw_size));
    put16(h, static_cast<std::uint16_t>(name.size()));
    put16(h, zip64 ? 20 : 0);
    h += name;
    if (zip64) {
        // A local Zip64 field holds both sizes, in this order.
        put16(h, 0x0001);
        put16(h, 16);
        put64(h, raw_size);
        put64(h, stored_size);
    }
    data(h);
}

void ZipWriter::finish() {
    const std::uint64_t directory_offset = written_;
    std::string d;
    for (const Entry& e : entries_) {
        // The central Zip64 field holds only the values that were saturated.
        std::string extra;
        if (e.raw_size >= kSaturated) put64(extra, e.raw_size);
        if (e.stored_size >= kSaturated) put64(extra, e.stored_size);
        if (e.offset >= kSaturated) put64(extra, e.offset);
        const bool zip64 = !extra.empty();
        put32(d, 0x02014b50);
        put16(d, (3 << 8) | 45);    // made by: Unix, zip format version 4.5
        put16(d, zip64 ? 45 : 20);  // version needed
        put16(d, 0);
        put16(d, kDeflated);
        put16(d, 0);
        put16(d, kDosDate);
        put32(d, e.crc);
        put32(d, low32(e.stored_size));
        put32(d, low32(e.raw_size));
        put16(d, static_cast<std::uint16_t>(e.name.size()));
        put16(d, static_cast<std::uint16_t>(zip64 ? extra.size() + 4 : 0));
        put16(d, 0);               // comment
        put16(d, 0);               // disk
        put16(d, 0);               // internal attributes
        put32(d, 0100644u << 16);  // external attributes: a regular file, rw-r--r--
        put32(d, low32(e.offset));
        d += e.name;
        if (zip64) {
            put16(d, 0x0001);
            put16(d, static_cast<std::uint16_t>(extra.size()));
            d += extra;
        }
    }
    data(d);
    const std::uint64_t directory_size = d.size();
    const std::uint64_t count = entries_.size();
    std::string end;
    if (count >= 0xFFFF || directory_offset >= kSaturated || directory_size >= kSaturated) {
        const std::uint64_t record_offset = written_;
        put32(end, 0x06064b50);
        put64(end, 44);  // the record's size after this field
        put16(end, 45);
        put16(end, 45);
        put32(end, 0);
        put32(end, 0);
        put64(end, count);
        put64(end, count);
        put64(end, directory_size);
        put64(end, directory_offset);
        put32(end, 0x07064b50);  // the locator
        put32(end, 0);
        put64(end, record_offset);
        put32(end, 1);
    }
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, static_cast<std::uint16_t>(count >= 0xFFFF ? 0xFFFF : count));
    put16(end, static_cast<std::uint16_t>(count >= 0xFFFF ? 0xFFFF : count));
    put32(end, low32(directory_size));
    put32(end, low32(directory_offset));
    put16(end, 0);
    data(end);
}

}  // namespace formats::xlsx_writer

/*
 * Writes a zip package to an open file in one forward pass, without seeking back. For each entry,
 * begin() remembers the sizes, CRC and offset and writes the local header, and data() then takes
 * the compressed bytes; finish(), called once at the end, turns the remembered entries into the
 * central directory and end records. Headers and contents alike pass through data(), whose running
 * count written_ supplies the offsets. The count starts at 0, so offsets are right only if the
 * file starts empty and nobody else writes to it.
 */
#include "formats/xlsx_writer/zip_writer.h"

#include <cerrno>
#include <system_error>

#include "formats/zip/zip_layout.h"

namespace formats::xlsx_writer {

namespace {

using namespace zip;

// 1980-01-01 00:00 in MS-DOS form: the package's entries carry no real time.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
// Made by: Unix, zip format version 4.5.
constexpr std::uint16_t kMadeBy = (3 << 8) | kVersionZip64;
// External attributes: a regular file, rw-r--r--.
constexpr std::uint32_t kRegularFile = 0100644u << 16;

// 0xFFFFFFFF itself counts as too large, since in the field it means "see the Zip64 record".
std::uint32_t low32(std::uint64_t v) { return v >= kSaturated32 ? kSaturated32 : static_cast<std::uint32_t>(v); }
std::uint16_t low16(std::uint64_t v) { return v >= kSaturated16 ? kSaturated16 : static_cast<std::uint16_t>(v); }

// A Zip64 extra field holding `values`, in their order.
std::string zip64_extra(const std::vector<std::uint64_t>& values) {
    // Four bytes of id and length, then eight for each value: two values make 20 bytes, of which
    // the length field counts 16.
    std::string extra(4 + 8 * values.size(), '\0');
    put16(extra, 0, kZip64ExtraId);
    put16(extra, 2, static_cast<std::uint16_t>(8 * values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) put64(extra, 4 + 8 * i, values[i]);
    return extra;
}

}  // namespace

void ZipWriter::data(const void* bytes, std::size_t n) {
    if (n == 0) return;
    // A short write may leave errno at 0, which would make an error that reads as success; EIO
    // stands in.
    if (std::fwrite(bytes, 1, n, file_) != n) throw std::system_error(errno ? errno : EIO, std::generic_category());
    written_ += n;
}

void ZipWriter::begin(std::string_view name, std::uint64_t raw_size, std::uint64_t stored_size, std::uint32_t crc) {
    // Recorded before the header is written, while written_ is still the offset where that header
    // starts.
    entries_.push_back({std::string(name), raw_size, stored_size, written_, crc});
    // One large size moves both into the extra field: 5 GB that deflate to 1 GB saturate both
    // header fields.
    const bool zip64 = raw_size >= kSaturated32 || stored_size >= kSaturated32;
    // A local Zip64 field holds both sizes, in this order.
    const std::string extra = zip64 ? zip64_extra({raw_size, stored_size}) : std::string();
    std::string h(local::kSize, '\0');
    put32(h, 0, kLocalSignature);
    put16(h, local::kVersion, zip64 ? kVersionZip64 : kVersionDeflate);
    put16(h, local::kMethod, kDeflated);
    put16(h, local::kDate, kDosDate);
    put32(h, local::kCrc, crc);
    put32(h, local::kStoredSize, zip64 ? kSaturated32 : static_cast<std::uint32_t>(stored_size));
    put32(h, local::kRawSize, zip64 ? kSaturated32 : static_cast<std::uint32_t>(raw_size));
    put16(h, local::kNameSize, static_cast<std::uint16_t>(name.size()));
    put16(h, local::kExtraSize, static_cast<std::uint16_t>(extra.size()));
    h += name;
    h += extra;
    data(h);
}

void ZipWriter::finish() {
    const std::uint64_t directory_offset = written_;
    std::string d;
    for (const Entry& e : entries_) {
        // The central Zip64 field holds only the values that were saturated.
        std::vector<std::uint64_t> saturated;
        // The order is fixed by the format, as a reader matches the values to the saturated fields
        // in turn. Raw 5 GB, stored 1 GB, offset 6 GB gives two values, raw size and offset.
        for (const std::uint64_t v : {e.raw_size, e.stored_size, e.offset})
            if (v >= kSaturated32) saturated.push_back(v);
        const std::string extra = saturated.empty() ? std::string() : zip64_extra(saturated);
        std::string r(entry::kSize, '\0');
        put32(r, 0, kEntrySignature);
        put16(r, entry::kMadeBy, kMadeBy);
        put16(r, entry::kVersion, extra.empty() ? kVersionDeflate : kVersionZip64);
        put16(r, entry::kMethod, kDeflated);
        put16(r, entry::kDate, kDosDate);
        put32(r, entry::kCrc, e.crc);
        put32(r, entry::kStoredSize, low32(e.stored_size));
        put32(r, entry::kRawSize, low32(e.raw_size));
        put16(r, entry::kNameSize, static_cast<std::uint16_t>(e.name.size()));
        put16(r, entry::kExtraSize, static_cast<std::uint16_t>(extra.size()));
        put32(r, entry::kExternal, kRegularFile);
        put32(r, entry::kLocalOffset, low32(e.offset));
        d += r;
        d += e.name;
        d += extra;
    }
    data(d);
    const std::uint64_t directory_size = d.size();
    const std::uint64_t count = entries_.size();
    std::string end;
    // The same thresholds as low16 and low32, so a field saturated in the end record has its real
    // value here.
    if (count >= kSaturated16 || directory_offset >= kSaturated32 || directory_size >= kSaturated32) {
        // The directory is already written, so this is where the Zip64 end record will start; the
        // locator points to it.
        const std::uint64_t record_offset = written_;
        std::string r(end64::kSize, '\0');
        put32(r, 0, kEnd64Signature);
        put64(r, end64::kRecordSize, end64::kSize - 12);  // the size of what follows the size field
        put16(r, end64::kMadeBy, kVersionZip64);
        put16(r, end64::kVersion, kVersionZip64);
        put64(r, end64::kDiskEntries, count);
        put64(r, end64::kEntries, count);
        put64(r, end64::kDirectorySize, directory_size);
        put64(r, end64::kDirectoryOffset, directory_offset);
        std::string l(locator::kSize, '\0');
        put32(l, 0, kLocatorSignature);
        put64(l, locator::kEnd64Offset, record_offset);
        put32(l, locator::kDisks, 1);
        end = r + l;
    }
    // The string named end does not hide the layout here: before :: only namespaces and types are
    // looked up.
    std::string r(end::kSize, '\0');
    put32(r, 0, kEndSignature);
    put16(r, end::kDiskEntries, low16(count));
    put16(r, end::kEntries, low16(count));
    put32(r, end::kDirectorySize, low32(directory_size));
    put32(r, end::kDirectoryOffset, low32(directory_offset));
    end += r;
    data(end);
}

}  // namespace formats::xlsx_writer

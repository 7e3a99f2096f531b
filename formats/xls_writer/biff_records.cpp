#include "formats/xls_writer/biff_records.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace formats::xls_writer {

void BiffStream::bytes(const void* p, std::size_t n) {
    position_ += n;
    if (!sink_ || n == 0) return;
    const auto* b = static_cast<const std::uint8_t*>(p);
    if (used_ + n > kBufferSize) flush();
    if (n >= kBufferSize) {
        sink_(b, n);
        return;
    }
    std::memcpy(buffer_.get() + used_, b, n);
    used_ += n;
}

void BiffStream::any_record(std::uint16_t type, const void* data, std::size_t n) {
    if (n > kMaxRecordData) throw std::logic_error("BIFF record over 8224 bytes");
    const std::uint8_t header[4] = {static_cast<std::uint8_t>(type & 0xFF), static_cast<std::uint8_t>(type >> 8),
                                    static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)};
    if (!sink_) {  // counting: `data` may be a measured-only record without bytes
        position_ += sizeof header + n;
        return;
    }
    bytes(header, sizeof header);
    bytes(data, n);
}

void BiffStream::flush() {
    if (sink_ && used_ > 0) sink_(buffer_.get(), used_);
    used_ = 0;
}

// BOF: BIFF8 (0x0600), substream kind, then the build, year and history flags
// that Excel 97 writes: last saved on Windows (bit 0), ever saved on Windows
// (bit 3) and the two bits it always sets (0xC0); lowest BIFF version 6, last
// saved by Excel 97 (0 in the next byte). Claiming a later Excel would tell
// readers to expect the records that version adds.
void write_bof(BiffStream& out, std::uint16_t kind) {
    RecordData r;
    r.u16(0x0600).u16(kind).u16(0x15F2).u16(0x07CC).u32(0x000000C9).u32(0x00000006);
    out.record(record::kBof, r);
}

void write_continued(BiffStream& out, std::uint16_t type, const RecordData& data) {
    const std::uint8_t* p = data.data();  // null in a record that only measures
    std::size_t done = std::min(data.size(), kMaxRecordData);
    out.record(type, p, done);
    while (done < data.size()) {
        const std::size_t n = std::min(data.size() - done, kMaxRecordData);
        out.record(record::kContinue, p ? p + done : nullptr, n);
        done += n;
    }
}

}  // namespace formats::xls_writer

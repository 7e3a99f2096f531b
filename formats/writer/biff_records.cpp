#include "formats/writer/biff_records.h"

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

// BOF: BIFF8 (0x0600), substream kind, build and year of the writing Excel
// version (97), no history flags, lowest BIFF version 6.
void write_bof(BiffStream& out, std::uint16_t kind) {
    RecordData r;
    r.u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(6);
    out.record(record::kBof, r);
}

}  // namespace formats::xls_writer

#pragma once
// BIFF8 record framing: every record is a 2-byte type, a 2-byte length and at
// most 8224 bytes of data. The same stream object either counts bytes (to learn
// stream offsets before anything is written) or hands them on to a sink.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/biff/record_ids.h"

namespace formats::xls_writer {

inline constexpr std::size_t kMaxRecordData = 8224;

// The record ids are shared with the reader.
namespace record = biff::record;

// Little-endian record data under construction.
class RecordData {
public:
    // Data that is only measured: the counting pass needs record sizes, not bytes.
    static RecordData measured_only() {
        RecordData r;
        r.measure_only_ = true;
        return r;
    }

    RecordData& u8(std::uint8_t v) {
        if (measure_only_) ++measured_;
        else bytes_.push_back(v);
        return *this;
    }
    RecordData& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    RecordData& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    RecordData& f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
    }
    RecordData& raw(const void* p, std::size_t n) {
        if (measure_only_) {
            measured_ += n;
            return *this;
        }
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    // `n` bytes counted without being given, in a record that only measures.
    RecordData& measured(std::size_t n) {
        assert(measure_only_);
        measured_ += n;
        return *this;
    }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return measure_only_ ? measured_ : bytes_.size(); }
    bool measuring() const { return measure_only_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t measured_ = 0;
    bool measure_only_ = false;
};

// Where the Workbook stream goes. With no sink it only counts, which is how the
// absolute offsets that BOUNDSHEET records need are learnt before writing.
class BiffStream {
public:
    using Sink = std::function<void(const std::uint8_t*, std::size_t)>;

    BiffStream() = default;  // counting only
    explicit BiffStream(Sink sink) : sink_(std::move(sink)), buffer_(new std::uint8_t[kBufferSize]) {}
    ~BiffStream() = default;
    BiffStream(const BiffStream&) = delete;
    BiffStream& operator=(const BiffStream&) = delete;

    std::uint64_t position() const { return position_; }
    bool counting() const { return !sink_; }

    void bytes(const void* p, std::size_t n);
    // One whole record; `data` must not exceed kMaxRecordData.
    void record(std::uint16_t type, const void* data, std::size_t n) {
        // Cell records are small and many: they go straight into the buffer.
        if (sink_ && n <= 32 && used_ + 4 + n <= kBufferSize) {
            std::uint8_t* p = buffer_.get() + used_;
            p[0] = static_cast<std::uint8_t>(type & 0xFF);
            p[1] = static_cast<std::uint8_t>(type >> 8);
            p[2] = static_cast<std::uint8_t>(n);
            p[3] = 0;
            if (n > 0) std::memcpy(p + 4, data, n);  // EOF and the like pass no data at all
            used_ += 4 + n;
            position_ += 4 + n;
            return;
        }
        any_record(type, data, n);
    }
    void record(std::uint16_t type, const RecordData& data) { record(type, data.data(), data.size()); }
    // Hands buffered bytes to the sink; call once at the end.
    void flush();

private:
    void any_record(std::uint16_t type, const void* data, std::size_t n);

    static constexpr std::size_t kBufferSize = 1 << 16;
    Sink sink_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    std::uint64_t position_ = 0;
};

// The BOF that opens the globals or a sheet substream.
void write_bof(BiffStream& out, std::uint16_t kind);

// A record of one 16-bit value, the commonest shape among the settings records.
inline void write_u16_record(BiffStream& out, std::uint16_t type, std::uint16_t value) {
    const std::uint8_t v[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
    out.record(type, v, sizeof v);
}

// A record whose data may pass kMaxRecordData: the rest goes on in CONTINUE records.
void write_continued(BiffStream& out, std::uint16_t type, const RecordData& data);

}  // namespace formats::xls_writer

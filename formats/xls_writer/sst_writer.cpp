// SST layout: cstTotal, cstUnique, then the strings back to back. A record holds
// at most 8224 data bytes, so the table runs on in CONTINUE records. Readers
// require that a string's 3-byte header and its first character sit in the
// same record; a string cut by a record boundary goes on after a 1-byte option
// flag that states afresh whether the next characters are one or two bytes
// wide, and two-byte text is cut only between whole characters.
#include <algorithm>

#include "formats/xls_writer/sst.h"
#include "formats/xls_writer/xl_text.h"

namespace formats::xls_writer {

namespace {

struct Segment {
    bool wide;
    std::size_t units;
};

bool is_high_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// How many code units starting at `from` go into `room` bytes, and in which
// width. A wide string whose next stretch is all below U+0100 drops to one byte
// per character for that record, as Excel does; a surrogate pair is never cut.
Segment plan_segment(const XlString& s, std::size_t from, std::size_t room) {
    const std::size_t left = s.size() - from;
    const std::size_t narrow = std::min(left, room);
    if (!s.wide) return {false, narrow};
    // The whole of a wide string has some character above U+00FF by definition.
    const bool whole = from == 0 && narrow == left;
    if (narrow > 0 && !whole && all_below_256(s.units.data() + from, narrow)) return {false, narrow};
    std::size_t n = std::min(left, room / 2);
    if (n > 0 && n < left && is_high_surrogate(s.units[from + n - 1])) --n;
    return {true, n};
}

class SstRecords {
public:
    explicit SstRecords(BiffStream& out) : out_(out) { data_ = fresh(); }

    std::size_t room() const { return kMaxRecordData - data_.size(); }
    RecordData& data() { return data_; }
    // Where the next byte will land: absolute in the stream, and from the start of its record.
    std::uint64_t stream_position() const { return out_.position() + 4 + data_.size(); }
    std::uint16_t record_offset() const { return static_cast<std::uint16_t>(4 + data_.size()); }

    void finish() {
        out_.record(first_ ? record::kSst : record::kContinue, data_);
        first_ = false;
        data_ = fresh();
    }

private:
    RecordData fresh() const { return out_.counting() ? RecordData::measured_only() : RecordData(); }

    BiffStream& out_;
    RecordData data_;
    bool first_ = true;
};

void put_segment(RecordData& rec, const XlString& s, std::size_t from, Segment seg) {
    if (!s.ascii.empty()) rec.raw(s.ascii.data() + from, seg.units);
    else put_units(rec, s.units.data() + from, seg.units, seg.wide);
}

struct BucketStart {
    std::uint64_t stream_position;
    std::uint16_t record_offset;
};

// Writes one string and returns where it begins.
BucketStart put_string(SstRecords& recs, const XlString& s) {
    constexpr std::size_t kHeader = 3;  // cch (2 bytes) and the option flags
    Segment seg{false, 0};
    if (recs.room() >= kHeader) seg = plan_segment(s, 0, recs.room() - kHeader);
    if (recs.room() < kHeader || (s.size() > 0 && seg.units == 0)) {
        recs.finish();
        seg = plan_segment(s, 0, recs.room() - kHeader);
    }
    const BucketStart start{recs.stream_position(), recs.record_offset()};
    recs.data().u16(static_cast<std::uint16_t>(s.size())).u8(seg.wide ? 1 : 0);
    put_segment(recs.data(), s, 0, seg);
    std::size_t done = seg.units;
    while (done < s.size()) {
        recs.finish();
        seg = plan_segment(s, done, recs.room() - 1);
        recs.data().u8(seg.wide ? 1 : 0);
        put_segment(recs.data(), s, done, seg);
        done += seg.units;
    }
    return start;
}

// The counting pass needs sizes only: a string that fits whole in what is
// left of the record takes its 3-byte header and its characters, known
// without converting it. One that must be split is planned as when written.
BucketStart count_string(SstRecords& recs, std::string_view utf8, XlString& scratch) {
    const Utf16Shape shape = utf16_shape(utf8);
    const std::size_t bytes = 3 + shape.units * (shape.wide ? 2 : 1);
    if (recs.room() >= bytes) {
        const BucketStart start{recs.stream_position(), recs.record_offset()};
        recs.data().measured(bytes);
        return start;
    }
    to_xl_string(utf8, scratch);
    return put_string(recs, scratch);
}

// EXTSST lets readers seek into the SST: the start of every `per_bucket`-th string.
void write_extsst(BiffStream& out, std::uint16_t per_bucket, const std::vector<BucketStart>& starts) {
    RecordData rec;
    rec.u16(per_bucket);
    for (const auto& b : starts) rec.u32(static_cast<std::uint32_t>(b.stream_position)).u16(b.record_offset).u16(0);
    out.record(record::kExtSst, rec);
}

}  // namespace

void write_sst(BiffStream& out, const SharedStrings& strings, std::uint32_t total_refs) {
    const std::size_t count = strings.size();
    // count / 128 + 1 strings a bucket, at least 8, as Excel reads it: so at
    // most 128 buckets. The caps only matter past 8 million strings, where the
    // bucket size no longer fits its field, and keep EXTSST in one record.
    constexpr std::size_t kMaxBuckets = (kMaxRecordData - 2) / 8;
    const auto per_bucket = static_cast<std::uint16_t>(std::clamp<std::size_t>(count / 128 + 1, 8, 0xFFFF));
    std::vector<BucketStart> starts;
    SstRecords recs(out);
    recs.data().u32(total_refs).u32(static_cast<std::uint32_t>(count));
    XlString s;
    std::size_t i = 0;
    strings.for_each([&](std::string_view text) {
        BucketStart start;
        if (out.counting()) {
            start = count_string(recs, text, s);
        } else {
            to_xl_string(text, s);
            start = put_string(recs, s);
        }
        if (i++ % per_bucket == 0 && starts.size() < kMaxBuckets) starts.push_back(start);
    });
    recs.finish();
    write_extsst(out, per_bucket, starts);
}

}  // namespace formats::xls_writer

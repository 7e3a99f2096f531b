#include "formats/xls/sheet_cells.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "formats/biff/rk_number.h"
#include "formats/file_io.h"
#include "formats/number_format.h"
#include "formats/xls/biff_records.h"
#include "formats/xls/biff_string.h"
#include "formats/xls/xls_errors.h"

namespace formats::xls {

namespace {

// The widest sheet any BIFF version allows; a cell beyond it is corrupt data.
constexpr std::size_t kMaxColumns = 256;

// `kFormats`: the sink wants number formats. The reader without them is
// compiled apart, so that it does not ask on every number.
template <bool kFormats>
class SheetReader {
public:
    SheetReader(const Globals& g, const std::string& name, CellSink& sink, const ReadLimits& limits)
        : g_(g), name_(name), sink_(sink), limits_(limits) {
        if constexpr (!kFormats) return;
        xf_code_.reserve(g.xf_format.size());
        for (const int id : g.xf_format) {
            const auto defined = g.format_codes.find(id);
            xf_code_.push_back(
                kept_format_code(id, defined == g.format_codes.end() ? std::string_view{} : defined->second));
        }
    }

    void read(std::string_view stream, std::size_t offset);

private:
    // Every cell record opens with row (2 bytes), column (2) and XF index (2).
    struct Where {
        std::uint16_t row, col, xf;
    };
    Where where(const Record& r, std::size_t min_size) const {
        if (r.data.size() < min_size) fail_corrupt(name_);
        return {le16(r.data.data()), le16(r.data.data() + 2), le16(r.data.data() + 4)};
    }

    void check_place(std::uint16_t row, std::uint16_t col);
    void count_text(std::size_t bytes);
    void put(std::uint16_t row, std::uint16_t col, Cell value);
    void put_text(std::uint16_t row, std::uint16_t col, std::string_view text);
    Cell number(double v, std::uint16_t xf) const;
    void put_number(std::uint16_t row, std::uint16_t col, double v, std::uint16_t xf) {
        if constexpr (kFormats) put_formatted(row, col, v, xf);
        else put(row, col, number(v, xf));
    }
    void put_formatted(std::uint16_t row, std::uint16_t col, double v, std::uint16_t xf);
    std::string read_text(const std::string_view* segments, std::size_t count) const;
    std::string continued_text(std::string_view first, RecordCursor& cursor) const;
    void cell_record(const Record& r, RecordCursor& cursor);
    void mulrk(const Record& r);
    void formula(const Record& r);
    void string_result(const Record& r, RecordCursor& cursor);

    const Globals& g_;
    const std::string& name_;
    CellSink& sink_;
    const ReadLimits& limits_;
    std::size_t text_bytes_ = 0;
    bool pending_ = false;  // a FORMULA whose string result comes in the next STRING record
    std::uint16_t pending_row_ = 0, pending_col_ = 0;
    // By XF index, the format code to hand over; empty unless the sink wants formats.
    std::vector<std::string_view> xf_code_;
};

template <bool kFormats>
void SheetReader<kFormats>::check_place(std::uint16_t row, std::uint16_t col) {
    if (col >= kMaxColumns) fail_corrupt(name_);
    if (row >= limits_.max_rows) throw RowLimitReached(limits_.max_rows);
}

// Every LABELSST names its shared string again: ten-byte records can repeat a
// long string until whoever holds the cells runs out of memory.
template <bool kFormats>
[[gnu::always_inline]] inline void SheetReader<kFormats>::count_text(std::size_t bytes) {
    text_bytes_ += bytes;
    if (text_bytes_ > kMaxSheetTextBytes)
        throw std::runtime_error(quoted_name(name_) + " 的第一个工作表的文字超过 " +
                                 std::to_string(kMaxSheetTextBytes >> 20) + " MB，太大了");
}

template <bool kFormats>
void SheetReader<kFormats>::put(std::uint16_t row, std::uint16_t col, Cell value) {
    check_place(row, col);
    if (const auto* text = std::get_if<std::string>(&value)) count_text(text->size());
    sink_.cell(row, col, std::move(value));
}

template <bool kFormats>
void SheetReader<kFormats>::put_text(std::uint16_t row, std::uint16_t col, std::string_view text) {
    check_place(row, col);
    count_text(text.size());
    sink_.text(row, col, text);
}

template <bool kFormats>
Cell SheetReader<kFormats>::number(double v, std::uint16_t xf) const {
    if (xf >= g_.xf_date.size()) return v;
    if (const auto kind = g_.xf_date[xf].kind_for(v)) {
        // Shifting a 1904-based serial by the days between the two epochs shows the same date.
        return DateTime{g_.date1904 ? v + 1462 : v, *kind};
    }
    return v;
}

// Only for a sink that wants formats.
template <bool kFormats>
void SheetReader<kFormats>::put_formatted(std::uint16_t row, std::uint16_t col, double v, std::uint16_t xf) {
    if (xf < xf_code_.size() && !xf_code_[xf].empty()) {
        check_place(row, col);
        sink_.formatted(row, col, number(v, xf), xf_code_[xf]);
        return;
    }
    put(row, col, number(v, xf));
}

// A string in this BIFF's own form: Unicode in BIFF8, code page bytes before.
template <bool kFormats>
std::string SheetReader<kFormats>::read_text(const std::string_view* segments, std::size_t count) const {
    ContinuedData d(segments, count);
    std::string out;
    const bool ok = g_.biff >= 8 ? read_unicode_string(d, false, out) : read_byte_string(d, false, g_.codepage, out);
    if (!ok) fail_corrupt(name_);
    return out;
}

// A string that starts in `first` and may go on in the CONTINUE records after
// it: a long STRING result, or a LABEL longer than one record holds.
template <bool kFormats>
std::string SheetReader<kFormats>::continued_text(std::string_view first, RecordCursor& cursor) const {
    if (cursor.peek_type() != rt::kContinue) return read_text(&first, 1);
    std::vector<std::string_view> segs{first};
    Record c;
    while (cursor.peek_type() == rt::kContinue && cursor.next(c) == RecordCursor::Step::Ok) segs.push_back(c.data);
    return read_text(segs.data(), segs.size());
}

// MULRK: row (2), first column (2), then 6 bytes (XF index, RK) per column, then the last column (2).
template <bool kFormats>
void SheetReader<kFormats>::mulrk(const Record& r) {
    if (r.data.size() < 6) fail_corrupt(name_);
    const std::uint16_t row = le16(r.data.data());
    const std::uint16_t first = le16(r.data.data() + 2);
    const std::size_t count = (r.data.size() - 6) / 6;
    if (first + count > kMaxColumns) fail_corrupt(name_);
    for (std::size_t i = 0; i < count; ++i) {
        const char* p = r.data.data() + 4 + 6 * i;
        put_number(row, static_cast<std::uint16_t>(first + i), biff::rk_value(le32(p + 2)), le16(p));
    }
}

// FORMULA: cell header, the cached result (8 bytes), then flags and the
// parsed formula, which we never need. A result whose last two bytes are
// 0xFFFF is no number: its first byte says string (0, in a STRING record to
// come), boolean (1), error (2) or empty string (3), and byte 2 holds the value.
template <bool kFormats>
void SheetReader<kFormats>::formula(const Record& r) {
    const Where w = where(r, 14);
    const char* res = r.data.data() + 6;
    if (le16(res + 6) != 0xFFFF) {
        put_number(w.row, w.col, le_double(res), w.xf);
        return;
    }
    switch (static_cast<unsigned char>(res[0])) {
        case 0:
            pending_ = true;
            pending_row_ = w.row;
            pending_col_ = w.col;
            break;
        case 1: put(w.row, w.col, res[2] != 0); break;
        case 2: put(w.row, w.col, CellError{static_cast<ErrorCode>(res[2])}); break;
        case 3: put(w.row, w.col, std::string{}); break;
        default: break;
    }
}

// STRING: the string result of the FORMULA before it.
template <bool kFormats>
void SheetReader<kFormats>::string_result(const Record& r, RecordCursor& cursor) {
    std::string text = continued_text(r.data, cursor);
    if (!pending_) return;
    pending_ = false;
    put(pending_row_, pending_col_, std::move(text));
}

template <bool kFormats>
void SheetReader<kFormats>::cell_record(const Record& r, RecordCursor& cursor) {
    switch (r.type) {
        case rt::kLabelSst: {  // header + index into the shared strings (4 bytes)
            const Where w = where(r, 10);
            const std::uint32_t index = le32(r.data.data() + 6);
            if (index >= g_.sst.size()) fail_corrupt(name_);
            put_text(w.row, w.col, g_.sst[index]);
            break;
        }
        case rt::kLabel:
        case rt::kRString: {  // header + string (RSTRING then has formatting runs)
            const Where w = where(r, 8);
            put(w.row, w.col, continued_text(r.data.substr(6), cursor));
            break;
        }
        case rt::kNumber: {  // header + IEEE double
            const Where w = where(r, 14);
            put_number(w.row, w.col, le_double(r.data.data() + 6), w.xf);
            break;
        }
        case rt::kRk: {  // header + RK (4 bytes)
            const Where w = where(r, 10);
            put_number(w.row, w.col, biff::rk_value(le32(r.data.data() + 6)), w.xf);
            break;
        }
        case rt::kMulRk: mulrk(r); break;
        case rt::kBoolErr: {  // header + value (1) + is-error flag (1)
            const Where w = where(r, 8);
            const auto v = static_cast<unsigned char>(r.data[6]);
            if (r.data[7] != 0)
                put(w.row, w.col, CellError{static_cast<ErrorCode>(v)});
            else
                put(w.row, w.col, v != 0);
            break;
        }
        case rt::kFormula: case rt::kFormula3: case rt::kFormula4: formula(r); break;
        case rt::kString: string_result(r, cursor); break;
        default: break;
    }
}

template <bool kFormats>
void SheetReader<kFormats>::read(std::string_view stream, std::size_t offset) {
    RecordCursor cursor(stream, offset);
    Record r;
    if (cursor.next(r) != RecordCursor::Step::Ok || !is_bof(r.type)) fail_corrupt(name_);
    int nested = 0;  // embedded chart substreams, BOF to EOF, inside the sheet
    for (;;) {
        const auto step = cursor.next(r);
        if (step == RecordCursor::Step::Overrun) fail_corrupt(name_);
        if (step == RecordCursor::Step::End) break;
        if (is_bof(r.type)) {
            ++nested;
        } else if (r.type == rt::kEof) {
            if (nested == 0) break;
            --nested;
        } else if (nested == 0) {
            if (pending_ && r.type != rt::kString && r.type != rt::kShrFmla && r.type != rt::kArray &&
                r.type != rt::kTable && r.type != rt::kContinue)
                pending_ = false;  // the STRING never came: leave the cell empty
            cell_record(r, cursor);
        }
    }
}

}  // namespace

void read_sheet_cells(std::string_view stream, std::size_t offset, const Globals& g, const std::string& name,
                      CellSink& sink, const ReadLimits& limits) {
    if (sink.wants_formats()) SheetReader<true>(g, name, sink, limits).read(stream, offset);
    else SheetReader<false>(g, name, sink, limits).read(stream, offset);
}

}  // namespace formats::xls

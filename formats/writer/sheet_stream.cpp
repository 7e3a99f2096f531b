/*
 * Turns a CellStore into the records of one worksheet substream, and computes the byte length of
 * that substream without writing it. write_sheet() sends the cells through write_cell(), which
 * picks a record form by the cell's kind; CellWriter lays out the fields in a small buffer and
 * hands them to the BiffStream. sheet_stream_size() goes over the same cells and adds up
 * cell_record_size(). The two paths must agree byte for byte, so a change to a record on one side
 * needs the same change on the other.
 */
#include "formats/writer/sheet_stream.h"

#include <cstring>

#include "formats/writer/styles.h"

namespace formats::xls_writer {

namespace {

// DIMENSIONS: first used row, last used row + 1, first used column, last used column + 1.
void write_dimensions(BiffStream& out, const CellRange& r) {
    RecordData d;
    // The end bounds are exclusive: rows 0 to 9 are written as 0 and 10. An empty range is all
    // zeros, without the + 1 that would claim a used row.
    if (r.empty) d.u32(0).u32(0).u16(0).u16(0).u16(0);
    else d.u32(r.first_row).u32(r.last_row + 1).u16(r.first_col).u16(r.last_col + 1).u16(0);
    out.record(record::kDimensions, d);
}

// WINDOW2: grid lines, headers, zeros, automatic grid colour and outline symbols
// shown (0x00B6); the first sheet is also selected (0x0200) and displayed (0x0400).
void write_window2(BiffStream& out, bool first_sheet) {
    RecordData w;
    w.u16(first_sheet ? 0x06B6 : 0x00B6).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u16(0).u16(0);
    out.record(record::kWindow2, w);
}

// Builds every cell record in one reused buffer. The stream and the store are held by reference
// and must outlive the writer.
class CellWriter {
public:
    CellWriter(BiffStream& out, const CellStore& cells) : out_(out), cells_(cells) {}

    // RK (10 bytes of data) when exact, else NUMBER (14): row, column, XF, value.
    void number(std::uint16_t row, std::uint16_t col, std::uint16_t xf, const StoredCell& c) {
        const std::size_t n = head(row, col, xf);
        // Here c.value already is the RK form; otherwise the double has to be fetched from the
        // store.
        if (c.code == kHasRk) {
            put32(n, c.value);
            out_.record(record::kRk, buf_, n + 4);
            return;
        }
        const double v = cells_.number(c);
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        // Low half first: 1.0 is 0x3FF0000000000000, so the record ends in F0 3F.
        put32(n, static_cast<std::uint32_t>(b));
        put32(n + 4, static_cast<std::uint32_t>(b >> 32));
        out_.record(record::kNumber, buf_, n + 8);
    }

    // LABELSST: row, column, XF, index into the SST.
    void text(std::uint16_t row, std::uint16_t col, std::uint32_t sst) {
        const std::size_t n = head(row, col, kDefaultXf);
        put32(n, sst);
        out_.record(record::kLabelSst, buf_, n + 4);
    }

    // BOOLERR: row, column, XF, the value, then 0 for a boolean or 1 for an error code.
    void boolean(std::uint16_t row, std::uint16_t col, std::uint8_t v) { boolerr(row, col, v, 0); }
    void error(std::uint16_t row, std::uint16_t col, std::uint8_t code) { boolerr(row, col, code, 1); }

private:
    void boolerr(std::uint16_t row, std::uint16_t col, std::uint8_t v, std::uint8_t is_error) {
        const std::size_t n = head(row, col, kDefaultXf);
        buf_[n] = v;
        buf_[n + 1] = is_error;
        out_.record(record::kBoolErr, buf_, n + 2);
    }
    // Fills the six bytes that start each cell record and returns the offset at which the value
    // goes.
    std::size_t head(std::uint16_t row, std::uint16_t col, std::uint16_t xf) {
        put16(0, row);
        put16(2, col);
        put16(4, xf);
        return 6;
    }
    void put16(std::size_t at, std::uint16_t v) {
        buf_[at] = v & 0xFF;
        buf_[at + 1] = v >> 8;
    }
    void put32(std::size_t at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    }

    BiffStream& out_;
    const CellStore& cells_;
    // The largest use is a NUMBER record, 6 + 8 = 14 bytes.
    std::uint8_t buf_[16];
};

// Dates and times are numbers told apart by their XF alone. The meaning of c.code depends on the
// kind: the RK flag for numbers, the value of a boolean, the code of an error.
void write_cell(CellWriter& w, std::uint16_t row, std::uint16_t col, const StoredCell& c) {
    switch (c.kind) {
        case CellKind::Empty: return;
        case CellKind::Text: w.text(row, col, c.value); return;
        case CellKind::Number: w.number(row, col, kDefaultXf, c); return;
        case CellKind::Date: w.number(row, col, kDateXf, c); return;
        case CellKind::DateTime: w.number(row, col, kDateTimeXf, c); return;
        case CellKind::Time: w.number(row, col, kTimeXf, c); return;
        case CellKind::Boolean: w.boolean(row, col, c.code); return;
        case CellKind::Error: w.error(row, col, c.code); return;
    }
}

// Bytes of the record write_cell() makes for `c`, header included.
std::size_t cell_record_size(const StoredCell& c) {
    // Four header bytes, the 6 from head(), then the value: 4 bytes for RK and text, 8 for a
    // double, 2 for BOOLERR.
    switch (c.kind) {
        case CellKind::Empty: return 0;
        case CellKind::Text: return 4 + 10;
        case CellKind::Number:
        case CellKind::Date:
        case CellKind::DateTime:
        case CellKind::Time: return c.code == kHasRk ? 4 + 10 : 4 + 14;
        case CellKind::Boolean:
        case CellKind::Error: return 4 + 8;
    }
    return 0;
}

}  // namespace

std::uint64_t sheet_stream_size(const CellStore& cells) {
    // These fixed records come to 20 + 18 + 22 + 4 = 64 bytes, the size of a sheet without cells.
    constexpr std::uint64_t kBof = 4 + 16, kDimensions = 4 + 14, kWindow2 = 4 + 18, kEof = 4;
    std::uint64_t size = kBof + kDimensions + kWindow2 + kEof;
    for (std::size_t r = 0; r < cells.row_count(); ++r)
        for (const auto& c : cells.row(r)) size += cell_record_size(c);
    return size;
}

void write_sheet(BiffStream& out, const CellStore& cells, bool first_sheet) {
    write_bof(out, kBofWorksheet);
    write_dimensions(out, cells.used_range());
    CellWriter w(out, cells);
    for (std::size_t r = 0; r < cells.row_count(); ++r) {
        const auto row = cells.row(r);
        // Row and column are cut to 16 bits, so the store must stay within 65536 of each.
        for (std::size_t c = 0; c < row.size(); ++c)
            write_cell(w, static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c), row[c]);
    }
    write_window2(out, first_sheet);
    out.record(record::kEof, nullptr, 0);
}

}  // namespace formats::xls_writer

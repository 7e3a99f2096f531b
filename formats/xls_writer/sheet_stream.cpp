#include "formats/xls_writer/sheet_stream.h"

#include <cstring>
#include <stdexcept>

#include "formats/little_endian.h"
#include "formats/xls_writer/sheet_settings.h"
#include "formats/xls_writer/styles.h"

namespace formats::xls_writer {

namespace {

// Excel groups the rows that hold cells into blocks of at most 32 rows: a
// block's ROW records, then their cells, then a DBCELL pointing back at them.
// A block starts at the first row not yet placed and spans 32 row numbers.
constexpr std::size_t kRowsPerBlock = 32;
constexpr std::size_t kRowRecordSize = 4 + 16;
constexpr std::size_t kDbCellHeadSize = 4 + 4;  // then 2 bytes a row

[[noreturn]] void too_big() { throw std::runtime_error("工作簿太大，超过 .xls 格式的 4 GB 上限"); }

// DIMENSIONS: first used row, last used row + 1, first used column, last used column + 1.
void write_dimensions(BiffStream& out, const CellRange& r) {
    RecordData d;
    if (r.empty) d.u32(0).u32(0).u16(0).u16(0).u16(0);
    else d.u32(r.first_row).u32(r.last_row + 1).u16(r.first_col).u16(r.last_col + 1).u16(0);
    out.record(record::kDimensions, d);
}

// INDEX: the first row holding cells and the last + 1 (both 0 on an empty
// sheet), where DEFCOLWIDTH and each block's DBCELL lie in the stream.
void write_index(BiffStream& out, const CellRange& r, std::uint64_t defcolwidth,
                 const std::vector<std::uint64_t>& dbcells) {
    RecordData d;
    d.u32(0).u32(r.empty ? 0 : r.first_row).u32(r.empty ? 0 : r.last_row + 1);
    if (defcolwidth > 0xFFFFFFFFu) too_big();
    d.u32(static_cast<std::uint32_t>(defcolwidth));
    for (const std::uint64_t at : dbcells) {
        if (at > 0xFFFFFFFFu) too_big();
        d.u32(static_cast<std::uint32_t>(at));
    }
    out.record(record::kIndex, d);
}

// BOF, INDEX and the settings: the same size for every sheet with as many blocks.
std::uint64_t head_size(std::size_t blocks) {
    static const std::uint64_t settings = [] {
        BiffStream counter;
        write_sheet_settings(counter);
        return counter.position();
    }();
    return 4 + 16 + 4 + 16 + 4 * blocks + settings;
}

class CellWriter {
public:
    CellWriter(BiffStream& out, const CellStore& cells) : out_(out), cells_(cells) {}

    // RK (10 bytes of data) when exact, else NUMBER (14): row, column, XF, value.
    void number(std::uint16_t row, std::uint16_t col, std::uint16_t xf, const StoredCell& c) {
        const std::size_t n = head(row, col, xf);
        if (c.code == kHasRk) {
            put32(n, c.value);
            out_.record(record::kRk, buf_, n + 4);
            return;
        }
        const double v = cells_.number(c);
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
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
    std::size_t head(std::uint16_t row, std::uint16_t col, std::uint16_t xf) {
        put16(0, row);
        put16(2, col);
        put16(4, xf);
        return 6;
    }
    void put16(std::size_t at, std::uint16_t v) { formats::put16(buf_ + at, v); }
    void put32(std::size_t at, std::uint32_t v) { formats::put32(buf_ + at, v); }

    BiffStream& out_;
    const CellStore& cells_;
    std::uint8_t buf_[16];
};

void write_cell(CellWriter& w, std::uint16_t row, std::uint16_t col, const StoredCell& c) {
    switch (c.kind) {
        case CellKind::Empty: return;
        case CellKind::Text: w.text(row, col, c.value); return;
        case CellKind::Number: w.number(row, col, c.xf ? c.xf : kDefaultXf, c); return;
        case CellKind::Date: w.number(row, col, c.xf ? c.xf : kDateXf, c); return;
        case CellKind::DateTime: w.number(row, col, c.xf ? c.xf : kDateTimeXf, c); return;
        case CellKind::Time: w.number(row, col, c.xf ? c.xf : kTimeXf, c); return;
        case CellKind::Boolean: w.boolean(row, col, c.code); return;
        case CellKind::Error: w.error(row, col, c.code); return;
    }
}

// Bytes of the record write_cell() makes for `c`, header included.
std::size_t cell_record_size(const StoredCell& c) {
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

// The bytes of a row's cell records, 0 for a row that holds none.
std::size_t row_cells_size(std::span<const StoredCell> row) {
    std::size_t n = 0;
    for (const auto& c : row) n += cell_record_size(c);
    return n;
}

// The columns of a row's first and last cells, found from either end.
struct RowExtent {
    std::uint16_t first = 0, end = 0;  // end: last + 1; 0 for a row without cells
};
RowExtent row_extent(std::span<const StoredCell> row) {
    std::size_t end = row.size();
    while (end > 0 && row[end - 1].kind == CellKind::Empty) --end;
    if (end == 0) return {};
    std::size_t first = 0;
    while (row[first].kind == CellKind::Empty) ++first;
    return {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(end)};
}

// ROW: row, first column, last column + 1, default height, two reserved
// words, options 0x0100 (bit 8 is always set: no outline level, not hidden,
// height following the font), and XF 15, which counts only for a row the
// options give a format of its own.
void write_row(BiffStream& out, std::uint16_t row, RowExtent e) {
    std::uint8_t d[16] = {};
    const std::uint16_t fields[] = {row, e.first, e.end, kRowHeight, 0, 0, 0x0100, kDefaultXf};
    for (std::size_t i = 0; i < 8; ++i) {
        d[2 * i] = static_cast<std::uint8_t>(fields[i] & 0xFF);
        d[2 * i + 1] = static_cast<std::uint8_t>(fields[i] >> 8);
    }
    out.record(record::kRow, d, sizeof d);
}

// Writes the rows block by block. Each DBCELL must land where the counting
// pass put it, since INDEX has already told readers so.
void write_cell_table(BiffStream& out, const CellStore& cells, std::uint64_t sheet_start,
                      const std::vector<std::uint64_t>& dbcells) {
    CellWriter w(out, cells);
    std::uint16_t rows[kRowsPerBlock];
    std::uint64_t first_cell[kRowsPerBlock];
    std::size_t block = 0;
    for (std::size_t r = 0; r < cells.row_count();) {
        const std::uint64_t first_row_at = out.position();
        std::size_t n = 0;
        for (; r < cells.row_count(); ++r) {
            const RowExtent e = row_extent(cells.row(r));
            if (e.end == 0) continue;
            if (n > 0 && r >= rows[0] + kRowsPerBlock) break;
            rows[n++] = static_cast<std::uint16_t>(r);
            write_row(out, static_cast<std::uint16_t>(r), e);
        }
        if (n == 0) break;
        for (std::size_t i = 0; i < n; ++i) {
            first_cell[i] = out.position();
            const auto row = cells.row(rows[i]);
            for (std::size_t c = 0; c < row.size(); ++c) write_cell(w, rows[i], static_cast<std::uint16_t>(c), row[c]);
        }
        // DBCELL: back from here to the first ROW, then from the end of that
        // ROW to the first row's cells and from each row's cells to the next's.
        if (block >= dbcells.size() || out.position() != sheet_start + dbcells[block])
            throw std::logic_error("row block offset miscounted");
        ++block;
        RecordData d;
        d.u32(static_cast<std::uint32_t>(out.position() - first_row_at));
        d.u16(static_cast<std::uint16_t>(first_cell[0] - (first_row_at + kRowRecordSize)));
        for (std::size_t i = 1; i < n; ++i) d.u16(static_cast<std::uint16_t>(first_cell[i] - first_cell[i - 1]));
        out.record(record::kDbCell, d);
    }
    if (block != dbcells.size()) throw std::logic_error("row block offset miscounted");
}

}  // namespace

// The same walk over the rows as write_cell_table(), counting bytes instead
// of making records.
SheetLayout sheet_layout(const CellStore& cells, std::span<const std::uint16_t> widths) {
    SheetLayout layout;
    std::uint64_t table = 0;  // bytes of the cell table so far
    std::size_t block_first = 0, in_block = 0;
    const auto close_block = [&] {
        layout.dbcells.push_back(table);
        table += kDbCellHeadSize + 2 * in_block;
        in_block = 0;
    };
    for (std::size_t r = 0; r < cells.row_count(); ++r) {
        const std::size_t bytes = row_cells_size(cells.row(r));
        if (bytes == 0) continue;
        if (in_block > 0 && r >= block_first + kRowsPerBlock) close_block();
        if (in_block == 0) block_first = r;
        table += kRowRecordSize + bytes;
        ++in_block;
    }
    if (in_block > 0) close_block();

    BiffStream before, after;  // count the records around the cell table
    write_columns(before, widths);
    write_dimensions(before, CellRange{});
    write_sheet_view(after, false);
    const std::uint64_t table_start = head_size(layout.dbcells.size()) + before.position();
    for (auto& at : layout.dbcells) at += table_start;
    layout.size = table_start + table + after.position() + 4;  // and EOF
    return layout;
}

// The records and their order are those of a worksheet saved by Excel 97.
void write_sheet(BiffStream& out, const CellStore& cells, std::span<const std::uint16_t> widths,
                 const SheetLayout& layout, bool first_sheet) {
    const std::uint64_t start = out.position();
    const CellRange range = cells.used_range();
    const std::uint64_t defcolwidth = start + head_size(layout.dbcells.size());
    std::vector<std::uint64_t> dbcells;
    dbcells.reserve(layout.dbcells.size());
    for (const std::uint64_t at : layout.dbcells) dbcells.push_back(start + at);
    write_bof(out, biff::kWorksheetSubstream);
    write_index(out, range, defcolwidth, dbcells);
    write_sheet_settings(out);
    if (out.position() != defcolwidth) throw std::logic_error("column width offset miscounted");
    write_columns(out, widths);
    write_dimensions(out, range);
    write_cell_table(out, cells, start, layout.dbcells);
    write_sheet_view(out, first_sheet);
    out.record(record::kEof, nullptr, 0);
}

}  // namespace formats::xls_writer

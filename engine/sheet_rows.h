#pragma once
// Writing a file's rows onto an output sheet, within what an .xls sheet holds.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "formats/cell.h"
#include "formats/cell_sink.h"
#include "formats/xls_writer.h"

namespace engine_detail {

// The message for a sheet that would pass the format's row limit because of `path`.
std::string too_many_rows(const std::string& path);
// The message for row `r` (0-based) of `path` being wider than a sheet.
std::string too_many_columns(const std::string& path, std::size_t r);
// The writer's refusal of one cell, with the file and place it came from.
std::string cell_failure(const std::string& path, std::size_t r, std::size_t c, const char* why);

// Leading rows that a file loses under the stacking rule: none while nothing
// has been written (`running_rows` 0), else the first `n` for n >= 0 and all
// but the last |n| for n < 0.
std::size_t header_rows_to_drop(std::size_t count, int n, long long running_rows);

// The rows a file may have, counting those the stacking rule drops, when
// `running_rows` of the sheet are taken: a reader stops at the first row
// past it instead of reading on through a file that cannot fit. No bound
// when the rule keeps only the last |n| rows and those always fit.
std::size_t rows_a_file_may_have(int n, long long running_rows);

// Writes cells onto a sheet as a reader hands them over: rows before `first`
// (header rows the stacking rule drops) are passed over, row `first` goes to
// output row `out_row`, and so on. A row wider than a sheet, or one the sheet
// cannot hold, fails with `path` named, as does a cell the writer refuses.
class SheetPlacer final : public formats::CellSink {
public:
    SheetPlacer(formats::XlsSheet& sheet, std::size_t first, std::uint32_t out_row, const std::string& path)
        : sheet_(sheet), first_(first), out_row_(out_row), path_(path) {}
    void cell(std::uint32_t row, std::uint32_t col, formats::Cell&& value) override;
    void text(std::uint32_t row, std::uint32_t col, std::string_view utf8) override;
    // The rows placed on the sheet, up to the last that held a value.
    std::size_t rows_placed() const { return rows_placed_; }

private:
    template <class Write>
    void place(std::uint32_t row, std::uint32_t col, Write&& write);

    formats::XlsSheet& sheet_;
    std::size_t first_;
    std::uint32_t out_row_;
    const std::string& path_;
    std::size_t rows_placed_ = 0;
};

// Writes rows first..count-1 of a file from output row `out_row` down, once
// they are known to fit the sheet: in rows, and in columns by `width(r)`. A
// sheet is never cut short silently. `write_cell(r, c, out_row)` writes cell c
// of row r; a cell the writer refuses fails with `path` and its place named.
template <class Width, class WriteCell>
void place_rows(std::size_t count, std::size_t first, std::uint32_t out_row, const std::string& path, Width width,
                WriteCell write_cell) {
    if (std::uint64_t{out_row} + (count - first) > formats::kXlsMaxRows) throw std::runtime_error(too_many_rows(path));
    for (std::size_t r = first; r < count; ++r)
        if (width(r) > formats::kXlsMaxCols) throw std::runtime_error(too_many_columns(path, r));
    for (std::size_t r = first; r < count; ++r, ++out_row) {
        const std::size_t cells = width(r);
        for (std::size_t c = 0; c < cells; ++c) {
            try {
                write_cell(r, c, out_row);
            } catch (const std::runtime_error& e) {
                // The writer knows the cell, not the file it came from.
                throw std::runtime_error(cell_failure(path, r, c, e.what()));
            }
        }
    }
}

// place_rows() for rows of cells, empty cells included.
void write_rows(formats::XlsSheet& sheet, const formats::Rows& rows, std::size_t first, std::uint32_t out_row,
                const std::string& path);

}  // namespace engine_detail

#pragma once
// Writing a file's rows onto an output sheet, within what an .xls sheet holds.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/output.h"
#include "formats/cell.h"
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
void write_rows(OutputSheet& sheet, const formats::Rows& rows, std::size_t first, std::uint32_t out_row,
                const std::string& path);

}  // namespace engine_detail

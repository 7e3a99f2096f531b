#pragma once
// Writing a file's rows onto an output sheet, within what an .xls sheet holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/cell.h"
#include "formats/xls_writer.h"

namespace engine_detail {

// Writes rows[first..] from output row `out_row` down, cell j at column j,
// empty cells included. `path` names the source file in failure messages.
// Refuses, before writing anything, a row wider than the format's columns.
void write_rows(formats::XlsSheet& sheet, const formats::Rows& rows, std::size_t first, std::uint32_t out_row,
                const std::string& path);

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

}  // namespace engine_detail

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

}  // namespace engine_detail

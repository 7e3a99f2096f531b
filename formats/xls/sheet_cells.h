#pragma once
// The cell values of one worksheet substream.
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/cell.h"
#include "formats/xls/workbook_globals.h"

namespace formats::xls {

// Reads the worksheet whose BOF record is at `offset`: rows from row 0 to the
// last one holding a value, each to its last value. Styled empty cells (BLANK,
// MULBLANK) hold no value and extend nothing; DIMENSIONS is never consulted.
Rows read_sheet_cells(std::string_view stream, std::size_t offset, const Globals& g, const std::string& name);

}  // namespace formats::xls

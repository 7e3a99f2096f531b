#pragma once
// The cell values of one worksheet substream.
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/cell_sink.h"
#include "formats/xls/workbook_globals.h"

namespace formats::xls {

// Reads the worksheet whose BOF record is at `offset`, handing each cell that
// holds a value to `sink`. Styled empty cells (BLANK, MULBLANK) hold no value;
// DIMENSIONS is never consulted.
void read_sheet_cells(std::string_view stream, std::size_t offset, const Globals& g, const std::string& name,
                      CellSink& sink, const ReadLimits& limits);

}  // namespace formats::xls

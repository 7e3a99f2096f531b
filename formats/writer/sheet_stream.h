#pragma once
// One worksheet's substream: BOF, INDEX, the calculation, print and page
// settings, DEFCOLWIDTH, DIMENSIONS, the rows in blocks of 32 (ROW records, the
// cell records, a DBCELL), WINDOW2, SELECTION, EOF.
#include <cstdint>
#include <vector>

#include "formats/writer/biff_records.h"
#include "formats/writer/cell_store.h"

namespace formats::xls_writer {

// Where a sheet's records fall, learnt without making them: BOUNDSHEET records
// need every sheet's size before the first sheet is written, and INDEX, at the
// top of a sheet, the place of every DBCELL that follows the rows.
struct SheetLayout {
    std::uint64_t size = 0;              // bytes of the whole substream
    std::vector<std::uint64_t> dbcells;  // each DBCELL's offset from the sheet's BOF
};
SheetLayout sheet_layout(const CellStore& cells);

// The first sheet is written selected and shown.
// Text cells hold indices into the workbook's shared string table.
void write_sheet(BiffStream& out, const CellStore& cells, const SheetLayout& layout, bool first_sheet);

}  // namespace formats::xls_writer

#pragma once
// One worksheet's substream: BOF, INDEX, the calculation, print and page
// settings, DEFCOLWIDTH, COLINFO, DIMENSIONS, the rows in blocks of 32 (ROW records, the
// cell records, a DBCELL), WINDOW2, SELECTION, EOF.
#include <cstdint>
#include <span>
#include <vector>

#include "formats/xls_writer/biff_records.h"
#include "formats/xls_writer/cell_store.h"

namespace formats::xls_writer {

// Where a sheet's records fall, learnt without making them: BOUNDSHEET records
// need every sheet's size before the first sheet is written, and INDEX, at the
// top of a sheet, the place of every DBCELL that follows the rows.
struct SheetLayout {
    std::uint64_t size = 0;              // bytes of the whole substream
    std::vector<std::uint64_t> dbcells;  // each DBCELL's offset from the sheet's BOF
};
// `widths`: each column's width in COLINFO's units, 0 for the default width.
SheetLayout sheet_layout(const CellStore& cells, std::span<const std::uint16_t> widths);

// The first sheet is written selected and shown.
// Text cells hold indices into the workbook's shared string table.
void write_sheet(BiffStream& out, const CellStore& cells, std::span<const std::uint16_t> widths,
                 const SheetLayout& layout, bool first_sheet);

}  // namespace formats::xls_writer

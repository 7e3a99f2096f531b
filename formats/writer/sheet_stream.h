#pragma once
// One worksheet's substream: BOF, DIMENSIONS, the cell records, WINDOW2, EOF.
#include "formats/writer/biff_records.h"
#include "formats/writer/cell_store.h"

namespace formats::xls_writer {

// The first sheet is written selected and shown.
// Text cells hold references that `strings` (settled) turns into table indices.
void write_sheet(BiffStream& out, const CellStore& cells, const SharedStrings& strings, bool first_sheet);

}  // namespace formats::xls_writer

#pragma once
// One worksheet's substream: BOF, DIMENSIONS, the cell records, WINDOW2, EOF.
#include <cstdint>

#include "formats/writer/biff_records.h"
#include "formats/writer/cell_store.h"

namespace formats::xls_writer {

// The first sheet is written selected and shown.
// Text cells hold indices into the workbook's shared string table.
void write_sheet(BiffStream& out, const CellStore& cells, bool first_sheet);

// The bytes write_sheet() produces, learnt without making them: BOUNDSHEET
// records need every sheet's offset before the first sheet is written.
std::uint64_t sheet_stream_size(const CellStore& cells);

}  // namespace formats::xls_writer

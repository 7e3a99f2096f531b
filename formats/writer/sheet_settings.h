#pragma once
// The records of a worksheet that say how Excel calculates, prints and shows
// it. None depends on the cells.
#include "formats/writer/biff_records.h"

namespace formats::xls_writer {

// Everything between INDEX and the column widths: calculation, printing and
// page setup.
void write_sheet_settings(BiffStream& out);

// DEFCOLWIDTH; widths of single columns (COLINFO) would follow it.
void write_columns(BiffStream& out);

// WINDOW2 and SELECTION, after the cells. The first sheet is written selected and shown.
void write_sheet_view(BiffStream& out, bool first_sheet);

}  // namespace formats::xls_writer

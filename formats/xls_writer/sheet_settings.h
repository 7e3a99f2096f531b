#pragma once
// The records of a worksheet that say how Excel calculates, prints and shows
// it. None depends on the cells.
#include <cstdint>
#include <span>

#include "formats/xls_writer/biff_records.h"

namespace formats::xls_writer {

// Everything between INDEX and the column widths: calculation, printing and
// page setup.
void write_sheet_settings(BiffStream& out);

// DEFCOLWIDTH, then a COLINFO for each run of neighbouring columns of one
// width; `widths` in COLINFO's units, 0 for a column of the default width.
void write_columns(BiffStream& out, std::span<const std::uint16_t> widths);

// WINDOW2 and SELECTION, after the cells. The first sheet is written selected and shown.
void write_sheet_view(BiffStream& out, bool first_sheet);

}  // namespace formats::xls_writer

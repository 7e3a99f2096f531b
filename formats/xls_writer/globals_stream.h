#pragma once
// The workbook globals substream: everything before the first sheet's BOF.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/xls_writer/biff_records.h"
#include "formats/xls_writer/number_formats.h"
#include "formats/xls_writer/sst.h"

namespace formats::xls_writer {

struct BoundSheetEntry {
    std::string name;             // UTF-8, already checked
    std::uint64_t bof_offset = 0;  // where the sheet's BOF starts in the Workbook stream
};

void write_globals(BiffStream& out, const std::vector<BoundSheetEntry>& sheets, const SharedStrings& strings,
                   const NumberFormats& formats, std::uint32_t text_cells);

}  // namespace formats::xls_writer

#pragma once
#include <string>
#include <string_view>

#include "formats/cell.h"
#include "formats/cell_sink.h"

namespace formats {

// First worksheet of a Compound File workbook (BIFF8 or BIFF5/7), or of the
// bare BIFF3/4 stream Excel 3.0/4.0 saved. `name` is the file's path, used
// only in messages. Throws std::runtime_error naming the file when it is
// encrypted, damaged, has no worksheet or is older than Excel 3.0.
Rows read_xls(std::string_view bytes, const std::string& name);
// The same, handing each cell to `sink` as it is read.
void read_xls(std::string_view bytes, const std::string& name, CellSink& sink, const ReadLimits& limits);

}  // namespace formats

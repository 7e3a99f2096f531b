#pragma once
#include <string>
#include <string_view>

#include "formats/cell.h"
#include "formats/cell_sink.h"

namespace formats {

// First worksheet of an Office Open XML package (Transitional or Strict).
// `name` is the file's path, used only in messages.
Rows read_xlsx(std::string_view bytes, const std::string& name);
// The same, handing each cell to `sink` as it is read.
void read_xlsx(std::string_view bytes, const std::string& name, CellSink& sink, const ReadLimits& limits);

}  // namespace formats

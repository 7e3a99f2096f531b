#pragma once
#include <string>
#include <string_view>

#include "formats/cell.h"

namespace formats {

// First worksheet of a Compound File workbook (BIFF8 or BIFF5/7). `name` is
// the file's path, used only in messages.
Rows read_xls(std::string_view bytes, const std::string& name);

}  // namespace formats

#pragma once
#include <string_view>

namespace formats {

// Whether `bytes` open with the bare BIFF stream that Excel 2.x to 4.0 saved
// for a single sheet, outside any container.
bool is_bare_biff(std::string_view bytes);

}  // namespace formats

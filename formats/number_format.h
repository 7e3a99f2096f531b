#pragma once
// The number format code a reader hands over with a cell, for a merge that
// keeps the formats of its inputs.
#include <string_view>

namespace formats {

// The code to keep for number format `id` of a workbook that defines it as
// `defined` (empty when it defines no code for that number). The defined
// code, unless it is General; without one, the code of a built-in number
// that every Excel shows alike ("0.00%", "#,##0"). Empty for General and for
// the built-in currencies and dates, which each Excel shows in its own
// language's way: the writer's own formats keep that.
std::string_view kept_format_code(int id, std::string_view defined);

}  // namespace formats

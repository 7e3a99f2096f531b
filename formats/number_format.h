#pragma once
// The number format code a reader hands over with a cell, for a merge that
// keeps the formats of its inputs.
#include <algorithm>
#include <string_view>

namespace formats {

// Whether `code` is Excel's General, which any mix of cases spells. Inline:
// the writers ask it for every format a merge hands them.
inline bool is_general_code(std::string_view code) {
    constexpr std::string_view kGeneral = "general";
    return code.size() == kGeneral.size() &&
           std::equal(code.begin(), code.end(), kGeneral.begin(), [](char a, char b) { return (a | 0x20) == b; });
}

// The code to keep for number format `id` of a workbook that defines it as
// `defined` (empty when it defines no code for that number). The defined
// code, unless it is General; without one, the code of a built-in number
// that every Excel shows alike ("0.00%", "#,##0"). Empty for General and for
// the built-in currencies and dates, which each Excel shows in its own
// language's way: the writer's own formats keep that.
std::string_view kept_format_code(int id, std::string_view defined);

}  // namespace formats

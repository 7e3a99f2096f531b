#pragma once
// Whether a cell's number format shows its number as a date or a time. Both
// workbook formats store dates as plain numbers and tell them apart only by
// the number format, so both readers ask here.
#include <optional>
#include <string_view>

#include "formats/cell.h"

namespace formats {

// `builtin_id` is the format's number in the workbook (BIFF FORMAT index or
// OOXML numFmtId). `format_code` is the format string the workbook defines
// for that number, or empty when it defines none.
//
// A defined string decides: it is a date/time format when it holds d, m, y,
// h or s outside quoted text, [brackets], and \ or _ or * escapes, and no
// digit placeholder (# ?). Without a string, the built-in ids decide: 14-22
// and 45-47, plus the East Asian date ids 27-36 and 50-58 that Chinese Excel
// uses for "年月日" formats.
//
// Returns nullopt for a format that is not a date or time.
std::optional<DateKind> date_kind_of_format(int builtin_id, std::string_view format_code);

// Only the string test above, whatever the id.
std::optional<DateKind> date_kind_of_format_code(std::string_view format_code);

}  // namespace formats

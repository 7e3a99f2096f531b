#pragma once
// Whether a cell's number format shows its number as a date or a time. Both
// workbook formats store dates as plain numbers and tell them apart only by
// the number format, so both readers ask here.
#include <optional>
#include <string_view>

#include "formats/cell.h"

namespace formats {

// What a number format shows for each sign of number: a date or time of some
// kind, or (nullopt) a plain number. A format has up to four sections
// (positive; negative; zero; text), and they need not agree: many accounting
// and export formats show dates in the first sections and a dash or blank for
// zero through a number section.
struct DateStyle {
    std::optional<DateKind> positive, negative, zero;

    std::optional<DateKind> kind_for(double value) const { return value > 0 ? positive : value < 0 ? negative : zero; }
    bool operator==(const DateStyle&) const = default;
};

// `builtin_id` is the format's number in the workbook (BIFF FORMAT index or
// OOXML numFmtId). `format_code` is the format string the workbook defines
// for that number, or empty when it defines none.
//
// A defined string decides, section by section: one section serves every
// number, two serve positive and zero, then negative; three or four give
// positive, negative and zero their own. A section shows dates when it holds
// d, m, y, h or s outside quoted text, [brackets] (colours, conditions,
// locales), and \ or _ or * escapes, and no digit placeholder (# ?).
// Without a string, the built-in ids decide for every sign: 14-22 and 45-47,
// plus the East Asian date ids 27-36 and 50-58 that Chinese Excel uses for
// "年月日" formats.
DateStyle date_style_of_format(int builtin_id, std::string_view format_code);

}  // namespace formats

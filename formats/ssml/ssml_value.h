#pragma once
// The value of one cell of an XML Spreadsheet 2003 document, read from the
// text of its Data element by the type named in its ss:Type attribute.
#include <optional>
#include <string>
#include <string_view>

#include "formats/cell.h"

namespace formats {

// "Number", "DateTime", "Boolean" and "Error" (any letter case) give a typed
// value when the text reads as one; text that does not read, and every other
// type, stays text exactly as given.
Cell ssml_cell_value(std::string_view type, std::string text);

// "2024-01-31T08:30:00.000" (time part optional, seconds and fraction too) as
// a serial of the 1900 date system. Midnight gives a Date, a time on
// 1899-12-31 (how Excel stores a bare time) a Time, anything else a DateTime.
// nullopt for text that is no such date or lies outside 1899-12-31..9999-12-31.
std::optional<DateTime> parse_ssml_datetime(std::string_view text);

}  // namespace formats

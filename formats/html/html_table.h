#pragma once
// Reads the first table of an HTML document: the form of the bank statements
// and ERP reports that business systems save under .xls names, and that
// Excel and WPS open as a sheet.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "formats/cell.h"

namespace formats {

// Excel's own column count: a cell placed past it is no real column.
inline constexpr std::size_t kHtmlMaxColumns = 16384;
// Rows plus the columns cells cover, spanned ones included: each costs
// memory or time, while markup costs a few bytes.
inline constexpr std::size_t kHtmlMaxCells = std::size_t{1} << 24;

// The rows of the first <table> at any depth, parsed as browsers do (libxml2's
// lenient HTML parser). Each <tr> of that table is a row and each <td> or <th>
// a text cell, placed as a browser places it: a cell spanning columns or rows
// (colspan, rowspan) leaves the cells it covers empty, so the columns after it
// stay where they are. A cell's text is what it shows: markup dropped (a
// table inside a cell gives its text), runs of white space one space, <br> a
// line feed, character references decoded, white space and no-break spaces at
// either end trimmed; an empty cell stays empty. Each row ends at its last
// value; a row without one is an empty row.
//
// `utf8_text` must be valid UTF-8 (a charset the document declares is
// ignored). Returns nullopt when the document holds no table. Throws
// std::runtime_error naming `source_path` past kHtmlMaxColumns or kHtmlMaxCells.
std::optional<Rows> read_html_table(std::string_view utf8_text, const std::string& source_path);

}  // namespace formats

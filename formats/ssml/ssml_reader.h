#pragma once
// Reads the rows of an XML Spreadsheet 2003 document (the form of payment-
// service bill exports saved under .xls names). The document is parsed as
// lenient HTML, the way such exports have always been scraped, so malformed
// markup still yields rows and element and attribute names fold to lower case.
// Documents of the plain kind real exports are go through a scanner of our own
// instead, which gives exactly the same rows far faster (plain_scanner.h).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cell.h"
#include "formats/workbook_sheets.h"

namespace formats {

// Excel's own column count; an ss:Index past it is no real column.
inline constexpr std::size_t kSsmlMaxColumns = 16384;
// Cells held in memory at once, empty ones before a value included: an
// ss:Index far to the right costs one short tag but thousands of cells.
inline constexpr std::size_t kSsmlMaxCells = std::size_t{1} << 24;

// Every "row" element at any depth, in document order, one Row each (a row
// element without cells gives an empty Row). A row's cells are its "cell"
// elements in order, those inside a nested row excepted: each takes the next
// column, or the one its ss:Index names (from 1), and spans ss:MergeAcross
// more. A cell's value comes from its "data" child read by ss:Type (see
// ssml_value.h); a cell without one leaves its column empty.
//
// `utf8_text` must be valid UTF-8. Throws std::runtime_error naming
// `source_path` when a cell with a value lies past kSsmlMaxColumns, or when
// the rows would hold more than kSsmlMaxCells cells.
Rows read_ssml_rows(std::string_view utf8_text, const std::string& source_path);

// The same for the row elements of the first "worksheet" element only (and
// any before it): the sheet a workbook merge takes from such a document.
Rows read_ssml_first_worksheet(std::string_view utf8_text, const std::string& source_path);

struct LookalikeSheet {
    std::string name;  // its ss:Name
    SheetVisibility visibility = SheetVisibility::Visible;
    Rows rows;
};
// Each "worksheet" element's rows (those before the first included in it),
// in document order; a document without one gives a single sheet of every
// row, named "". Throws as read_ssml_rows() does.
std::vector<LookalikeSheet> read_ssml_worksheets(std::string_view utf8_text, const std::string& source_path);

}  // namespace formats

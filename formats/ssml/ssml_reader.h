#pragma once
// Reads the rows of an XML Spreadsheet 2003 document (the form of payment-
// service bill exports saved under .xls names). The document is parsed as
// lenient HTML, as browsers and Excel read such exports, so malformed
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

// Excel's own column and row counts; an ss:Index past them is no real
// column or row.
inline constexpr std::size_t kSsmlMaxColumns = 16384;
inline constexpr std::size_t kSsmlMaxRows = 1048576;
// Cells held in memory at once, empty ones before a value included (rows
// skipped by an ss:Index count one each): an ss:Index far to the right or
// down costs one short tag but thousands of cells.
inline constexpr std::size_t kSsmlMaxCells = std::size_t{1} << 24;

// The rows of every "table" element in the spreadsheet namespace, in
// document order, each table's after the last one's. A table's rows are its
// "row" elements at any depth, nested ones too, one Row each (a row element
// without cells gives an empty Row): each takes the table's next row, or the
// later one its ss:Index names (from 1), the rows between left empty. Row
// elements of any other namespace, or outside every table (Excel's caches of
// external references), give none. A row's cells are its "cell" elements in
// order, those inside a nested row excepted: each takes the next column, or
// the one its ss:Index names (from 1), and spans ss:MergeAcross more. A
// cell's value comes from its "data" child read by ss:Type (see
// ssml_value.h); a cell without one leaves its column empty.
//
// A document type declaration at the head is passed over, internal subset
// and all: nothing it declares is expanded or fetched, so an entity
// reference stays as it is written.
//
// `utf8_text` must be valid UTF-8. Throws std::runtime_error naming
// `source_path` when a cell with a value lies past kSsmlMaxColumns or
// kSsmlMaxRows, when the rows would hold more than kSsmlMaxCells cells, or
// when the document type declaration never ends.
Rows read_ssml_rows(std::string_view utf8_text, const std::string& source_path);

// The same for the tables of the first "worksheet" element only (and any
// before it): the sheet a workbook merge takes from such a document.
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

#pragma once
// Cell values of one worksheet part.
#include <cstddef>
#include <optional>
#include <string>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "formats/cell.h"
#include "formats/cell_sink.h"
#include "formats/date_format.h"
#include "formats/xlsx/shared_strings.h"

namespace formats::xlsx {

class XmlScanner;

// A sheet's padded grid (each row from column 0 to its last value) may hold
// at most this many cells: as many as an .xls sheet can take (65,536 rows of
// 256 columns). Without a cap a few bytes of XML naming far-apart cells would
// make the reader allocate gigabytes.
inline constexpr std::size_t kMaxGridCells = std::size_t{1} << 24;

struct SheetContext {
    const SharedStrings* shared_strings = nullptr;
    const std::vector<DateStyle>* date_styles = nullptr;
    bool date1904 = false;
    std::size_t max_cells = kMaxGridCells;
    std::size_t max_rows = ReadLimits{}.max_rows;  // a value in a row past it throws RowLimitReached
    // false: every row and cell is read token by token, none matched whole
    // in its usual written shape. Both ways must give the same rows; tests
    // hold them against each other.
    bool usual_shapes = true;
    // By style index, the number format code a number or date cell is
    // handed over with through CellSink::formatted(); null: none is.
    const std::vector<std::string>* format_codes = nullptr;
};

// Content that is well-formed XML but no sensible sheet; the message says
// what, to follow "the first worksheet".
struct SheetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Rows from row 0 to the last row that holds a value, each to its last value.
// Throws XmlError for malformed XML and SheetError for impossible content.
Rows parse_sheet(std::string_view xml, const SheetContext& context);
Rows parse_sheet(XmlScanner& scanner, const SheetContext& context);
// The same, handing each cell to `sink` as it is read.
void parse_sheet(XmlScanner& scanner, const SheetContext& context, CellSink& sink);

}  // namespace formats::xlsx

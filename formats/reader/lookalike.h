#pragma once
// Files that business systems save under .xls or .xlsx names but that are no
// workbooks: HTML tables, XML Spreadsheet 2003 documents and delimited text.
// Excel and WPS open all of them as a sheet, so users expect a merge to read
// them too.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cell.h"
#include "formats/ssml/ssml_reader.h"
#include "formats/workbook_sheets.h"

namespace formats {

// The sheet such a file shows, told from its content:
// - markup whose first element is a Workbook: an XML Spreadsheet document,
//   its first Worksheet with typed cells;
// - other markup holding a <table>: its first table, as text cells;
// - text (no control characters) whose first line that is not blank holds a
//   tab or a comma: records split on whichever it holds more of (a comma on
//   a tie), quoted as in CSV files, as text cells.
// Markup is decoded by its byte-order mark, else by the charset it declares,
// else as UTF-8 when it is valid UTF-8, else as GB18030; text as CSV files
// are. Rows are trimmed as sheet readers trim them. Returns nullopt for a
// file that is none of these; throws std::runtime_error naming the file for
// one that is, but cannot be decoded or read. `untyped`, when given, is set
// to whether the cells are text whose type the file does not say (an HTML
// table, delimited text) rather than typed cells.
std::optional<Rows> read_lookalike(std::string_view bytes, const std::string& path, bool* untyped = nullptr);

struct LookalikeBook {
    FileKind kind;
    bool untyped;  // as for read_lookalike()
    // Every worksheet of an XML Spreadsheet document; the one sheet, named
    // "", of the others.
    std::vector<LookalikeSheet> sheets;
};
// The same file as read_lookalike() reads, with all its sheets.
std::optional<LookalikeBook> read_lookalike_book(std::string_view bytes, const std::string& path);

}  // namespace formats

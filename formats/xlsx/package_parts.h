#pragma once
// The structural parts of a SpreadsheetML package: relationships, the
// workbook's sheet list and the styles that mark cells as dates.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cell.h"
#include "formats/date_format.h"

namespace formats::xlsx {

class XmlScanner;

// Relationship and workbook parts are read as trees, which take many times
// a part's size; genuine ones stay far below this.
inline constexpr std::size_t kMaxTreePartBytes = std::size_t{16} << 20;

struct Relationship {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;
};

// The parsers throw XmlError when the part is not well-formed XML.
std::vector<Relationship> parse_relationships(std::string_view xml);

// Whether the relationship type ends in "/kind" (officeDocument, worksheet,
// sharedStrings, styles), which holds for the Transitional and Strict URIs alike.
bool is_type(const Relationship& rel, std::string_view kind);

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels"; "" (the package) -> "_rels/.rels".
std::string relationships_part_for(std::string_view part);

// A relationship target as a part name: absolute targets ("/xl/...") from the
// package root, relative ones from the source part's folder, with "." and
// ".." segments and %-escapes resolved.
std::string resolve_target(std::string_view source_part, std::string_view target);

struct WorkbookInfo {
    bool is_workbook = false;          // the root is a SpreadsheetML <workbook>
    bool early_format = false;         // the root is a <workbook> of Excel 2007's betas, before the standard
    std::vector<std::string> sheet_ids;  // r:id of each <sheet>, in the workbook's order
    std::vector<std::string> sheet_names;  // and its name
    std::vector<bool> sheet_very_hidden;   // and whether its state is "veryHidden"
    std::vector<bool> sheet_hidden;        // or "hidden"
    bool date1904 = false;
};
WorkbookInfo parse_workbook(std::string_view xml);

// For each cell format (cellXfs entry, by index), the dates and times its
// number format shows.
std::vector<DateStyle> parse_date_styles(std::string_view xml);
std::vector<DateStyle> parse_date_styles(XmlScanner& scanner);

struct CellStyles {
    std::vector<DateStyle> dates;     // by cellXfs index
    std::vector<std::string> codes;   // by cellXfs index, the format code to keep (see kept_format_code)
};
// The same, with the codes too when `with_codes` asks for them.
CellStyles parse_cell_styles(XmlScanner& scanner, bool with_codes);

}  // namespace formats::xlsx

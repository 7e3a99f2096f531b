#pragma once
// What the workbook globals substream tells the cell reader: the BIFF
// version, text code page, date system, shared strings, which cell styles are
// dates, and where each sheet starts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/cell.h"
#include "formats/date_format.h"

namespace formats::xls {

struct SheetEntry {
    std::size_t offset = 0;  // of the sheet's BOF record in the stream
    std::uint8_t type = 0;   // 0 worksheet, 1 macro sheet, 2 chart, 6 VB module
    std::uint8_t state = 0;  // 0 visible, 1 hidden, 2 very hidden (shown only through VBA)
    // The sheet's name as the record holds it (see sheet_name()), a view into
    // the stream: decoded only when the sheets are listed.
    std::string_view name_data;
};

struct Globals {
    int biff = 8;                // 8, or 5 for BIFF5/7 (also 4 or 3 for a bare old stream)
    int codepage = 1252;         // for 8-bit strings before BIFF8
    bool date1904 = false;
    std::vector<std::string> sst;
    std::vector<DateStyle> xf_date;  // by XF index: the dates and times its format shows
    std::vector<int> xf_format;      // by XF index: its number format's id
    std::unordered_map<int, std::string> format_codes;  // by number format id, as the workbook defines them
    std::vector<SheetEntry> sheets;
    std::size_t end = 0;         // stream offset just past the globals
    bool single_sheet = false;   // the stream is one worksheet, without globals (Excel 2-4 files)
};

// Reads the globals substream at the start of `stream`. Throws the corrupt
// message when the stream does not open with a BOF record, and the encrypted
// message at a FILEPASS record unless `decrypted` says the stream has been
// decrypted already. `book_stream` says the stream was named "Book".
// The name of one of `g`'s sheets, read by the globals' version and code page.
std::string sheet_name(const SheetEntry& sheet, const Globals& g);

Globals read_globals(std::string_view stream, bool book_stream, const std::string& name, bool decrypted = false);

}  // namespace formats::xls

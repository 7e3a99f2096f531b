#pragma once
// Reads the first worksheet of an .xls or .xlsx workbook, or the sheet that
// Excel shows for an HTML table, an XML Spreadsheet 2003 document or
// delimited text saved under such a name (see reader/lookalike.h); the kind is
// told from the file's content, never from its name.
#include <string>
#include <string_view>

#include "formats/cell.h"
#include "formats/cell_sink.h"
#include "formats/password.h"

namespace formats {

// Rows from row 0 to the last row that holds a value; each row from column 0
// to its last value. Throws std::runtime_error with a Chinese message naming
// the file for anything that is none of these or cannot be read, and RowLimitReached
// once a value lies in a row past `limits`. An encrypted workbook is
// decrypted in memory: with Excel's built-in password first, without asking,
// then with those `passwords` gives. Without a source, or when it gives none,
// it is refused as encrypted.
Rows read_first_sheet(const std::string& path, const ReadLimits& limits = {}, PasswordSource* passwords = nullptr);
// The same, handing each cell to `sink` as it is read, so that the sheet is
// never held whole.
void read_first_sheet(const std::string& path, CellSink& sink, const ReadLimits& limits = {},
                      PasswordSource* passwords = nullptr);

// The same for a Compound File already in memory: an .xls workbook or an
// encrypted .xlsx. `name` is used only in messages.
void read_compound_file(std::string_view bytes, const std::string& name, CellSink& sink, const ReadLimits& limits = {},
                        PasswordSource* passwords = nullptr);
Rows read_compound_file(std::string_view bytes, const std::string& name, PasswordSource* passwords = nullptr);

}  // namespace formats

#pragma once
// Input files made at test time by independent writers: workbooks through
// openpyxl (.xlsx) and xlwt (.xls), CSV text encoded to GBK by Python.
#include <map>
#include <string>
#include <vector>

#include "formats/cell.h"

namespace fixtures {

// Every path ending in .xlsx or .xls becomes a one-sheet workbook holding
// its rows (text and numbers only); all are written in one Python run.
void write_workbooks(const std::map<std::string, formats::Rows>& books);

// Writes UTF-8 `text` re-encoded as GBK.
void write_gbk(const std::string& path, const std::string& text);

// Every file of a folder with its bytes, to see that nothing changed.
std::map<std::string, std::string> folder_contents(const std::string& folder);

// Each row as one comparable line of cell descriptions; sort them when the order of
// files in a folder listing must not matter.
std::vector<std::string> row_texts(const formats::Rows& rows);

}  // namespace fixtures

#pragma once
// Small hand-made .xlsx packages for the reader tests, zipped with libzip.
#include <string>
#include <utility>
#include <vector>

namespace xlsx_test {

using Parts = std::vector<std::pair<std::string, std::string>>;  // part name, content

// A zip of the parts, in order, deflated.
std::string zip_parts(const Parts& parts);

// The parts of a minimal Transitional workbook whose only sheet is `sheet_data`
// (the inside of <sheetData>); more parts may be added or replaced by the caller.
Parts workbook_parts(const std::string& sheet_data);

// The zip of a workbook whose one sheet holds the number 7 in A1: the least a
// password test needs to encrypt and see merged.
std::string one_number_package();

// Replaces the content of `name`, or adds the part.
void set_part(Parts& parts, const std::string& name, const std::string& content);
void remove_part(Parts& parts, const std::string& name);

}  // namespace xlsx_test

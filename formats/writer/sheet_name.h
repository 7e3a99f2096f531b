#pragma once
// The names Excel accepts for a sheet.
#include <string>
#include <vector>

namespace formats::xls_writer {

// Throws std::runtime_error (Chinese) for an empty name, one over 31 UTF-16
// units, one holding []:*?/\ or one equal to an earlier name, ignoring the case
// of Latin letters as Excel does.
void check_sheet_name(const std::string& name, const std::vector<std::string>& earlier);

}  // namespace formats::xls_writer

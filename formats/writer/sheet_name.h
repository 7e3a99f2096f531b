#pragma once
// The names Excel accepts for a sheet.
#include <string>
#include <unordered_set>

namespace formats::xls_writer {

// The names of one workbook's sheets so far. Kept folded in a set: a
// sheet-per-file merge of a large folder adds thousands of sheets, and
// comparing each new name with every earlier one grew with their square.
class SheetNames {
public:
    // Throws std::runtime_error (Chinese) for an empty name, one over 31 UTF-16
    // units, one holding []:*?/\ or one equal to an earlier name, ignoring the
    // case of Latin letters as Excel does; otherwise records the name.
    void add(const std::string& name);

private:
    std::unordered_set<std::u16string> folded_;
};

}  // namespace formats::xls_writer

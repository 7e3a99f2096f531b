#pragma once
// The names Excel accepts for a sheet.
#include <string>
#include <string_view>
#include <unordered_set>

#include "formats/workbook_writer.h"

namespace formats {

// The names of one workbook's sheets so far. Kept folded in a set: a
// sheet-per-file merge of a large folder adds thousands of sheets, and
// comparing each new name with every earlier one grew with their square.
class SheetNames {
public:
    // `kind` is named in messages; both formats hold the same names.
    explicit SheetNames(OutputKind kind) : kind_(extension_of(kind)) {}

    // Throws std::runtime_error (Chinese) for an empty name, one over 31 UTF-16
    // units, one holding []:*?/\ or one equal to an earlier name, ignoring
    // letter case as Excel does; otherwise records the name.
    void add(const std::string& name);

    // A name add() takes, made from `wanted`: each of []:*?/\ becomes "_"
    // (and so does an apostrophe at either end, which Excel refuses there),
    // the name is cut to 31 UTF-16 units without splitting a character, and
    // while it is taken, "(2)", "(3)"... replace its end. An empty `wanted`
    // is taken as "_".
    std::string free_name(std::string_view wanted) const;

private:
    const char* kind_;
    std::unordered_set<std::u16string> folded_;
};

// Whether two sheet names are the same name to Excel: equal but for the case
// of letters.
bool same_sheet_name(std::string_view a, std::string_view b);

}  // namespace formats

#pragma once
// Takes the workbook stream out of a Compound File.
#include <string>
#include <string_view>

namespace formats::xls {

struct WorkbookStream {
    std::string bytes;
    bool named_book = false;  // "Book" is what Excel 5/95 wrote; "Workbook" is BIFF8
};

// Finds "Workbook" (else "Book") at the root, in any letter case. Throws the
// encrypted message for an encrypted OOXML package and the corrupt message for
// a container libgsf cannot walk.
WorkbookStream workbook_stream(std::string_view file, const std::string& name);

}  // namespace formats::xls

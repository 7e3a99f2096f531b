#pragma once
#include <string_view>

namespace formats {

// What holds a workbook, told from the first bytes of the file, never from
// its name.
enum class Container {
    kCompoundFile,  // an .xls workbook, or an encrypted .xlsx
    kBareBiff,      // the single-sheet BIFF stream Excel 2.x to 4.0 saved, in no container
    kZip,           // an .xlsx package
    kNone,          // no workbook container: a look-alike or no workbook at all
};

Container container_of(std::string_view bytes);

}  // namespace formats

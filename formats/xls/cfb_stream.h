#pragma once
// Takes the workbook stream out of a Compound File.
#include <memory>
#include <string>
#include <string_view>

namespace formats::xls {

struct WorkbookStream {
    // Borrowed from libgsf, which hands out a stream whose sectors lie in a
    // row straight from the file's bytes, and gathers the others into a
    // buffer of its own; valid while `owner` lives and the file's bytes do.
    std::string_view bytes;
    bool named_book = false;  // "Book" is what Excel 5/95 wrote; "Workbook" is BIFF8
    std::shared_ptr<void> owner;
};

// Finds "Workbook" (else "Book") at the root, in any letter case. Throws the
// encrypted message for an encrypted OOXML package and the corrupt message for
// a container libgsf cannot walk.
WorkbookStream workbook_stream(std::string_view file, const std::string& name);

}  // namespace formats::xls

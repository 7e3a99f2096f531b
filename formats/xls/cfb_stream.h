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
    // An encrypted .xlsx is a Compound File holding these two streams in
    // place of a workbook stream; `bytes` is then empty.
    bool encrypted_package = false;
    std::string_view encryption_info, package;
    std::shared_ptr<void> owner;
};

// Finds "Workbook" (else "Book") at the root, in any letter case, or the
// streams of an encrypted package. Throws the corrupt message for a container
// libgsf cannot walk.
WorkbookStream workbook_stream(std::string_view file, const std::string& name);

}  // namespace formats::xls

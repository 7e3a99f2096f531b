#pragma once
// Takes the workbook stream out of a Compound File.
#include <memory>
#include <string>
#include <string_view>

namespace formats::xls {

struct WorkbookStream {
    // A view into the file's own bytes where the stream's sectors lie in a
    // row, else into a buffer gathered from them, which `owner` keeps; valid
    // while `owner` lives and the file's bytes do.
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
// whose structure cannot be trusted, the no-workbook message when neither
// stream is there.
WorkbookStream workbook_stream(std::string_view file, const std::string& name);

}  // namespace formats::xls

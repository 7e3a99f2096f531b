#pragma once
// Every sheet of a .xls workbook stream, each readable on its own.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/cell_sink.h"
#include "formats/password.h"
#include "formats/workbook_sheets.h"
#include "formats/xls/workbook_globals.h"

namespace formats::xls {

class SheetBook {
public:
    // `stream` is the workbook stream (or a bare BIFF stream, `book_stream`
    // as for read_workbook_stream()) and must outlive the object; an
    // encrypted one is decrypted here, with `passwords`. `name` is the file's
    // path, for messages; `single_name` names the one sheet of a bare stream.
    // Throws as read_workbook_stream() does for a stream it cannot open.
    SheetBook(std::string_view stream, bool book_stream, const std::string& name, PasswordSource* passwords,
              const std::string& single_name);

    bool encrypted() const { return !plain_.empty(); }
    const std::vector<SheetInfo>& sheets() const { return sheets_; }
    // The sheet read_workbook_stream() reads.
    std::optional<std::size_t> first_sheet() const { return first_; }
    void read(std::size_t index, CellSink& sink, const ReadLimits& limits) const;

private:
    std::string plain_;  // the decrypted stream, when it was encrypted
    std::string_view stream_;
    const std::string& name_;
    Globals g_;
    std::vector<SheetInfo> sheets_;
    std::vector<std::size_t> offsets_;  // of each sheet's BOF
    std::vector<bool> damaged_;         // whose BOF cannot be read
    std::optional<std::size_t> first_;
};

}  // namespace formats::xls

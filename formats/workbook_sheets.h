#pragma once
// Every sheet of a workbook, listed by name, kind and visibility, each of
// which can then be read: for merges that take more than the first sheet, or
// a sheet of a given name. The file's kind is told from its content, as
// read_first_sheet() tells it (workbook_reader.h).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/cell_sink.h"
#include "formats/password.h"

namespace formats {

enum class SheetKind { Worksheet, Chart, Macro, Dialog, Other };
enum class SheetVisibility { Visible, Hidden, VeryHidden };

struct SheetInfo {
    std::string name;
    SheetKind kind = SheetKind::Worksheet;
    SheetVisibility visibility = SheetVisibility::Visible;
};

// Whether a merge may take the sheet: a worksheet that the user can show.
// Chart, macro and dialog sheets hold no table, and a very hidden sheet is
// one the workbook's author kept from users on purpose (only VBA shows it);
// a plain hidden sheet is one people hide and still count.
inline bool takeable(const SheetInfo& sheet) {
    return sheet.kind == SheetKind::Worksheet && sheet.visibility != SheetVisibility::VeryHidden;
}

// What a file was read as.
enum class FileKind { Xls, EncryptedXls, Xlsx, EncryptedXlsx, Html, Text, XmlSpreadsheet };

// Its name for users: ".xls", "加密的 .xlsx", "HTML 表格"...
const char* file_kind_name(FileKind kind);

class WorkbookSheets {
public:
    // Reads `path` whole, decrypts it if need be (as read_first_sheet()
    // does, with `passwords`) and lists its sheets in the workbook's order.
    // An HTML table and delimited text are one sheet, and so is the bare
    // stream of Excel 3.0/4.0: named after the file without its extension, as
    // Excel names them. Throws std::runtime_error naming the file, as
    // read_first_sheet() does, for a file it cannot open; a damaged sheet
    // fails only when read.
    explicit WorkbookSheets(const std::string& path, PasswordSource* passwords = nullptr);
    ~WorkbookSheets();
    WorkbookSheets(const WorkbookSheets&) = delete;
    WorkbookSheets& operator=(const WorkbookSheets&) = delete;

    FileKind kind() const;
    const std::vector<SheetInfo>& sheets() const;
    // The sheet read_first_sheet() reads; none when it would fail for want of
    // a worksheet.
    std::optional<std::size_t> first_sheet() const;

    // Reads sheets()[index], which must be a worksheet, as read_first_sheet()
    // reads the first: same cells, limits and failures, the sheet named in
    // messages. May be called for several sheets, each once or more.
    void read(std::size_t index, CellSink& sink, const ReadLimits& limits = {}) const;

    struct Book;  // one per kind of file

private:
    std::unique_ptr<Book> book_;
};

}  // namespace formats

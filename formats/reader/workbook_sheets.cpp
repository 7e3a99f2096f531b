/*
 * Opens a workbook once, lists its sheets and reads them by index on request. The constructor
 * loads the file into a Book, where open_book() picks a reader by container and fills in the kind,
 * the sheet list and the first sheet. read() later goes to whichever reader was set. Readers are
 * handed views of strings the Book owns, so those strings have to stay in place and unchanged
 * while an .xls or .xlsx reader is in use.
 */
#include "formats/workbook_sheets.h"

#include <stdexcept>

#include "formats/crypto/package_decrypt.h"
#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/reader/container_kind.h"
#include "formats/reader/lookalike.h"
#include "formats/workbook_reader.h"
#include "formats/xls/cfb_stream.h"
#include "formats/xls/xls_sheets.h"
#include "formats/xlsx/xlsx_reader.h"

namespace formats {

const char* file_kind_name(FileKind kind) {
    switch (kind) {
        case FileKind::Xls: return ".xls";
        case FileKind::EncryptedXls: return "加密的 .xls";
        case FileKind::Xlsx: return ".xlsx";
        case FileKind::EncryptedXlsx: return "加密的 .xlsx";
        case FileKind::Html: return "HTML 表格";
        case FileKind::Text: return "文本";
        case FileKind::XmlSpreadsheet: return "XML 表格";
    }
    return "";
}

// The file's bytes and what reads them, whichever its kind.
struct WorkbookSheets::Book {
    std::string path;
    // Declared ahead of the readers on purpose: members are destroyed in reverse order, so the
    // strings outlive what was given views of them.
    std::string bytes;
    xls::WorkbookStream container;  // of a Compound File, borrowing `bytes`
    std::string package;            // an encrypted .xlsx, decrypted
    // Once open_book() has returned, exactly one of these three is set; read() relies on it.
    std::optional<xls::SheetBook> xls;
    std::optional<xlsx::SheetPackage> xlsx;
    std::optional<LookalikeBook> lookalike;
    FileKind kind = FileKind::Xls;
    std::vector<SheetInfo> sheets;
    std::optional<std::size_t> first;
};

namespace {

// Excel names the one sheet of a file without sheets after the file.
std::string sheet_name_of_file(const std::string& path) {
    // Only the last extension goes: "a.b.xls" gives "a.b". A leading dot is kept, so ".xls" stays
    // ".xls" instead of becoming an empty name.
    std::string name = file_name(path);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

void open_xls(WorkbookSheets::Book& b, std::string_view stream, bool book_stream, PasswordSource* passwords) {
    b.xls.emplace(stream, book_stream, b.path, passwords, sheet_name_of_file(b.path));
    b.kind = b.xls->encrypted() ? FileKind::EncryptedXls : FileKind::Xls;
    b.sheets = b.xls->sheets();
    b.first = b.xls->first_sheet();
}

void open_xlsx(WorkbookSheets::Book& b, std::string_view package, FileKind kind) {
    b.xlsx.emplace(package, b.path);
    b.kind = kind;
    b.sheets = b.xlsx->sheets();
    b.first = b.xlsx->first_sheet();
}

void open_book(WorkbookSheets::Book& b, PasswordSource* passwords) {
    const std::string_view bytes = b.bytes;
    switch (container_of(bytes)) {
        case Container::kCompoundFile:
            b.container = xls::workbook_stream(bytes, b.path);
            if (!b.container.encrypted_package)
                return open_xls(b, b.container.bytes, b.container.named_book, passwords);
            // Stored in the Book, not in a local, because the reader gets a view of it and is used
            // again by later read() calls.
            b.package = crypto::decrypt_package(b.container.encryption_info, b.container.package, b.path, passwords);
            return open_xlsx(b, b.package, FileKind::EncryptedXlsx);
        case Container::kBareBiff: return open_xls(b, bytes, false, passwords);
        case Container::kZip: return open_xlsx(b, bytes, FileKind::Xlsx);
        case Container::kNone: break;
    }
    b.lookalike = read_lookalike_book(bytes, b.path);
    if (!b.lookalike) {
        // The message read_first_sheet() gives for a file of no kind it reads.
        read_first_sheet(b.path);
        // Reached only if the call above returns, as it may when the file was changed between the
        // two reads.
        throw std::runtime_error(quoted_name(b.path) + " 不是 Excel 工作簿");
    }
    b.kind = b.lookalike->kind;
    // Decides the name of a sheet without one: the only sheet of "data.csv" becomes "data", while
    // the second of several becomes "Sheet2".
    const bool one = b.lookalike->sheets.size() == 1;
    for (std::size_t i = 0; i < b.lookalike->sheets.size(); ++i) {
        const LookalikeSheet& sheet = b.lookalike->sheets[i];
        std::string name = sheet.name;
        if (name.empty()) name = one ? sheet_name_of_file(b.path) : "Sheet" + std::to_string(i + 1);
        b.sheets.push_back({std::move(name), SheetKind::Worksheet, sheet.visibility});
    }
    b.first = 0;
    // read() takes lookalike rows from the parsed sheets, so the raw file need not stay in memory.
    // clear() alone may keep the allocation. The local view `bytes` must not be used after this.
    b.bytes.clear();
    b.bytes.shrink_to_fit();
}

}  // namespace

WorkbookSheets::WorkbookSheets(const std::string& path, PasswordSource* passwords) : book_(std::make_unique<Book>()) {
    book_->path = path;
    // The bytes must be in their final place before open_book() takes views of them.
    book_->bytes = read_whole_file(path);
    open_book(*book_, passwords);
}

// Defined here because deleting the Book needs its full definition, which only this source file
// has.
WorkbookSheets::~WorkbookSheets() = default;

FileKind WorkbookSheets::kind() const { return book_->kind; }
const std::vector<SheetInfo>& WorkbookSheets::sheets() const { return book_->sheets; }
std::optional<std::size_t> WorkbookSheets::first_sheet() const { return book_->first; }

// For lookalikes an index out of range throws std::out_of_range, from at().
void WorkbookSheets::read(std::size_t index, CellSink& sink, const ReadLimits& limits) const {
    Book& b = *book_;
    if (b.xls) return b.xls->read(index, sink, limits);
    if (b.xlsx) return b.xlsx->read(index, sink, limits);
    // Rows are handed over as copies: a sheet may be read more than once.
    deliver(Rows(b.lookalike->sheets.at(index).rows), sink, limits, b.lookalike->untyped);
}

}  // namespace formats

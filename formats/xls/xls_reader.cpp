#include "formats/xls/xls_reader.h"

#include "formats/cfb/layout.h"
#include "formats/crypto/crypto_errors.h"
#include "formats/xls/biff_records.h"
#include "formats/xls/cfb_stream.h"
#include "formats/xls/decrypt_stream.h"
#include "formats/xls/sheet_cells.h"
#include "formats/xls/workbook_globals.h"
#include "formats/xls/xls_errors.h"

namespace formats {

namespace {

// The BOF of the first worksheet in the workbook's own sheet order; chart,
// macro and VB module sheets are passed over.
std::optional<std::size_t> first_worksheet(std::string_view stream, const xls::Globals& g, const std::string& name) {
    for (const auto& sheet : g.sheets) {
        if (sheet.type != 0) continue;
        xls::RecordCursor cursor(stream, sheet.offset);
        xls::Record bof;
        if (sheet.offset < g.end || cursor.next(bof) != xls::RecordCursor::Step::Ok || !xls::is_bof(bof.type))
            xls::fail_corrupt(name);
        // BOF: version (2 bytes), substream type (2).
        if (bof.data.size() >= 4 && le16(bof.data.data() + 2) != xls::kWorksheetSubstream) continue;
        return sheet.offset;
    }
    return std::nullopt;
}

}  // namespace

namespace xls {

void read_workbook_stream(std::string_view stream, bool book_stream, const std::string& name, CellSink& sink,
                          const ReadLimits& limits, PasswordSource* passwords) {
    std::string plain;
    const auto filepass = find_filepass(stream);
    if (filepass) {
        plain = decrypt_stream(stream, *filepass, name, passwords);
        stream = plain;
    }
    const Globals g = read_globals(stream, book_stream, name, filepass.has_value());
    // Excel 2.x wrote its cells in records of their own; read as later BIFF
    // they would silently give an empty sheet.
    if (g.biff <= 2) fail_too_old(name);
    if (g.single_sheet) return read_sheet_cells(stream, 0, g, name, sink, limits);
    const auto offset = first_worksheet(stream, g, name);
    if (!offset) fail_no_worksheet(name);
    read_sheet_cells(stream, *offset, g, name, sink, limits);
}

}  // namespace xls

void read_xls(std::string_view bytes, const std::string& name, CellSink& sink, const ReadLimits& limits,
              PasswordSource* passwords) {
    if (!bytes.starts_with(cfb::kMagic)) {
        // a bare BIFF stream, as Excel 2.x to 4.0 saved single sheets
        return xls::read_workbook_stream(bytes, false, name, sink, limits, passwords);
    }
    const xls::WorkbookStream ws = xls::workbook_stream(bytes, name);
    // An encrypted .xlsx; the workbook reader takes those.
    if (ws.encrypted_package) crypto::fail_encrypted(name);
    xls::read_workbook_stream(ws.bytes, ws.named_book, name, sink, limits, passwords);
}

Rows read_xls(std::string_view bytes, const std::string& name, PasswordSource* passwords) {
    RowsCollector rows;
    read_xls(bytes, name, rows, {}, passwords);
    return rows.take();
}

}  // namespace formats

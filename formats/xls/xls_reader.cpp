#include "formats/xls/xls_reader.h"

#include "formats/xls/biff_records.h"
#include "formats/xls/cfb_stream.h"
#include "formats/xls/sheet_cells.h"
#include "formats/xls/workbook_globals.h"
#include "formats/xls/xls_errors.h"

namespace formats {

namespace {

constexpr std::string_view kCfbMagic{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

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
        if (bof.data.size() >= 4 && xls::le16(bof.data.data() + 2) != xls::kWorksheetSubstream) continue;
        return sheet.offset;
    }
    return std::nullopt;
}

}  // namespace

void read_xls(std::string_view bytes, const std::string& name, CellSink& sink, const ReadLimits& limits) {
    xls::WorkbookStream ws;
    std::string_view stream;
    bool book_stream = false;
    if (bytes.substr(0, kCfbMagic.size()) == kCfbMagic) {
        ws = xls::workbook_stream(bytes, name);
        stream = ws.bytes;
        book_stream = ws.named_book;
    } else {
        stream = bytes;  // a bare BIFF stream, as Excel 2.x to 4.0 saved single sheets
    }
    const xls::Globals g = xls::read_globals(stream, book_stream, name);
    // Excel 2.x wrote its cells in records of their own; read as later BIFF
    // they would silently give an empty sheet.
    if (g.biff <= 2) xls::fail_too_old(name);
    if (g.single_sheet) return xls::read_sheet_cells(stream, 0, g, name, sink, limits);
    const auto offset = first_worksheet(stream, g, name);
    if (!offset) xls::fail_no_worksheet(name);
    xls::read_sheet_cells(stream, *offset, g, name, sink, limits);
}

Rows read_xls(std::string_view bytes, const std::string& name) {
    RowsCollector rows;
    read_xls(bytes, name, rows, {});
    return rows.take();
}

}  // namespace formats

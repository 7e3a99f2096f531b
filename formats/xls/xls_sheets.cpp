/*
 * Lists the sheets of a workbook stream and reads the cells of a chosen one. The constructor does
 * the opening once: it decrypts the stream if needed, reads the globals, then fills sheets_,
 * offsets_ and damaged_ in step, so one index serves all three. A worksheet entry whose BOF cannot
 * be read is still listed; only read() fails for it.
 */
#include "formats/xls/xls_sheets.h"

#include "formats/xls/biff_records.h"
#include "formats/xls/decrypt_stream.h"
#include "formats/xls/sheet_cells.h"
#include "formats/xls/xls_errors.h"

namespace formats::xls {

namespace {

constexpr std::uint16_t kChartSubstream = 0x0020;
constexpr std::uint16_t kMacroSubstream = 0x0040;
constexpr std::uint16_t kDimensions = 0x0200;

// A dialog sheet of Excel 5 is a worksheet substream whose WSBOOL record has
// fDialog (bit 4) set; it holds the controls of a form, not a table. WSBOOL
// stands among the first records, before DIMENSIONS and any cell.
bool is_dialog(std::string_view stream, std::size_t offset) {
    RecordCursor cursor(stream, offset);
    Record r;
    cursor.next(r);  // the BOF
    while (cursor.next(r) == RecordCursor::Step::Ok) {
        if (r.type == rt::kWsBool) return !r.data.empty() && (static_cast<unsigned char>(r.data[0]) & 0x10) != 0;
        // Stopping here keeps a large sheet from being walked to its end; with no WSBOOL found, it
        // is not a dialog.
        if (r.type == rt::kEof || r.type == kDimensions || is_bof(r.type)) break;
    }
    return false;
}

SheetVisibility visibility_of(std::uint8_t state) {
    // 0 and every value other than 1 and 2 count as visible.
    if (state == 1) return SheetVisibility::Hidden;
    if (state == 2) return SheetVisibility::VeryHidden;
    return SheetVisibility::Visible;
}

}  // namespace

SheetBook::SheetBook(std::string_view stream, bool book_stream, const std::string& name, PasswordSource* passwords,
                     const std::string& single_name)
    : stream_(stream), name_(name) {
    const auto filepass = find_filepass(stream_);
    if (filepass) {
        // The view must move to the decrypted copy before the globals are read, since all later
        // reads go through stream_.
        plain_ = decrypt_stream(stream_, *filepass, name, passwords);
        stream_ = plain_;
    }
    g_ = read_globals(stream_, book_stream, name, filepass.has_value());
    if (g_.biff <= 2) fail_too_old(name);
    if (g_.single_sheet) {
        sheets_.push_back({single_name, SheetKind::Worksheet, SheetVisibility::Visible});
        offsets_.push_back(0);
        damaged_.push_back(false);
        first_ = 0;
        return;
    }
    for (const SheetEntry& entry : g_.sheets) {
        SheetInfo info{sheet_name(entry, g_), SheetKind::Other, visibility_of(entry.state)};
        bool damaged = false;
        if (entry.type == 1) info.kind = SheetKind::Macro;
        else if (entry.type == 2) info.kind = SheetKind::Chart;
        else if (entry.type == 0) {
            RecordCursor cursor(stream_, entry.offset);
            Record bof;
            // An offset before g_.end points into the globals, so it cannot be a sheet's. bof.type
            // is tested last because only a successful next() fills it.
            damaged = entry.offset < g_.end || cursor.next(bof) != RecordCursor::Step::Ok || !is_bof(bof.type);
            // The substream kind is the BOF's second 16-bit word. A damaged or shorter BOF counts
            // as a worksheet, so a damaged sheet can still become first_.
            const std::uint16_t substream =
                !damaged && bof.data.size() >= 4 ? le16(bof.data.data() + 2) : kWorksheetSubstream;
            if (substream == kWorksheetSubstream) {
                info.kind = !damaged && is_dialog(stream_, entry.offset) ? SheetKind::Dialog : SheetKind::Worksheet;
                // first_sheet() names what read_first_sheet() reads: the first
                // worksheet substream, dialog or not.
                if (!first_) first_ = sheets_.size();
            } else if (substream == kChartSubstream) {
                info.kind = SheetKind::Chart;
            } else if (substream == kMacroSubstream) {
                info.kind = SheetKind::Macro;
            }
        }
        sheets_.push_back(std::move(info));
        offsets_.push_back(entry.offset);
        damaged_.push_back(damaged);
    }
}

void SheetBook::read(std::size_t index, CellSink& sink, const ReadLimits& limits) const {
    // at() throws for an index out of range, which also covers the unchecked offsets_[index]
    // below.
    if (damaged_.at(index)) fail_corrupt(name_);
    read_sheet_cells(stream_, offsets_[index], g_, name_, sink, limits);
}

}  // namespace formats::xls

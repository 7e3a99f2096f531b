#include "formats/xls_writer/globals_stream.h"

#include <stdexcept>

#include "formats/xls_writer/styles.h"
#include "formats/xls_writer/xl_text.h"

namespace formats::xls_writer {

namespace {

constexpr const char* kDateFormats[kOwnDateFormats] = {"yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", "hh:mm:ss"};

// INTERFACEHDR (the code page of the user interface data, UTF-16), MMS (no
// added menu or toolbar items) and INTERFACEEND.
void write_interface(BiffStream& out) {
    write_u16_record(out, record::kInterfaceHdr, 1200);
    write_u16_record(out, record::kMms, 0);
    out.record(record::kInterfaceEnd, nullptr, 0);
}

// WRITEACCESS: who saved the file last, the name Excel shows when the file is
// open elsewhere, padded with spaces to a fixed 112 bytes.
void write_write_access(BiffStream& out) {
    constexpr std::size_t kSize = 112;
    RecordData r;
    put_string(r, "Tamsorel");
    while (r.size() < kSize) r.u8(' ');
    out.record(record::kWriteAccess, r);
}

// RRTABID: the sheets' ids in tab order, which revision logs refer to. There
// is one id per sheet, so thousands of sheets run on into CONTINUE records.
void write_tab_ids(BiffStream& out, std::size_t sheets) {
    RecordData r;
    for (std::size_t i = 1; i <= sheets; ++i) r.u16(static_cast<std::uint16_t>(i));
    write_continued(out, record::kRrTabId, r);
}

// No workbook or window protection and no password; no revision protection.
void write_protection(BiffStream& out) {
    for (const auto type : {record::kWinProtect, record::kProtect, record::kPassword, record::kProt4Rev,
                            record::kProt4RevPass})
        write_u16_record(out, type, 0);
}

// WINDOW1: position and size of the window in twips, scroll bars and sheet tabs
// shown (0x0038), first tab active and shown, one tab selected, tab bar at 60%.
void write_window1(BiffStream& out) {
    RecordData r;
    r.u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(600);
    out.record(record::kWindow1, r);
}

// FONT: 10 pt (200 twips), no attributes, automatic colour, normal weight (400),
// no super/subscript, no underline, family and character set left to the system.
void write_font(BiffStream& out) {
    RecordData r;
    r.u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u8(0).u8(0).u8(0).u8(0);
    put_short_string(r, "Arial");
    out.record(record::kFont, r);
}

// FORMAT: the number cells' XFs name, then the code.
void write_format(BiffStream& out, std::uint16_t index, std::string_view code) {
    RecordData r;
    r.u16(index);
    put_string(r, code);
    out.record(record::kFormat, r);
}

void write_formats(BiffStream& out, const NumberFormats& kept) {
    std::uint16_t id = kFirstCustomFormat;
    for (const char* f : kDateFormats) write_format(out, id++, f);
    for (const KeptFormat& k : kept.kept())
        if (!k.code.empty()) write_format(out, k.index, k.code);
}

// XF: font, number format, then the type word: locked (bit 0), style XF
// (bit 2) and the parent style in bits 4-15 (0xFFF for a style XF itself).
// Bottom-aligned (0x20), no rotation or indent; `used` marks which attribute
// groups a cell XF sets itself; no borders; solid automatic colours (0x20C0).
void write_xf(BiffStream& out, std::uint16_t font, std::uint16_t format, bool style, std::uint8_t used) {
    RecordData r;
    r.u16(font).u16(format).u16(style ? 0xFFF5 : 0x0001).u8(0x20).u8(0).u8(0).u8(used);
    r.u32(0).u32(0).u16(0x20C0);
    out.record(record::kXf, r);
}

void write_xfs(BiffStream& out, const NumberFormats& kept) {
    write_xf(out, 0, 0, true, 0);  // the Normal style
    for (int i = 1; i < 15; ++i) write_xf(out, i <= 2 ? 1 : i <= 4 ? 2 : 0, 0, true, 0xF4);
    write_xf(out, 0, 0, false, 0);  // default cell format
    // Those that set their number format (0x04) and nothing else.
    for (std::uint16_t i = 0; i < kOwnDateFormats; ++i) write_xf(out, 0, kFirstCustomFormat + i, false, 0x04);
    for (const KeptFormat& k : kept.kept()) write_xf(out, 0, k.index, false, 0x04);
}

// STYLE: XF 0 is the built-in (0x8000) style Normal (0), no outline level.
void write_style(BiffStream& out) {
    RecordData r;
    r.u16(0x8000).u8(0).u8(0xFF);
    out.record(record::kStyle, r);
}

// BOUNDSHEET: absolute offset of the sheet's BOF, visible, worksheet, name.
void write_boundsheet(BiffStream& out, const BoundSheetEntry& s) {
    if (s.bof_offset > 0xFFFFFFFFu) throw std::runtime_error("工作簿太大，超过 .xls 格式的 4 GB 上限");
    RecordData r;
    r.u32(static_cast<std::uint32_t>(s.bof_offset)).u8(0).u8(0);
    put_short_string(r, s.name);
    out.record(record::kBoundSheet, r);
}

}  // namespace

// The records and their order are those of a workbook saved by Excel 97: some
// readers take a missing record for a damaged file.
void write_globals(BiffStream& out, const std::vector<BoundSheetEntry>& sheets, const SharedStrings& strings,
                   const NumberFormats& formats, std::uint32_t text_cells) {
    write_bof(out, biff::kWorkbookGlobals);
    write_interface(out);
    write_write_access(out);
    write_u16_record(out, record::kCodePage, 1200);  // text is UTF-16
    write_u16_record(out, record::kDsf, 0);          // no Excel 5 copy of the workbook alongside
    write_tab_ids(out, sheets.size());
    write_u16_record(out, record::kFnGroupCount, 14);  // Excel's built-in function categories
    write_protection(out);
    write_window1(out);
    write_u16_record(out, record::kBackup, 0);         // no backup copy on save
    write_u16_record(out, record::kHideObj, 0);        // drawing objects shown
    write_u16_record(out, record::kDateMode, 0);       // serials count from 1900
    write_u16_record(out, record::kCalcPrecision, 1);  // calculate with full precision
    write_u16_record(out, record::kRefreshAll, 0);     // no external data to refresh on open
    write_u16_record(out, record::kBookBool, 0);       // save external link values, no mail envelope
    for (int i = 0; i < 4; ++i) write_font(out);  // index 4 is never used by BIFF
    // Number formats go before the XFs that name them.
    write_formats(out, formats);
    write_xfs(out, formats);
    write_style(out);
    write_u16_record(out, record::kUsesElfs, 0);  // formulas name cells by reference, not by label
    for (const auto& s : sheets) write_boundsheet(out, s);
    // COUNTRY: the user interface and the system settings of the saving Excel, both China (86).
    RecordData country;
    country.u16(86).u16(86);
    out.record(record::kCountry, country);
    write_sst(out, strings, text_cells);
    out.record(record::kEof, nullptr, 0);
}

}  // namespace formats::xls_writer

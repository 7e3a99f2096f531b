#include "formats/writer/globals_stream.h"

#include <stdexcept>

#include "formats/writer/xl_text.h"

namespace formats::xls_writer {

namespace {

constexpr std::uint16_t kFirstCustomFormat = 164;
constexpr const char* kDateFormats[] = {"yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss", "hh:mm:ss"};

void write_u16_record(BiffStream& out, std::uint16_t type, std::uint16_t value) {
    RecordData r;
    r.u16(value);
    out.record(type, r);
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

void write_formats(BiffStream& out) {
    std::uint16_t id = kFirstCustomFormat;
    for (const char* f : kDateFormats) {
        RecordData r;
        r.u16(id++);
        put_string(r, f);
        out.record(record::kFormat, r);
    }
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

void write_xfs(BiffStream& out) {
    write_xf(out, 0, 0, true, 0);  // the Normal style
    for (int i = 1; i < 15; ++i) write_xf(out, i <= 2 ? 1 : i <= 4 ? 2 : 0, 0, true, 0xF4);
    write_xf(out, 0, 0, false, 0);  // default cell format
    for (std::uint16_t i = 0; i < 3; ++i) write_xf(out, 0, kFirstCustomFormat + i, false, 0x04);  // number format set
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

void write_globals(BiffStream& out, const std::vector<BoundSheetEntry>& sheets, const SharedStrings& strings,
                   std::uint32_t text_cells) {
    write_bof(out, kBofGlobals);
    write_u16_record(out, record::kCodepage, 1200);  // text is UTF-16
    write_window1(out);
    write_u16_record(out, record::kDateMode, 0);  // serials count from 1900
    for (int i = 0; i < 4; ++i) write_font(out);  // index 4 is never used by BIFF
    write_formats(out);
    write_xfs(out);
    write_style(out);
    for (const auto& s : sheets) write_boundsheet(out, s);
    write_sst(out, strings, text_cells);
    out.record(record::kEof, nullptr, 0);
}

}  // namespace formats::xls_writer

#include "formats/xls/workbook_globals.h"

#include <unordered_map>

#include "formats/crypto/crypto_errors.h"
#include "formats/date_format.h"
#include "formats/xls/biff_records.h"
#include "formats/xls/biff_string.h"
#include "formats/xls/xls_errors.h"

namespace formats::xls {

namespace {

// BOF: version (2 bytes: 0x0600 BIFF8, 0x0500 BIFF5/7), substream type (2 bytes).
int biff_version(const Record& bof, bool book_stream) {
    if (bof.type == rt::kBof4) return 4;
    if (bof.type == rt::kBof3) return 3;
    if (bof.type == rt::kBof2) return 2;
    const std::uint16_t vers = bof.data.size() >= 2 ? le16(bof.data.data()) : 0;
    if (vers == 0x0600) return 8;
    if (vers == 0x0500) return 5;
    return book_stream ? 5 : 8;  // some writers leave the version at 0
}

// CODEPAGE values that are no Windows code page number.
int windows_codepage(std::uint16_t cp) {
    switch (cp) {
        case 0x8000: return 10000;  // Apple Roman
        case 0x8001: return 1252;   // "ANSI" of old Excel
        case 1200: return 1252;     // UTF-16 is only ever declared by BIFF8, whose 8-bit strings are Latin-1
        default: return cp;
    }
}

// BOUNDSHEET: stream offset of the sheet's BOF (4 bytes), visibility (1), sheet type (1), name.
void add_sheet(const Record& r, Globals& g) {
    if (r.data.size() < 6) return;
    g.sheets.push_back({le32(r.data.data()), static_cast<std::uint8_t>(r.data[5]),
                        static_cast<std::uint8_t>(r.data[4] & 0x03), r.data.substr(6)});
}

// FORMAT: BIFF8 id (2) + Unicode string; BIFF5 id (2) + 1-byte-counted bytes;
// BIFF4 two unused bytes + 1-byte-counted bytes, the id being the record's place.
void add_format(const Record& r, Globals& g, std::unordered_map<int, std::string>& formats, int& next_old_id) {
    if (r.data.size() < 3) return;
    const std::string_view body = r.data.substr(2);
    ContinuedData d(&body, 1);
    std::string code;
    if (g.biff >= 8)
        read_unicode_string(d, false, code);
    else
        read_byte_string(d, true, g.codepage, code);
    const int id = g.biff >= 5 ? le16(r.data.data()) : next_old_id++;
    formats[id] = std::move(code);
}

// XF: BIFF5/8 font (2 bytes) then format id (2); BIFF3/4 font (1) then format id (1).
void add_xf(const Record& r, std::vector<int>& xf_formats) {
    if (r.type == rt::kXf) {
        if (r.data.size() >= 4) xf_formats.push_back(le16(r.data.data() + 2));
    } else if (r.data.size() >= 2) {
        xf_formats.push_back(static_cast<unsigned char>(r.data[1]));
    }
}

std::vector<std::string_view> sst_segments(const Record& sst, RecordCursor& cursor) {
    std::vector<std::string_view> segs{sst.data};
    Record r;
    while (cursor.peek_type() == rt::kContinue && cursor.next(r) == RecordCursor::Step::Ok) segs.push_back(r.data);
    return segs;
}

}  // namespace

std::string sheet_name(const SheetEntry& sheet, const Globals& g) {
    // A name cut short still tells the sheet apart better than none.
    ContinuedData d(&sheet.name_data, 1);
    std::string name;
    if (g.biff >= 8) read_unicode_string(d, true, name);
    else read_byte_string(d, true, g.codepage, name);
    return name;
}

Globals read_globals(std::string_view stream, bool book_stream, const std::string& name, bool decrypted) {
    Globals g;
    RecordCursor cursor(stream, 0);
    Record r;
    if (cursor.next(r) != RecordCursor::Step::Ok || !is_bof(r.type)) fail_corrupt(name);
    g.biff = biff_version(r, book_stream);
    g.single_sheet = r.data.size() >= 4 && le16(r.data.data() + 2) == kWorksheetSubstream;

    std::unordered_map<int, std::string> formats;
    std::vector<int> xf_formats;
    int next_old_id = 0;
    for (;;) {
        const auto step = cursor.next(r);
        if (step == RecordCursor::Step::Overrun) fail_corrupt(name);
        if (step == RecordCursor::Step::End || r.type == rt::kEof) break;
        switch (r.type) {
            case rt::kFilePass:
                if (!decrypted) crypto::fail_encrypted(name);
                break;
            case rt::kCodePage:
                if (r.data.size() >= 2) g.codepage = windows_codepage(le16(r.data.data()));
                break;
            case rt::kDateMode:
                if (r.data.size() >= 2) g.date1904 = le16(r.data.data()) == 1;
                break;
            case rt::kBoundSheet: add_sheet(r, g); break;
            case rt::kFormat: add_format(r, g, formats, next_old_id); break;
            case rt::kXf: case rt::kXf3: case rt::kXf4: add_xf(r, xf_formats); break;
            case rt::kSst: g.sst = read_sst(sst_segments(r, cursor)); break;
            default: break;
        }
    }
    g.end = cursor.position();

    g.xf_date.reserve(xf_formats.size());
    for (int id : xf_formats) {
        const auto f = formats.find(id);
        g.xf_date.push_back(date_style_of_format(id, f == formats.end() ? std::string_view{} : f->second));
    }
    g.xf_format = std::move(xf_formats);
    g.format_codes = std::move(formats);
    return g;
}

}  // namespace formats::xls

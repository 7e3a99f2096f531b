/*
 * Builds BIFF bytes from the bottom up: little-endian integers, then records with a type and
 * length header, then cell and style records made from those. Book::stream joins such records into
 * globals and sheet substreams and works out where each sheet starts. xls_file wraps the result in
 * a Compound File. Record contents are not checked, so tests can pass in malformed ones.
 */
#include "biff_builder.h"

#include <cstring>
#include <stdexcept>

#include "formats/cfb/writer.h"

namespace biff {

std::string u8(unsigned v) { return std::string(1, static_cast<char>(v & 0xFF)); }
// Higher bits are dropped by the mask in u8: u16(0x12345) gives 45 23.
std::string u16(unsigned v) { return u8(v) + u8(v >> 8); }
std::string u32(std::uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }
std::string f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return u32(static_cast<std::uint32_t>(bits)) + u32(static_cast<std::uint32_t>(bits >> 32));
}

// The length field has 2 bytes, so data must stay below 65536 bytes. Long data is not split;
// callers add CONTINUE records themselves.
std::string record(unsigned type, const std::string& data) { return u16(type) + u16(data.size()) + data; }

namespace {
std::string head(unsigned row, unsigned col, unsigned xf) { return u16(row) + u16(col) + u16(xf); }
std::string bof(int biff, unsigned substream) {
    // The data is 16 bytes for BIFF8 and 8 for BIFF5, zero after the version and substream type.
    return record(0x0809, u16(biff >= 8 ? 0x0600 : 0x0500) + u16(substream) + std::string(biff >= 8 ? 12 : 4, '\0'));
}
std::string eof() { return record(0x000A, ""); }
unsigned substream_of(std::uint8_t sheet_type) {
    switch (sheet_type) {
        case 2: return 0x0020;
        case 6: return 0x0006;
        case 1: return 0x0040;
        default: return 0x0010;
    }
}
}  // namespace

std::string number(unsigned row, unsigned col, double v, unsigned xf) {
    return record(0x0203, head(row, col, xf) + f64(v));
}
std::string rk(unsigned row, unsigned col, std::uint32_t v, unsigned xf) {
    return record(0x027E, head(row, col, xf) + u32(v));
}
std::string label_sst(unsigned row, unsigned col, std::uint32_t index, unsigned xf) {
    return record(0x00FD, head(row, col, xf) + u32(index));
}
// Option byte 0 means one byte per character, so the byte size is also the character count.
std::string ustr8(const std::string& latin1) { return u16(latin1.size()) + u8(0) + latin1; }
std::string label8(unsigned row, unsigned col, const std::string& latin1, unsigned xf) {
    return record(0x0204, head(row, col, xf) + ustr8(latin1));
}
std::string label5(unsigned row, unsigned col, const std::string& bytes, unsigned xf) {
    return record(0x0204, head(row, col, xf) + u16(bytes.size()) + bytes);
}
std::string blank(unsigned row, unsigned col, unsigned xf) { return record(0x0201, head(row, col, xf)); }
std::string formula(unsigned row, unsigned col, const std::string& result8, unsigned xf) {
    // After the result: flags (2), cache id (4), formula length (2) and a one-token formula (ptgInt 0).
    return record(0x0006, head(row, col, xf) + result8 + u16(0) + u32(0) + u16(3) + u8(0x1E) + u16(0));
}
std::string formula_number(unsigned row, unsigned col, double v, unsigned xf) {
    return formula(row, col, f64(v), xf);
}
std::string formula_special(unsigned row, unsigned col, unsigned kind, unsigned value) {
    // The closing 0xFFFF marks a non-number; read as a double, these bytes would be a NaN, so no
    // ordinary number collides. Kind 2 with value 7 gives 02 00 07 00 00 00 FF FF.
    return formula(row, col, u8(kind) + u8(0) + u8(value) + u8(0) + u16(0) + u16(0xFFFF));
}

std::string xf(unsigned format_id) { return record(0x00E0, u16(0) + u16(format_id) + std::string(16, '\0')); }
std::string format8(unsigned id, const std::string& code) { return record(0x041E, u16(id) + ustr8(code)); }

std::string Book::stream() const {
    std::string globals_part = bof(biff, 0x0005);
    for (const auto& r : this->globals) globals_part += r;
    std::vector<std::string> sheet_parts;
    for (const auto& s : sheets) {
        std::string part = bof(biff, substream_of(s.type));
        for (const auto& r : s.records) part += r;
        // Sheets are built first because each BOUNDSHEET offset depends on the sizes of the sheets
        // before it.
        sheet_parts.push_back(part + eof());
    }
    // BOUNDSHEET: BOF offset (4), visibility (1), type (1), name (1-byte count, [option byte], chars).
    const auto boundsheet = [&](std::uint32_t offset, std::size_t i) {
        const std::string name = "S" + std::to_string(i);
        return record(0x0085, u32(offset) + u8(0) + u8(sheets[i].type) + u8(name.size()) +
                                  (biff >= 8 ? u8(0) : std::string()) + name);
    };
    std::size_t offset = globals_part.size() + eof().size();
    // The offset field is always 4 bytes, so a dummy 0 measures the true size. Two empty BIFF8
    // worksheets without extra globals: 20 (BOF) + 4 (EOF) + 2 * 14 puts the first sheet at 52,
    // and its 24 bytes put the second at 76.
    for (std::size_t i = 0; i < sheets.size(); ++i) offset += boundsheet(0, i).size();
    std::string out = globals_part;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        out += boundsheet(static_cast<std::uint32_t>(offset), i);
        offset += sheet_parts[i].size();
    }
    // Already counted in the starting offset; anything else added before the sheets must be
    // counted there too.
    out += eof();
    for (const auto& p : sheet_parts) out += p;
    return out;
}

std::string compound_file(const std::vector<std::pair<std::string, std::string>>& streams) {
    return formats::cfb::write_to_string(streams);
}

std::string xls_file(const Book& book) {
    return compound_file({{book.biff >= 8 ? "Workbook" : "Book", book.stream()}});
}

}  // namespace biff

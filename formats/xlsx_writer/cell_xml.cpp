/*
 * Builds the XML of single worksheet cells by appending to a string the caller owns, so a row
 * grows by successive calls with no state kept between them. Each cell writer starts the element
 * through open_cell, which writes the A1-style reference, then adds its own type, value and
 * closing tags. Cell text and attribute values both pass through escape, which turns arbitrary
 * bytes into valid UTF-8 that XML can carry and writes characters XML would refuse or alter as
 * _xHHHH_ codes.
 */
#include "formats/xlsx_writer/cell_xml.h"

#include <charconv>
#include <cmath>

namespace formats::xlsx_writer {

namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Writes exactly four hex digits, highest first, so a carriage return (0x0D) becomes _x000D_. Only
// the low 16 bits of the code are kept.
void append_code_escape(std::string& out, unsigned code) {
    static const char digits[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(code >> shift) & 0xF]);
    out.push_back('_');
}

// The length of the valid UTF-8 sequence at s[i], 0 for an invalid one.
std::size_t sequence_length(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Reads past the end give 0, which is no continuation byte, so a sequence cut off by the end
    // of the text counts as invalid.
    const auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
    const auto cont = [&](std::size_t k) { return (at(k) & 0xC0) == 0x80; };
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        const unsigned b1 = at(1);
        if (b == 0xE0 && b1 < 0xA0) return 0;
        if (b == 0xED && b1 >= 0xA0) return 0;  // surrogates
        return cont(1) && cont(2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        const unsigned b1 = at(1);
        if (b == 0xF0 && b1 < 0x90) return 0;
        // F4 90 and up would encode values above U+10FFFF.
        if (b == 0xF4 && b1 >= 0x90) return 0;
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

void escape(std::string& out, std::string_view s, bool attribute) {
    std::size_t run = 0;  // start of the bytes copied as they are
    // Must run before a replacement is appended, or the output order breaks; the caller then moves
    // run past the replaced bytes.
    const auto flush = [&](std::size_t i) { out.append(s.data() + run, i - run); };
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0x80) {
            const std::size_t n = sequence_length(s, i);
            if (n == 0) {
                flush(i);
                out += "\xEF\xBF\xBD";
                // Only one byte is skipped, so decoding resumes at the very next one: a stray E2
                // 82 gives two replacement characters.
                run = ++i;
                continue;
            }
            // U+FFFE and U+FFFF are no XML characters.
            if (n == 3 && b == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                static_cast<unsigned char>(s[i + 2]) >= 0xBE) {
                flush(i);
                // Rebuilds the code from the last byte: BE & 3F is 3E, plus C0 is FE, giving FFFE.
                append_code_escape(out, 0xFF00 | (0xC0 + (static_cast<unsigned char>(s[i + 2]) & 0x3F)));
                run = i += 3;
                continue;
            }
            i += n;
            continue;
        }
        const char* entity = nullptr;
        switch (b) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"': entity = attribute ? "&quot;" : nullptr; break;
            default: break;
        }
        if (entity) {
            flush(i);
            out += entity;
            run = ++i;
            continue;
        }
        // Parsers turn a raw carriage return into a line feed, and tabs and line feeds in
        // attributes into spaces, so these are written as codes.
        const bool control = b < 0x20 && (attribute || (b != '\t' && b != '\n'));
        // Literal text shaped like a code would be decoded on reading. Escaping just its first
        // underscore prevents that: _x0041_ becomes _x005F_x0041_.
        const bool looks_escaped = b == '_' && i + 6 < s.size() && s[i + 1] == 'x' && is_hex(s[i + 2]) &&
                                   is_hex(s[i + 3]) && is_hex(s[i + 4]) && is_hex(s[i + 5]) && s[i + 6] == '_';
        if (control || looks_escaped) {
            flush(i);
            append_code_escape(out, b);
            run = ++i;
            continue;
        }
        ++i;
    }
    flush(s.size());
}

// Leaves the start tag unclosed so that the caller can add attributes before its '>'.
void open_cell(std::string& out, std::uint32_t row, std::uint32_t col) {
    out += "<c r=\"";
    append_reference(out, row, col);
    out.push_back('"');
}

}  // namespace

// Takes zero-based indices. Letters are base 26 without a zero digit, hence the c - 1, and come
// out last first: col 27 gives c = 28, then B, then A, reversed to AB.
void append_reference(std::string& out, std::uint32_t row, std::uint32_t col) {
    char letters[4];
    int n = 0;
    std::uint32_t c = col + 1;
    while (c > 0) {
        letters[n++] = static_cast<char>('A' + (c - 1) % 26);
        c = (c - 1) / 26;
    }
    while (n > 0) out.push_back(letters[--n]);
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, row + 1).ptr);
}

void append_number(std::string& out, std::uint32_t row, std::uint32_t col, double v, std::uint32_t style) {
    // A number must be finite in the file; like the .xls writer, keep what
    // cannot be one as #NUM!.
    if (!std::isfinite(v)) return append_error(out, row, col, ErrorCode::Num);
    open_cell(out, row, col);
    char buf[32];
    if (style != 0) {
        out += " s=\"";
        out.append(buf, std::to_chars(buf, buf + sizeof buf, style).ptr);
        out.push_back('"');
    }
    out += "><v>";
    // The shortest text that reads back as the same double.
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    out += "</v></c>";
}

void append_text(std::string& out, std::uint32_t row, std::uint32_t col, std::string_view utf8) {
    open_cell(out, row, col);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Without it, readers drop blanks at either end of the text.
    if (!utf8.empty() && (blank(utf8.front()) || blank(utf8.back())))
        out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    else out += " t=\"inlineStr\"><is><t>";
    append_escaped(out, utf8);
    out += "</t></is></c>";
}

void append_bool(std::string& out, std::uint32_t row, std::uint32_t col, bool v) {
    open_cell(out, row, col);
    out += v ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
}

void append_error(std::string& out, std::uint32_t row, std::uint32_t col, ErrorCode code) {
    open_cell(out, row, col);
    out += " t=\"e\"><v>";
    out += error_text(code);
    out += "</v></c>";
}

void append_escaped(std::string& out, std::string_view utf8) { escape(out, utf8, false); }
void append_attribute(std::string& out, std::string_view utf8) { escape(out, utf8, true); }


}  // namespace formats::xlsx_writer

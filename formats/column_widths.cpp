#include "formats/column_widths.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <type_traits>

#include "formats/number_format.h"

namespace formats {

namespace {

// East Asian wide and full-width characters: Hangul Jamo, the CJK blocks
// from the radicals to Yi (kana, punctuation, ideographs among them), Hangul
// syllables, compatibility ideographs and forms, full-width forms, the
// common emoji, and the ideographs beyond the BMP.
constexpr bool is_wide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF && cp != 0x303F) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
           (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
           (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// The code point at `i`, moving `i` past it; a byte that starts no valid
// sequence is taken alone, as one narrow character. Lenient on purpose,
// unlike formats::decode_utf8: a width only needs an estimate, and this is the
// cheaper walk in the writer's loop over every cell.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead < 0x80 || extra == 0 || i + extra > s.size()) return lead < 0x80 ? lead : U'?';
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return U'?';
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra;
    return cp;
}

unsigned char_width(char32_t cp) {
    if (cp < 0x20) return 0;  // line ends and other controls take no room
    return is_wide(cp) ? 2 : 1;
}

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

unsigned integer_digits(double x) {
    if (x < 1) return 0;
    // Counted against exact powers of ten: log10 would be most of measuring a column of amounts.
    unsigned n = 1;
    while (n < std::size(kPowersOfTen) && x >= kPowersOfTen[n]) ++n;
    if (n < std::size(kPowersOfTen)) return n;
    return static_cast<unsigned>(std::floor(std::log10(x))) + 1;
}

// How many times `c` repeats from `i` on, either case.
std::size_t run_of(std::string_view s, std::size_t i, char c) {
    std::size_t n = 0;
    while (i + n < s.size() && (s[i + n] | 0x20) == c) ++n;
    return n;
}

}  // namespace

unsigned shown_width(std::string_view utf8) {
    unsigned widest = 0, line = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = next_code_point(utf8, i);
        if (cp == U'\n') {
            widest = std::max(widest, line);
            line = 0;
        } else {
            line += char_width(cp);
        }
    }
    return std::max(widest, line);
}

unsigned general_width(double v) {
    if (!std::isfinite(v)) return 6;  // written as #NUM!
    const double a = std::fabs(v);
    const unsigned sign = v < 0;
    if (a < 1e11 && a == std::floor(a)) return std::min(11u, std::max(1u, integer_digits(a)) + sign);
    // Amounts with a few decimals, most numbers in a sheet: the fewest
    // decimals that read back as the number are what to_chars writes, found
    // by rounding at a fraction of its cost (from 0.001 on, its fixed form is
    // never longer than its scientific one). Past 11 characters, General
    // rounds, so 11 it is.
    if (a >= 1e-3 && a < 1e11) {
        const unsigned whole = std::max(1u, integer_digits(a));
        for (unsigned d = 1; whole + 1 + d + sign <= 11; ++d)
            if (std::round(a * kPowersOfTen[d]) / kPowersOfTen[d] == a) return whole + 1 + d + sign;
        return 11;
    }
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::min<unsigned>(static_cast<unsigned>(end - buf), 11);
}

namespace {

// How wide a character shows, in tenths of a digit: the widest it is in the
// fonts a kept number meets, Excel's Arial 10 and Calibri 11 at the pixel
// widths Excel draws them, and the Liberation, Nimbus and DejaVu fonts that
// LibreOffice puts in their place. A percent sign is nearly two digits wide,
// a point or a comma little more than half of one.
constexpr unsigned char_tenths(char32_t cp) {
    if (cp < 0x20) return 0;
    if (is_wide(cp)) return 20;
    if (cp >= '0' && cp <= '9') return 10;
    if (cp >= 'A' && cp <= 'Z') return cp == 'I' ? 6 : cp == 'M' ? 16 : cp == 'W' ? 18 : 14;
    if (cp >= 'a' && cp <= 'z') {
        if (cp == 'i' || cp == 'j' || cp == 'l') return 6;
        if (cp == 'f' || cp == 'r' || cp == 't') return 7;
        return cp == 'm' ? 16 : cp == 'w' ? 14 : 11;
    }
    if (cp >= 0x80) return 12;  // currency signs among them
    const auto among = [c = static_cast<char>(cp)](std::string_view set) { return set.find(c) != set.npos; };
    if (among(".,:;'!| ")) return 6;
    if (among("-()[]")) return 7;
    if (among("*/\\")) return 9;
    if (among("%@")) return 18;
    if (among("+=<>~^&#")) return 14;
    return 11;
}

unsigned text_tenths(std::string_view utf8) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < utf8.size();) sum += char_tenths(next_code_point(utf8, i));
    return sum;
}

}  // namespace

// What one section of a format code shows besides the number's own digits,
// taken apart once: a column of thousands of cells shares a handful of codes.
FormatMeasure::Section FormatMeasure::section_of(std::string_view s) {
    Section out;
    if (is_general_code(s)) {
        out.general = true;
        return out;
    }
    const auto placeholder = [](char c) { return c == '0' || c == '#' || c == '?'; };
    bool in_decimals = false;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        const char lower = static_cast<char>(c | 0x20);
        if (c == '"') {
            const std::size_t close = s.find('"', i + 1);
            const std::size_t end = close == std::string_view::npos ? s.size() : close;
            out.tenths += text_tenths(s.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == '\\') {
            ++i;
            if (i < s.size()) out.tenths += char_tenths(next_code_point(s, i));
        } else if (c == '_') {
            ++i;  // room as wide as the next character, which is not shown
            if (i < s.size()) out.tenths += char_tenths(next_code_point(s, i));
        } else if (c == '*') {
            i += 2;  // repeated to fill the cell, however wide it is
        } else if (c == '[') {
            const std::size_t close = s.find(']', i);
            const std::size_t end = close == std::string_view::npos ? s.size() : close;
            const std::string_view inside = s.substr(i + 1, end - i - 1);
            if (!inside.empty() && inside[0] == '$') {
                out.tenths += text_tenths(inside.substr(
                    1, inside.find('-') == std::string_view::npos ? inside.size() - 1 : inside.find('-') - 1));
            } else if (!inside.empty() && (run_of(inside, 0, 'h') || run_of(inside, 0, 'm') || run_of(inside, 0, 's'))) {
                out.tenths += 10 * std::max<unsigned>(2, static_cast<unsigned>(inside.size()));  // elapsed time
            }
            i = end + 1;
        } else if (placeholder(c)) {
            out.digits = true;
            if (in_decimals) ++out.decimals;
            else if (c != '#') ++out.int_placeholders;
            ++i;
        } else if (c == '.' && i + 1 < s.size() && placeholder(s[i + 1])) {
            in_decimals = true;
            out.tenths += char_tenths('.');
            ++i;
        } else if (c == ',' && out.digits && !in_decimals && i + 1 < s.size() && placeholder(s[i + 1])) {
            out.grouping = true;
            ++i;
        } else if (c == ',' && out.digits) {
            ++i;  // scaling by a thousand, not shown
        } else if (c == '%') {
            out.percent = true;
            out.tenths += char_tenths('%');
            ++i;
        } else if (lower == 'e' && out.digits && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
            out.scientific = true;
            out.tenths += char_tenths('E') + char_tenths('+') + 2 * 10;  // E+00
            i += 2;
            while (i < s.size() && placeholder(s[i])) ++i;
        } else if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's') {
            const std::size_t n = run_of(s, i, lower);
            // Four-digit years; month and day names at their longest
            // ("September", "Wednesday", or two CJK characters and a digit).
            if (lower == 'y') out.tenths += n >= 3 ? 40 : 20;
            else if (lower == 'm' || lower == 'd') out.tenths += n >= 4 ? 110 : n == 3 ? 45 : 20;
            else out.tenths += 20;
            i += n;
        } else if (s.substr(i, 5) == "AM/PM" || s.substr(i, 5) == "am/pm") {
            out.tenths += 40;  // 上午 / 下午
            i += 5;
        } else {
            out.tenths += char_tenths(next_code_point(s, i));
        }
    }
    return out;
}

FormatMeasure::FormatMeasure(std::string_view code) {
    std::string_view sections[3];
    std::size_t count = 0, start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < code.size() && count < 3; ++i) {
        const char c = code[i];
        if (c == '"') quoted = !quoted;
        else if (!quoted && c == '\\') ++i;
        else if (!quoted && c == ';') {
            sections[count++] = code.substr(start, i - start);
            start = i + 1;
        }
    }
    if (count < 3) sections[count++] = code.substr(start);
    positive_ = section_of(sections[0]);
    negative_ = count >= 2 ? section_of(sections[1]) : positive_;
    zero_ = count >= 3 ? section_of(sections[2]) : positive_;
    // A negative number shown by a section of its own loses its minus sign;
    // a date or text section shows none.
    if (count < 2 && negative_.digits) negative_.tenths += char_tenths('-');
    // Half a digit to spare for the fonts' rounding, and the rest of a digit
    // that width() rounds up to; nothing for a section that shows nothing (";;;").
    for (Section* s : {&positive_, &negative_, &zero_})
        if (s->tenths > 0 || s->digits) s->tenths += 5 + 9;
}

unsigned FormatMeasure::width(double v) const {
    const Section& s = v > 0 ? positive_ : v < 0 ? negative_ : zero_;
    if (s.general) return general_width(v);
    unsigned tenths = s.tenths;
    if (s.scientific) {
        tenths += 10 * (std::max(1u, s.int_placeholders) + s.decimals);
    } else if (s.digits) {
        double x = std::fabs(v) * (s.percent ? 100 : 1);
        // Rounded to the shown decimals, which may carry into one more digit.
        if (s.decimals < std::size(kPowersOfTen)) {
            const double scale = kPowersOfTen[s.decimals];
            x = std::round(x * scale) / scale;
        } else {
            x = std::round(x * std::pow(10.0, s.decimals)) / std::pow(10.0, s.decimals);
        }
        const unsigned shown = std::max(s.int_placeholders, integer_digits(x));
        constexpr unsigned kComma = char_tenths(',');
        tenths += 10 * (shown + s.decimals) + (s.grouping && shown > 0 ? (shown - 1) / 3 * kComma : 0);
    }
    return tenths / 10;
}

unsigned formatted_width(double v, std::string_view code) { return FormatMeasure(code).width(v); }

void ColumnWidths::grow(std::uint32_t col, unsigned width) {
    if (col >= widest_.size()) widest_.resize(col + 1, 0);
    widest_[col] = static_cast<std::uint8_t>(std::min(width, kMaxWidth));
}

void ColumnWidths::value(std::uint32_t col, const Cell& v, const FormatMeasure* format) {
    if (width(col) == kMaxWidth) return;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>) {
                text(col, x);
            } else if constexpr (std::is_same_v<T, double>) {
                if (format) widen(col, format->width(x));
                else if (width(col) < 11) widen(col, general_width(x));
            } else if constexpr (std::is_same_v<T, bool>) {
                widen(col, x ? 4 : 5);
            } else if constexpr (std::is_same_v<T, CellError>) {
                widen(col, static_cast<unsigned>(error_text(x.code).size()));
            } else if constexpr (std::is_same_v<T, DateTime>) {
                // The writers' own patterns: yyyy-mm-dd, yyyy-mm-dd hh:mm:ss, hh:mm:ss.
                if (format) widen(col, format->width(x.serial));
                else widen(col, x.kind == DateKind::Date ? 10 : x.kind == DateKind::DateTime ? 19 : 8);
            }
        },
        v);
}

void ColumnWidths::apply(SheetWriter& sheet) const {
    for (std::uint32_t col = 0; col < widest_.size(); ++col)
        if (widest_[col] > 0) sheet.set_column_width(col, widest_[col]);
}

}  // namespace formats

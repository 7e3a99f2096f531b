/*
 * Turns the text of SpreadsheetML values into plain UTF-8 strings and date serials. A TextRun
 * gathers one element's text over several scanner tokens, so start must come before the first add
 * and finish after the last. Escape decoding is a separate pass over a complete string, since an
 * escape may only be recognised when all seven characters are there. The date side reads fixed
 * digit positions with small helpers that report failure instead of throwing, and any leftover
 * character makes the whole value fail.
 */
#include "formats/xlsx/ooxml_text.h"

#include <cstdint>
#include <cstring>

#include "formats/number_text.h"
#include "formats/text_decode.h"
#include "formats/xlsx/xml_scanner.h"

namespace formats::xlsx {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of an _xHHHH_ escape starting at `at`, or -1.
long escape_at(const std::string& s, std::size_t at) {
    // The length test comes first and keeps the indexes below within the string. Only a lower-case
    // x counts, while the hex digits may be in either case: _x000D_ gives 13.
    if (at + 7 > s.size() || s[at] != '_' || s[at + 1] != 'x' || s[at + 6] != '_') return -1;
    long unit = 0;
    for (std::size_t k = at + 2; k < at + 6; ++k) {
        const int h = hex_value(s[k]);
        if (h < 0) return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

// Reads exactly `count` digits, with no sign or space. `out` may hold a partial value when this
// returns false.
bool parse_digits(std::string_view s, std::size_t at, std::size_t count, int& out) {
    if (at + count > s.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t days_from_civil(int y, int m, int d) {
    // January and February count as months of the year before, so a leap day falls at the end of
    // the counted year. 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306 and doe 135080:
    // 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Division truncates toward zero, so a negative year is shifted first: January of year 0 gives
    // y = -1, which must land in era -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// hh:mm[:ss[.fff]] at `at`; the fraction of a day, or nullopt.
std::optional<double> parse_time(std::string_view s, std::size_t& at) {
    int h, m, sec = 0;
    // `at` moves only past what has been read, so the caller can look for a zone right behind the
    // time.
    if (!parse_digits(s, at, 2, h) || at + 2 >= s.size() || s[at + 2] != ':' || !parse_digits(s, at + 3, 2, m))
        return std::nullopt;
    at += 5;
    double frac = 0;
    if (at < s.size() && s[at] == ':') {
        if (!parse_digits(s, at + 1, 2, sec)) return std::nullopt;
        at += 3;
        if (at < s.size() && (s[at] == '.' || s[at] == ',')) {
            double scale = 0.1;
            for (++at; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, scale /= 10) frac += (s[at] - '0') * scale;
        }
    }
    // Hour 24 and second 60 are let through: 24:00 gives 1.0, which after a date carries into the
    // next day. 12:00 gives 43200 / 86400 = 0.5.
    if (h > 24 || m > 59 || sec > 60) return std::nullopt;
    return (h * 3600 + m * 60 + sec + frac) / 86400.0;
}

// Accepts the end of the text, Z, +hh or +hh:mm, and nothing after them. The digits are checked
// for form and then dropped.
bool zone_or_end(std::string_view s, std::size_t at) {
    if (at == s.size()) return true;
    if (s[at] == 'Z' || s[at] == 'z') return at + 1 == s.size();
    if (s[at] != '+' && s[at] != '-') return false;
    int h, m;
    return (parse_digits(s, at + 1, 2, h) && at + 3 == s.size()) ||
           (parse_digits(s, at + 1, 2, h) && at + 6 == s.size() && s[at + 3] == ':' && parse_digits(s, at + 4, 2, m));
}

}  // namespace

void decode_ooxml_escapes(std::string& text, bool known_valid_utf8) {
    if (!known_valid_utf8 && !is_valid_utf8(text)) text = utf8_lossy(text);
    // Most text holds no underscore at all; memchr tells that fastest.
    if (!std::memchr(text.data(), '_', text.size()) || text.find("_x") == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const long unit = escape_at(text, i);
        if (unit < 0) {
            out += text[i++];
            continue;
        }
        // Skipping the whole escape keeps its result from being read again: _x005F_x000D_ gives an
        // underscore and then the plain text x000D_, so the literal _x000D_ survives.
        i += 7;
        char32_t cp = static_cast<char32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long low = escape_at(text, i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // _xD83D__xDE00_ gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
                i += 7;
            } else {
                // Only the high half is used up here; whatever follows is decoded on its own in
                // the next round.
                cp = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            cp = 0xFFFD;
        }
        formats::append_utf8(out, cp);
    }
    text.swap(out);
}

void TextRun::start(bool preserve) {
    text_.clear();
    keep_ = 0;
    preserve_ = preserve;
}

// Whitespace is judged on the raw text, before character references are decoded; that is how a
// written &#xA; escapes the trimming.
void TextRun::add(const XmlScanner& scanner) {
    const auto append = [&](std::string_view raw) {
        if (scanner.text_is_cdata()) append_cdata_text(raw, text_);
        else append_xml_text(raw, text_);
    };
    std::string_view raw = scanner.raw_text();
    if (preserve_) return append(raw);
    if (keep_ == 0) {  // nothing but whitespace so far: it all leads
        // Drops whitespace that an earlier token of nothing but blanks left behind.
        text_.clear();
        while (!raw.empty() && is_xml_space(raw.front())) raw.remove_prefix(1);
    }
    std::size_t core = raw.size();
    while (core > 0 && is_xml_space(raw[core - 1])) --core;
    if (core > 0) {
        append(raw.substr(0, core));
        keep_ = text_.size();
    }
    // Trailing blanks are kept for now, since a later token may turn them into inner ones. "  a "
    // and then " b " leave "a  b " with keep_ at 4, and finish cuts the last blank.
    append(raw.substr(core));
}

std::string& TextRun::finish() {
    if (!preserve_) text_.resize(keep_);
    return text_;
}

std::optional<DateTime> iso8601_to_serial(std::string_view s) {
    s = trim_xml_space(s);
    std::size_t at = 0;
    // A date has a digit in the third place, so a colon there tells a time apart.
    if (s.size() >= 5 && s[2] == ':') {  // a time of day alone
        const auto t = parse_time(s, at);
        if (!t || !zone_or_end(s, at)) return std::nullopt;
        return DateTime{*t, DateKind::Time};
    }
    int y, mo, d;
    if (!parse_digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !parse_digits(s, 5, 2, mo) || s[7] != '-' ||
        !parse_digits(s, 8, 2, d) || mo < 1 || mo > 12 || d < 1 || d > 31)
        return std::nullopt;
    // Excel counts from 1899-12-31 = 0 and keeps the phantom 1900-02-29 as 60,
    // so days from 1900-03-01 on are one more than a plain count from 1899-12-31.
    const std::int64_t days = days_from_civil(y, mo, d) - days_from_civil(1899, 12, 31);
    // 1900-02-28 is day 59 and stays 59; 1900-03-01 is day 60 and becomes 61.
    double serial = static_cast<double>(days >= 60 ? days + 1 : days);
    at = 10;
    if (at == s.size()) return DateTime{serial, DateKind::Date};
    if (s[at] != 'T' && s[at] != 't' && s[at] != ' ') return std::nullopt;
    ++at;
    const auto t = parse_time(s, at);
    if (!t || !zone_or_end(s, at)) return std::nullopt;
    return DateTime{serial + *t, DateKind::DateTime};
}

}  // namespace formats::xlsx

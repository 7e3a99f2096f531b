/*
 * Turns a data element's declared type and raw text into a typed cell. The type picks one parser,
 * and text that parser rejects comes back unchanged as a text cell, so a bad value is kept rather
 * than raised as an error. Dates are read from the front of a shrinking view, each helper
 * consuming what it recognises, then checked and joined as a whole-day serial plus a fraction of a
 * day.
 */
#include "formats/ssml/ssml_value.h"

#include "formats/number_text.h"


namespace formats {

namespace {

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Consumes exactly `count` ASCII digits from the front of `s`.
bool take_digits(std::string_view& s, std::size_t count, int& out) {
    // On failure `s` is left as it was, but `out` may already hold part of a number.
    if (s.size() < count) return false;
    out = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    s.remove_prefix(count);
    return true;
}

bool take_char(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
long long days_from_civil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before, so 1970-01-01 is day 306 of 1969 and comes out as 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The 1900 date system counts 1900-01-01 as 1 and keeps Lotus's phantom
// 1900-02-29 as 60, so real dates from March 1900 on are one day later than a
// plain count from 1899-12-31 would give.
std::optional<double> date_serial(int y, int m, int d) {
    // The month must be checked before days_in_month() indexes its table with it.
    if (m < 1 || m > 12 || d < 1) return std::nullopt;
    // This has to precede the length check, which gives February 1900 only 28 days.
    if (y == 1900 && m == 2 && d == 29) return 60.0;
    if (d > days_in_month(y, m)) return std::nullopt;
    if (y < 1899 || y > 9999 || (y == 1899 && (m != 12 || d != 31))) return std::nullopt;
    const long long days = days_from_civil(y, m, d) - days_from_civil(1899, 12, 31);
    // 1900-02-28 is 59 days on and stays 59; 1900-03-01 is 60 days on and becomes 61.
    return static_cast<double>(days < 60 ? days : days + 1);
}

// "HH:MM[:SS[.fff]]" as a fraction of a day.
std::optional<double> day_fraction(std::string_view s) {
    int h = 0, mi = 0, sec = 0;
    if (!take_digits(s, 2, h) || !take_char(s, ':') || !take_digits(s, 2, mi)) return std::nullopt;
    double fraction = 0;
    if (take_char(s, ':')) {
        if (!take_digits(s, 2, sec)) return std::nullopt;
        if (take_char(s, '.')) {
            double scale = 0.1;
            std::size_t digits = 0;
            for (; !s.empty() && s.front() >= '0' && s.front() <= '9'; s.remove_prefix(1), ++digits, scale /= 10)
                fraction += (s.front() - '0') * scale;
            if (digits == 0) return std::nullopt;
        }
    }
    // A final Z is optional and shifts nothing; any other zone suffix is left over and fails the
    // next test.
    take_char(s, 'Z');
    if (!s.empty() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    // 12:30:15.5 gives 45015.5 / 86400, about 0.521.
    return (h * 3600.0 + mi * 60.0 + sec + fraction) / 86400.0;
}

}  // namespace

std::optional<DateTime> parse_ssml_datetime(std::string_view text) {
    std::string_view s = trim_xml_space(text);
    int y = 0, m = 0, d = 0;
    if (!take_digits(s, 4, y) || !take_char(s, '-') || !take_digits(s, 2, m) || !take_char(s, '-') ||
        !take_digits(s, 2, d))
        return std::nullopt;
    const auto date = date_serial(y, m, d);
    if (!date) return std::nullopt;
    double time = 0;
    if (!s.empty()) {
        if (s.front() != 'T' && s.front() != ' ') return std::nullopt;
        s.remove_prefix(1);
        const auto fraction = day_fraction(s);
        if (!fraction) return std::nullopt;
        time = *fraction;
    }
    DateKind kind = DateKind::DateTime;
    // Midnight counts as no time, so 1899-12-31T00:00 is a Date of serial 0, while
    // 1899-12-31T06:00 is a Time of 0.25.
    if (time == 0)
        kind = DateKind::Date;
    else if (*date == 0)
        kind = DateKind::Time;
    return DateTime{*date + time, kind};
}

Cell ssml_cell_value(std::string_view type, std::string text) {
    if (iequals(type, "Number")) {
        if (const auto v = parse_decimal(text)) return *v;
    } else if (iequals(type, "DateTime")) {
        if (const auto v = parse_ssml_datetime(text)) return *v;
    } else if (iequals(type, "Boolean")) {
        const std::string_view t = trim_xml_space(text);
        if (t == "1" || t == "0") return t == "1";
    } else if (iequals(type, "Error")) {
        ErrorCode code{};
        if (error_from_text(trim_xml_space(text), code)) return CellError{code};
    }
    // Untrimmed, and also the way out for types not named above.
    return text;
}

}  // namespace formats

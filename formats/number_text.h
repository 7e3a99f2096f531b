#pragma once
// Number text as XML-based formats store it, shared by the .xlsx and XML
// Spreadsheet readers. Inline: the .xlsx sheet scanner calls it per cell.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace formats {

inline bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline std::string_view trim_xml_space(std::string_view s) {
    // The usual value neither starts nor ends with a byte at or below ' '.
    if (!s.empty() && static_cast<unsigned char>(s.front()) > ' ' && static_cast<unsigned char>(s.back()) > ' ') return s;
    while (!s.empty() && is_xml_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_xml_space(s.back())) s.remove_suffix(1);
    return s;
}

namespace detail {

// Powers of ten that a double holds exactly.
inline constexpr double kExactPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Numbers as programs write them, such as "-1234.56": with at most 15 digits
// the digits make an integer a double holds exactly, and one division by an
// exact power of ten rounds once, to the same double from_chars gives.
// nullopt for any other form, which from_chars then reads.
inline std::optional<double> parse_plain_decimal(std::string_view s) {
    const char* p = s.data();
    const char* const end = p + s.size();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    std::size_t digits = 0, fraction_digits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    const std::size_t integer_digits = digits;
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digits)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        fraction_digits = digits - integer_digits;
        if (fraction_digits == 0) return std::nullopt;
    }
    if (p != end || integer_digits == 0 || digits > 15) return std::nullopt;
    double v = static_cast<double>(mantissa);
    if (fraction_digits > 0) v /= kExactPowersOfTen[fraction_digits];  // a division is slow; whole numbers need none
    return negative ? -v : v;
}

}  // namespace detail

// A finite decimal number with optional surrounding white space and "+" sign;
// nullopt for anything else. from_chars would also take "inf" and "nan",
// which no cell can hold.
inline std::optional<double> parse_decimal(std::string_view s) {
    s = trim_xml_space(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    if (const auto plain = detail::parse_plain_decimal(s)) return plain;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// A field that a person reads as a number and a spreadsheet may hold as one
// without changing what it shows: an optional sign, digits with optional
// well-placed thousands commas ("1,234,567"), an optional decimal part.
// nullopt for anything else, and for what is better kept as text: leading
// zeros ("007"), and more than 15 significant digits (IDs, card numbers),
// which a double would round.
inline std::optional<double> plain_number(std::string_view s) {
    char digits[48];  // the number without its commas; 15 significant digits and their zeros fit
    std::size_t n = 0, significant = 0;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) digits[n++] = s[i++] == '-' ? '-' : '+';
    const auto digit = [&](std::size_t at) { return at < s.size() && s[at] >= '0' && s[at] <= '9'; };
    const auto take = [&](char c) {
        if (significant > 0 || c != '0') ++significant;
        if (n < sizeof digits) digits[n++] = c;
    };
    const std::size_t int_start = i;
    std::size_t group = 0;  // digits in the current group
    bool commas = false;
    for (; i < s.size(); ++i) {
        if (digit(i)) {
            take(s[i]);
            ++group;
        } else if (s[i] == ',' && group > 0 && (commas ? group == 3 : group <= 3) && digit(i + 1) && digit(i + 2) &&
                   digit(i + 3) && !digit(i + 4)) {
            commas = true;
            group = 0;
        } else {
            break;
        }
    }
    const std::size_t int_digits = i - int_start;
    if (int_digits == 0 || (commas && group != 3)) return std::nullopt;
    if (s[int_start] == '0' && int_digits > 1) return std::nullopt;  // "007", "0,123"
    if (i < s.size() && s[i] == '.') {
        if (!digit(++i)) return std::nullopt;
        if (n < sizeof digits) digits[n++] = '.';
        for (; digit(i); ++i) take(s[i]);
    }
    if (i != s.size() || significant > 15 || n >= sizeof digits) return std::nullopt;
    const char* begin = digits + (digits[0] == '+' ? 1 : 0);
    double v = 0;
    if (const auto plain = detail::parse_plain_decimal(std::string_view(begin, static_cast<std::size_t>(digits + n - begin))))
        v = *plain;
    else if (std::from_chars(begin, digits + n, v).ec != std::errc())
        return std::nullopt;
    return v == 0 ? 0.0 : v;  // "-0" shows as 0
}

}  // namespace formats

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

}  // namespace formats

#pragma once
// Number text as XML-based formats store it, shared by the .xlsx and XML
// Spreadsheet readers. Inline: the .xlsx sheet scanner calls it per cell.
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace formats {

inline bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline std::string_view trim_xml_space(std::string_view s) {
    while (!s.empty() && is_xml_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_xml_space(s.back())) s.remove_suffix(1);
    return s;
}

// A finite decimal number with optional surrounding white space and "+" sign;
// nullopt for anything else. from_chars would also take "inf" and "nan",
// which no cell can hold.
inline std::optional<double> parse_decimal(std::string_view s) {
    s = trim_xml_space(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace formats

#include "engine/stacking.h"

#include <charconv>
#include <type_traits>


namespace engine_detail {

namespace {

// The blank a byte sequence at `s` starts, by its length: white space, the
// ideographic space and the no-break space; 0 for none.
std::size_t blank_at(std::string_view s) {
    if (s.empty()) return 0;
    if (s[0] == ' ' || s[0] == '\t' || s[0] == '\r' || s[0] == '\n') return 1;
    if (s.starts_with("\u3000")) return 3;
    if (s.starts_with("\u00A0")) return 2;
    return 0;
}

std::size_t blank_before(std::string_view s) {
    if (s.empty()) return 0;
    const char last = s.back();
    if (last == ' ' || last == '\t' || last == '\r' || last == '\n') return 1;
    if (s.ends_with("\u3000")) return 3;
    if (s.ends_with("\u00A0")) return 2;
    return 0;
}

}  // namespace

std::string header_key(std::string_view text) {
    while (const std::size_t n = blank_at(text)) text.remove_prefix(n);
    while (const std::size_t n = blank_before(text)) text.remove_suffix(n);
    return std::string(text);
}

// A header that is a number or a date matches the same text typed as text.
std::string header_key(const formats::Cell& cell) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return header_key(std::string_view(v));
            } else if constexpr (std::is_same_v<T, double> || std::is_same_v<T, formats::DateTime>) {
                double x;
                if constexpr (std::is_same_v<T, double>) x = v;
                else x = v.serial;
                char buf[32];
                return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "TRUE" : "FALSE";
            } else if constexpr (std::is_same_v<T, formats::CellError>) {
                return std::string(formats::error_text(v.code));
            } else {
                return {};
            }
        },
        cell);
}

void Stack::place(const std::string& path, const formats::Rows& rows, std::size_t first, const CellFormats* formats) {
    place(
        path, rows.size(), first, [&](std::size_t r) { return rows[r].size(); },
        [&](std::size_t r, std::size_t c) { return header_key(rows[r][c]); },
        [&](std::size_t r, std::size_t c, std::uint32_t row, std::uint32_t col) {
            if (const OutputFormat* format = formats ? formats->at(r, c) : nullptr)
                sheet_.write(row, col, rows[r][c], *format);
            else
                sheet_.write(row, col, rows[r][c]);
        });
}

}  // namespace engine_detail

#include "formats/date_format.h"

#include <array>
#include <cctype>

namespace formats {

namespace {

std::optional<DateKind> builtin_kind(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) || id == 57 || id == 58)
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return DateKind::Time;
    if (id == 22) return DateKind::DateTime;
    return std::nullopt;
}

bool starts_with_nocase(std::string_view s, std::size_t at, std::string_view word) {
    if (s.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(s[at + k])) != word[k]) return false;
    return true;
}

// Where the piece of format code that starts at `i` ends (one past it):
// quoted text, a [bracketed] part, or an escape with the character it
// shows, pads or repeats. `i` itself for anything else. A piece left open
// runs to the end.
std::size_t end_of_literal(std::string_view code, std::size_t i) {
    const char c = code[i];
    if (c == '"' || c == '[') {
        const auto end = code.find(c == '"' ? '"' : ']', i + 1);
        return end == std::string_view::npos ? code.size() : end + 1;
    }
    if (c == '\\' || c == '_' || c == '*') return std::min(code.size(), i + 2);
    return i;
}

bool elapsed_marker(std::string_view inside) {
    const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(inside[0])));
    if (first != 'h' && first != 'm' && first != 's') return false;
    for (char c : inside)
        if (std::tolower(static_cast<unsigned char>(c)) != first) return false;
    return true;
}

std::optional<DateKind> section_kind(std::string_view code) {
    bool date_part = false;  // d or y seen
    bool time_part = false;  // h, s or an AM/PM marker seen
    bool month_or_minute = false;
    for (std::size_t i = 0; i < code.size();) {
        if (const std::size_t end = end_of_literal(code, i); end != i) {
            // [h], [mm], [ss]: elapsed time, the one bracket that shows part of the value.
            if (code[i] == '[' && end > i + 2 && elapsed_marker(code.substr(i + 1, end - i - 2))) time_part = true;
            i = end;
            continue;
        }
        const char c = code[i];
        if (c == '#' || c == '?') return std::nullopt;  // a number format that merely quotes a letter
        if (starts_with_nocase(code, i, "am/pm")) {
            time_part = true;
            i += 5;
            continue;
        }
        if (starts_with_nocase(code, i, "a/p")) {
            time_part = true;
            i += 3;
            continue;
        }
        switch (std::tolower(static_cast<unsigned char>(c))) {
            case 'd': case 'y': date_part = true; break;
            case 'h': case 's': time_part = true; break;
            case 'm': month_or_minute = true; break;
            default: break;
        }
        ++i;
    }
    if (date_part && time_part) return DateKind::DateTime;
    if (date_part || (month_or_minute && !time_part)) return DateKind::Date;
    if (time_part) return DateKind::Time;
    return std::nullopt;
}

DateStyle style_of_code(std::string_view code) {
    std::array<std::string_view, 3> sections;
    std::size_t count = 0, start = 0;
    for (std::size_t i = 0; i <= code.size() && count < sections.size();) {
        if (i == code.size() || code[i] == ';') {
            sections[count++] = code.substr(start, i - start);
            start = ++i;
            continue;
        }
        const std::size_t end = end_of_literal(code, i);
        i = end == i ? i + 1 : end;
    }
    const auto positive = section_kind(sections[0]);
    if (count == 1) return {positive, positive, positive};
    const auto negative = section_kind(sections[1]);
    if (count == 2) return {positive, negative, positive};
    return {positive, negative, section_kind(sections[2])};
}

}  // namespace

DateStyle date_style_of_format(int builtin_id, std::string_view format_code) {
    if (!format_code.empty()) return style_of_code(format_code);
    const auto kind = builtin_kind(builtin_id);
    return {kind, kind, kind};
}

}  // namespace formats

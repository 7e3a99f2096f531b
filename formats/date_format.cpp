#include "formats/date_format.h"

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

}  // namespace

std::optional<DateKind> date_kind_of_format_code(std::string_view code) {
    bool date_part = false;  // d or y seen
    bool time_part = false;  // h, s or an AM/PM marker seen
    bool month_or_minute = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {  // literal text runs to the next quote
            const auto end = code.find('"', i + 1);
            if (end == std::string_view::npos) break;
            i = end;
        } else if (c == '[') {  // colours, locales, conditions, elapsed-time markers
            const auto end = code.find(']', i + 1);
            if (end == std::string_view::npos) break;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character is shown, padded or repeated, never a code
        } else if (c == '#' || c == '?') {
            return std::nullopt;  // a number format that merely quotes a letter
        } else if (starts_with_nocase(code, i, "am/pm")) {
            time_part = true;
            i += 4;
        } else if (starts_with_nocase(code, i, "a/p")) {
            time_part = true;
            i += 2;
        } else {
            switch (std::tolower(static_cast<unsigned char>(c))) {
                case 'd': case 'y': date_part = true; break;
                case 'h': case 's': time_part = true; break;
                case 'm': month_or_minute = true; break;
                default: break;
            }
        }
    }
    if (date_part && time_part) return DateKind::DateTime;
    if (date_part || (month_or_minute && !time_part)) return DateKind::Date;
    if (time_part) return DateKind::Time;
    return std::nullopt;
}

std::optional<DateKind> date_kind_of_format(int builtin_id, std::string_view format_code) {
    if (!format_code.empty()) return date_kind_of_format_code(format_code);
    return builtin_kind(builtin_id);
}

}  // namespace formats

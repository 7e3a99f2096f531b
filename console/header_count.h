#pragma once
// The header-row answer typed at the console.
#include <optional>
#include <string_view>

namespace console {

// The console and the window read this count by different rules, on purpose:
// each keeps the rule of its own front end. The console's prompt takes digits
// only and asks again on anything else, a sign or a blank included; the
// window's entry also takes a sign and blanks around the number, so that the
// negative form (keep only the last rows) can be typed there. The console
// takes that form through --header-rows, in ASCII digits. The prompt and the
// window take the decimal digits of any script.
//
// The value of a non-empty answer made only of decimal digits of any script
// (ASCII, full-width, Arabic-Indic, ...), as UTF-8; nullopt for anything else,
// signs and spaces included. Values past the largest int give the largest int.
std::optional<int> parse_header_count(std::string_view utf8);

}  // namespace console

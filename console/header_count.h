#pragma once
// The header-row answer typed at the console.
#include <optional>
#include <string_view>

namespace console {

// The value of a non-empty answer made only of decimal digits of any script
// (ASCII, full-width, Arabic-Indic, ...), as UTF-8; nullopt for anything else,
// signs and spaces included. Values past the largest int give the largest int.
std::optional<int> parse_header_count(std::string_view utf8);

}  // namespace console

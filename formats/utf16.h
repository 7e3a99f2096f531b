#pragma once
// Text as UTF-16 code units: how .xls stores its text, and how Excel
// compares sheet names in either format.
#include <cstddef>
#include <string>
#include <string_view>

namespace formats {

// Invalid UTF-8 bytes become U+FFFD, so that no input can make a string the
// reader cannot decode; characters beyond the BMP become surrogate pairs.
void utf8_to_utf16(std::string_view utf8, std::u16string& out);

bool all_below_256(const char16_t* units, std::size_t n);

// What utf8_to_utf16() would give, without making it: the number of code
// units, and whether any is above U+00FF.
struct Utf16Shape {
    std::size_t units;
    bool wide;
};
Utf16Shape utf16_shape(std::string_view utf8);

// UTF-16 code units of valid `utf8`, as Excel counts a text's length: one per
// character, two beyond the BMP. Counted from the lead bytes alone.
std::size_t utf16_length(std::string_view utf8);

// Whether valid `utf8` passes `units` UTF-16 code units. No text has more
// units than bytes, so only a text longer in bytes is counted.
inline bool longer_in_utf16(std::string_view utf8, std::size_t units) {
    return utf8.size() > units && utf16_length(utf8) > units;
}

}  // namespace formats

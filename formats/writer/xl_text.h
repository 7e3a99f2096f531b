#pragma once
// Text as BIFF8 stores it: UTF-16 code units, written one byte per character
// ("compressed") when every character is below U+0100.
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/writer/biff_records.h"

namespace formats::xls_writer {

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

// Appends the characters, compressed when `wide` is false.
void put_units(RecordData& rec, const char16_t* units, std::size_t n, bool wide);

// A name with a 1-byte length (sheet and font names), or a 2-byte one (formats).
void put_short_string(RecordData& rec, std::string_view utf8);
void put_string(RecordData& rec, std::string_view utf8);

}  // namespace formats::xls_writer

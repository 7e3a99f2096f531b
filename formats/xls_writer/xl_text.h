#pragma once
// Text as BIFF8 stores it: UTF-16 code units, written one byte per character
// ("compressed") when every character is below U+0100.
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/utf16.h"
#include "formats/xls_writer/biff_records.h"

namespace formats::xls_writer {

// Appends the characters, compressed when `wide` is false.
void put_units(RecordData& rec, const char16_t* units, std::size_t n, bool wide);

// A name with a 1-byte length (sheet and font names), or a 2-byte one (formats).
void put_short_string(RecordData& rec, std::string_view utf8);
void put_string(RecordData& rec, std::string_view utf8);

}  // namespace formats::xls_writer

#pragma once
// Conversions into the program's UTF-8 text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

bool is_valid_utf8(std::string_view bytes);

// Drops every byte sequence that is not valid UTF-8.
std::string utf8_lossy(std::string_view bytes);

// Strict conversion through iconv from a Windows code page (936 = GBK,
// 1252, ...). On failure returns nullopt and sets `bad_offset` to the byte
// offset of the first undecodable sequence.
std::optional<std::string> decode_codepage(std::string_view bytes, int codepage, std::size_t* bad_offset = nullptr);

// Writes code point `cp` (at most U+10FFFF) as UTF-8 into `out`, which has
// room for 4 bytes; returns how many it took.
std::size_t encode_utf8(char32_t cp, char* out);
void append_utf8(std::string& out, char32_t cp);

// UTF-16LE code units to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16le_to_utf8(const unsigned char* data, std::size_t units);

}  // namespace formats

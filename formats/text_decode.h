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

// UTF-16LE code units to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16le_to_utf8(const unsigned char* data, std::size_t units);

}  // namespace formats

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
// 54936 = GB18030, 1252, ...). On failure returns nullopt and sets
// `bad_offset` to the byte offset of the first undecodable sequence. GB18030
// decodes every text that GBK decodes exactly as GBK does, byte 0x80 (the
// euro sign in Windows' GBK) included.
std::optional<std::string> decode_codepage(std::string_view bytes, int codepage, std::size_t* bad_offset = nullptr);

// Writes code point `cp` (at most U+10FFFF) as UTF-8 into `out`, which has
// room for 4 bytes; returns how many it took. Inline: the readers' text
// decoding calls it once per character reference.
inline std::size_t encode_utf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}
void append_utf8(std::string& out, char32_t cp);

// UTF-16LE code units to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16le_to_utf8(const unsigned char* data, std::size_t units);
// The same for big-endian code units.
std::string utf16be_to_utf8(const unsigned char* data, std::size_t units);

}  // namespace formats

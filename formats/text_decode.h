#pragma once
// Conversions into the program's UTF-8 text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace formats {

// The one UTF-8 decoder of the program: the length of the well-formed
// sequence at s[i] (i < s.size()) with its code point in `cp`, or 0 when the
// bytes there are none (a stray or cut-off byte, an overlong form, a
// surrogate, a value past U+10FFFF). Inline: callers run it per character,
// and those that only check validity let the compiler drop the arithmetic.
inline std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    const std::size_t left = s.size() - i;
    const unsigned char c = p[0];
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    const auto cont = [&](std::size_t k) { return k < left && (p[k] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) {
        if (!cont(1)) return 0;
        cp = char32_t(c & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        if (c == 0xE0 && p[1] < 0xA0) return 0;   // overlong
        if (c == 0xED && p[1] >= 0xA0) return 0;  // surrogates
        cp = char32_t(c & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        if (c == 0xF0 && p[1] < 0x90) return 0;   // overlong
        if (c == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
        cp = char32_t(c & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// `text` without its UTF-8 byte-order mark, if it starts with one.
inline std::string_view without_utf8_bom(std::string_view text) {
    return text.starts_with(kUtf8Bom) ? text.substr(kUtf8Bom.size()) : text;
}

bool is_valid_utf8(std::string_view bytes);
// How far `bytes` is valid UTF-8 from its start.
std::size_t utf8_valid_up_to(std::string_view bytes);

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

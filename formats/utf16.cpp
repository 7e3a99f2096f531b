#include "formats/utf16.h"

#include <cstdint>
#include <cstring>

#include "formats/text_decode.h"

namespace formats {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

char16_t* put_code_point(char16_t* out, char32_t cp) {
    if (cp < 0x10000) {
        *out++ = static_cast<char16_t>(cp);
        return out;
    }
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    return out;
}

// Walks UTF-8 as the writers make UTF-16 of it: cell text is mostly ASCII, so runs
// of it go eight bytes at a time to `ascii8`; every other character goes to
// `other`, each malformed byte as U+FFFD.
template <class Ascii8, class Other>
void walk_utf8(std::string_view utf8, Ascii8&& ascii8, Other&& other) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (utf8.size() - i >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, sizeof w);
            if ((w & 0x8080808080808080u) == 0) {
                ascii8(p + i);
                i += 8;
                continue;
            }
        }
        char32_t cp;
        const std::size_t n = decode_utf8(utf8, i, cp);
        if (n == 0) cp = kReplacement;
        i += n ? n : 1;
        other(cp);
    }
}

}  // namespace

void utf8_to_utf16(std::string_view utf8, std::u16string& out) {
    out.resize(utf8.size());  // never more units than bytes
    char16_t* o = out.data();
    walk_utf8(
        utf8,
        [&](const unsigned char* ascii) {
            for (int k = 0; k < 8; ++k) o[k] = ascii[k];
            o += 8;
        },
        [&](char32_t cp) { o = put_code_point(o, cp); });
    out.resize(static_cast<std::size_t>(o - out.data()));
}

Utf16Shape utf16_shape(std::string_view utf8) {
    Utf16Shape shape{0, false};
    walk_utf8(
        utf8, [&](const unsigned char*) { shape.units += 8; },
        [&](char32_t cp) {
            shape.units += cp >= 0x10000 ? 2 : 1;
            shape.wide = shape.wide || cp > 0xFF;
        });
    return shape;
}

bool all_below_256(const char16_t* units, std::size_t n) {
    char16_t high = 0;  // no early exit, so that the loop vectorizes
    for (std::size_t i = 0; i < n; ++i) high |= units[i];
    return high <= 0xFF;
}

std::size_t utf16_length(std::string_view utf8) {
    std::size_t n = 0;
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b & 0xC0) != 0x80) ++n;  // a character starts here
        if (b >= 0xF0) ++n;           // beyond the BMP: a surrogate pair
    }
    return n;
}

}  // namespace formats

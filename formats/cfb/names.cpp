/*
 * Orders and converts the names of directory entries, which the container stores as UTF-16 while
 * callers use UTF-8. Equality is defined through the ordering, so a lookup and a sort can never
 * disagree on which names are the same.
 */
#include <stdexcept>

#include "formats/cfb/layout.h"

namespace formats::cfb {

namespace {

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c; }

}  // namespace

int compare_names(std::u16string_view a, std::u16string_view b) {
    // Length decides before any letter does: "b" sorts ahead of "aa".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = upper(a[i]), y = upper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool same_name(std::u16string_view a, std::u16string_view b) { return compare_names(a, b) == 0; }

std::u16string utf16_name(std::string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xE4 >> 4 is 14, so three bytes. A stray
        // continuation byte matches none and yields 0.
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) throw std::invalid_argument("malformed UTF-8 in a stream name");
        // Drops the length marker: for three bytes the mask is 0x0F, which leaves 4 of 0xE4.
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) throw std::invalid_argument("malformed UTF-8 in a stream name");
            c = (c << 6) | (t & 0x3F);
        }
        i += n;
        // Past 16 bits a character takes two units: 0x1F600 less 0x10000 is 0xF600, which splits
        // into 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string utf8_name(std::u16string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // Only a high half followed by a low half is a pair; the increment inside the sum then
        // consumes the second unit.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace formats::cfb

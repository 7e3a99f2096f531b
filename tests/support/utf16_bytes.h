#pragma once
// Text as a file saved in UTF-16 holds it, byte-order mark first, as Excel's
// "Unicode text" saves it.
#include <string>

namespace testing_support {

inline std::string utf16_bytes(const std::u16string& text, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
    return out;
}

}  // namespace testing_support

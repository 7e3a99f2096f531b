#include "formats/crypto/secret.h"



namespace formats::crypto {

namespace {

// UTF-16 units of UTF-8 text, written through `put`. Malformed bytes become
// U+FFFD, as they would in any text box the password was typed into.
template <typename Put>
std::size_t for_each_unit(std::string_view s, Put&& put) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xF4) {
            len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            std::uint32_t v = c & (0x3F >> (len - 1));
            bool ok = i + len <= s.size();
            for (std::size_t k = 1; ok && k < len; ++k) {
                const auto t = static_cast<unsigned char>(s[i + k]);
                ok = (t & 0xC0) == 0x80;
                v = (v << 6) | (t & 0x3F);
            }
            const bool overlong = (len == 3 && v < 0x800) || (len == 4 && v < 0x10000);
            if (ok && !overlong && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF))
                cp = v;
            else
                len = 1;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            put(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
            count += 2;
        } else {
            put(static_cast<std::uint16_t>(cp));
            ++count;
        }
    }
    return count;
}

}  // namespace

Secret utf16le(const Password& password) {
    const std::size_t units = for_each_unit(password.text(), [](std::uint16_t) {});
    Secret out(units * 2);
    std::size_t at = 0;
    for_each_unit(password.text(), [&](std::uint16_t u) {
        out[at++] = static_cast<std::uint8_t>(u & 0xFF);
        out[at++] = static_cast<std::uint8_t>(u >> 8);
    });
    return out;
}

Secret single_bytes(const Password& password) {
    constexpr std::size_t kMax = 15;
    const std::size_t units = for_each_unit(password.text(), [](std::uint16_t) {});
    Secret out(units < kMax ? units : kMax);
    std::size_t at = 0;
    for_each_unit(password.text(), [&](std::uint16_t u) {
        if (at < out.size()) out[at++] = static_cast<std::uint8_t>((u & 0xFF) ? (u & 0xFF) : (u >> 8));
    });
    return out;
}

}  // namespace formats::crypto

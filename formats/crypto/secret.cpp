/*
 * Turns the UTF-8 password into the byte forms the key derivations hash. Both conversions walk the
 * text twice, first counting units and then writing them, because a Secret cannot grow.
 */
#include "formats/crypto/secret.h"

#include "formats/text_decode.h"

namespace formats::crypto {

namespace {

// UTF-16 units of UTF-8 text, written through `put`. Malformed bytes become
// U+FFFD, as they would in any text box the password was typed into.
template <typename Put>
std::size_t for_each_unit(std::string_view s, Put&& put) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        std::size_t len = decode_utf8(s, i, cp);
        // Stepping over one byte keeps the loop moving on malformed input.
        if (len == 0) {
            cp = 0xFFFD;
            len = 1;
        }
        i += len;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which gives the pair D83D, DE00.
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
        // A unit of 0x4E00 has a zero low byte and so yields 0x4E. The bound drops units past the
        // fifteenth, which the walk still visits.
        if (at < out.size()) out[at++] = static_cast<std::uint8_t>((u & 0xFF) ? (u & 0xFF) : (u >> 8));
    });
    return out;
}

}  // namespace formats::crypto

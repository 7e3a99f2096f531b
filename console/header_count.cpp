#include "console/header_count.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "engine/front_end.h"

namespace console {

namespace {

// Every script's digits sit in a block of ten starting at its zero; these are
// the zeros of the decimal digits (general category Nd) of Unicode 15.
constexpr char32_t kDigitZeros[] = {
    0x0030,  0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,  0x0C66,  0x0CE6,
    0x0D66,  0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,  0x1A80,
    0x1A90,  0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,
    0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0,
    0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8,
    0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0,
};

// The digit value of `cp`, or -1 when it is no decimal digit.
int digit_value(char32_t cp) {
    const auto* after = std::upper_bound(std::begin(kDigitZeros), std::end(kDigitZeros), cp);
    if (after == std::begin(kDigitZeros)) return -1;
    const char32_t zero = *std::prev(after);
    return cp - zero < 10 ? static_cast<int>(cp - zero) : -1;
}

}  // namespace

std::optional<int> parse_header_count(std::string_view utf8) {
    if (utf8.empty()) return std::nullopt;
    long long value = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t n = decode_utf8(utf8, i, cp);
        if (n == 0) return std::nullopt;
        i += n;
        const int digit = digit_value(cp);
        if (digit < 0) return std::nullopt;
        value = std::min<long long>(value * 10 + digit, INT_MAX);
    }
    return static_cast<int>(value);
}

}  // namespace console

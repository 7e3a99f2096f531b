#include "formats/biff/rk_number.h"

#include <cmath>
#include <cstring>

namespace formats::biff {

namespace {

std::uint64_t bits_of(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

// Every candidate is checked by decoding it as a reader would, so that only
// an encoding that gives back the very same double is ever written.
bool to_rk(double v, std::uint32_t& rk) {
    const std::uint64_t want = bits_of(v);
    // Integers of 30 bits, straight or after multiplying by 100.
    for (std::uint32_t scaled = 0; scaled < 2; ++scaled) {
        const double x = scaled ? v * 100 : v;
        if (x >= -536870912.0 && x <= 536870911.0 && x == std::floor(x)) {
            const std::uint32_t cand = (static_cast<std::uint32_t>(static_cast<std::int32_t>(x)) << 2) | 2 | scaled;
            if (bits_of(rk_value(cand)) == want) {
                rk = cand;
                return true;
            }
        }
    }
    // The upper 30 bits of the double, straight or after multiplying by 100.
    for (std::uint32_t scaled = 0; scaled < 2; ++scaled) {
        const double x = scaled ? v * 100 : v;
        const std::uint32_t cand = static_cast<std::uint32_t>(bits_of(x) >> 32) & 0xFFFFFFFCu;
        if ((bits_of(x) & 0x3FFFFFFFFull) == 0 && bits_of(rk_value(cand | scaled)) == want) {
            rk = cand | scaled;
            return true;
        }
    }
    return false;
}

}  // namespace formats::biff

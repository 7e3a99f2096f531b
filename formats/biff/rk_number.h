#pragma once
// RK: the 4-byte number form of BIFF. Bit 0 says the value was multiplied by
// 100; bit 1 that the upper 30 bits are a signed integer rather than the upper
// 30 bits of a double whose other bits are zero.
#include <cstdint>
#include <cstring>

namespace formats::biff {

// The value an RK number stands for. Forced inline: the reader calls it per
// cell, and GCC does not inline it into a sheet reader of this size (1% more
// instructions over the reader bench).
[[gnu::always_inline]] inline double rk_value(std::uint32_t rk) {
    double v;
    if (rk & 2) {
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

// The RK form of `v` when it holds the value exactly (sign of zero included).
bool to_rk(double v, std::uint32_t& rk);

}  // namespace formats::biff

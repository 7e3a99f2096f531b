#pragma once
// RK: the 4-byte number form of BIFF, used where it holds a value exactly.
#include <cstdint>

namespace formats::xls_writer {

// The 30-bit RK form of `v` when it holds the value exactly (sign of zero included).
bool to_rk(double v, std::uint32_t& rk);

}  // namespace formats::xls_writer

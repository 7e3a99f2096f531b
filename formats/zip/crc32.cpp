#include "formats/zip/crc32.h"

#include <isa-l/crc.h>
#include <zlib.h>

namespace formats::zip {

std::uint32_t crc32_of(std::string_view data, std::uint32_t crc) {
    return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

namespace {

// CRC-32 arithmetic on polynomials over GF(2) modulo the CRC's own, in its
// bit-reversed form: bit 31 holds the coefficient of x^0.
constexpr std::uint32_t kCrcPolynomial = 0xEDB88320;

std::uint32_t times_x(std::uint32_t v) { return v & 1 ? (v >> 1) ^ kCrcPolynomial : v >> 1; }

std::uint32_t multiply(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t bit = 1u << 31; bit; bit >>= 1, b = times_x(b))
        if (a & bit) product ^= b;
    return product;
}

// CRC(A then B) is CRC(A) moved past B's bits, x^(8|B|), plus CRC(B).
std::uint32_t joined_by_arithmetic(std::uint32_t a, std::uint32_t b, std::uint64_t b_size) {
    std::uint32_t shift = 1u << 31;         // x^0
    for (std::uint32_t power = 1u << 23;  // x^8: one byte
         b_size; b_size >>= 1, power = multiply(power, power))
        if (b_size & 1) shift = multiply(shift, power);
    return multiply(a, shift) ^ b;
}

}  // namespace

std::uint32_t crc32_joined(std::uint32_t a, std::uint32_t b, std::uint64_t b_size) {
    // zlib's lengths are 32 bits wide where its C library's file offsets are
    // (64-bit Windows): sheets past 2 GB are joined by our own arithmetic.
    if constexpr (sizeof(z_off_t) >= sizeof(std::uint64_t))
        return static_cast<std::uint32_t>(crc32_combine(a, b, static_cast<z_off_t>(b_size)));
    else
        return joined_by_arithmetic(a, b, b_size);
}

}  // namespace formats::zip

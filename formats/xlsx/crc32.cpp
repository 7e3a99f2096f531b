#include "formats/xlsx/crc32.h"

#include <zlib.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TAMSOREL_CRC_FOLDING 1
#endif

namespace formats::xlsx {

namespace {

std::uint32_t crc32_zlib(std::uint32_t crc, const char* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(data), size));
}

#ifdef TAMSOREL_CRC_FOLDING

// The folding method of Gopal et al., "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ Instruction" (Intel, 2009), for the reflected
// polynomial. The constants are powers of x modulo the polynomial, bit-
// reflected: each moves a 128-bit remainder forward by 512 bits (four lanes
// at once), or by 128 bits, and the last two reduce 64 bits to 32.
constexpr std::uint64_t kFold512Low = 0x154442bd4, kFold512High = 0x1c6e41596;
constexpr std::uint64_t kFold128Low = 0x1751997d0, kFold128High = 0x0ccaa009e;
constexpr std::uint64_t kFold64 = 0x163cd6124;
// The polynomial (with its x^32 term) and floor(x^64 / polynomial), for the
// closing Barrett reduction.
constexpr std::uint64_t kPolynomial = 0x1db710641, kBarrett = 0x1f7011641;

#define CRC_TARGET [[gnu::target("pclmul,sse4.1")]]

// Carries `lane` forward over the distance `k` stands for: its low half
// times k's low half, plus its high half times k's high half.
CRC_TARGET inline __m128i fold(__m128i lane, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11));
}

CRC_TARGET inline __m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// `crc` is the register itself (not inverted); `size` is a multiple of 16, at least 64.
CRC_TARGET std::uint32_t crc32_folding(std::uint32_t crc, const char* p, std::size_t size) {
    __m128i a = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i b = load(p + 16), c = load(p + 32), d = load(p + 48);
    p += 64;
    size -= 64;
    // Four independent lanes keep the multiplier busy.
    const __m128i k512 = _mm_set_epi64x(static_cast<long long>(kFold512High), static_cast<long long>(kFold512Low));
    for (; size >= 64; p += 64, size -= 64) {
        a = _mm_xor_si128(fold(a, k512), load(p));
        b = _mm_xor_si128(fold(b, k512), load(p + 16));
        c = _mm_xor_si128(fold(c, k512), load(p + 32));
        d = _mm_xor_si128(fold(d, k512), load(p + 48));
    }
    const __m128i k128 = _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
    __m128i x = _mm_xor_si128(fold(a, k128), b);
    x = _mm_xor_si128(fold(x, k128), c);
    x = _mm_xor_si128(fold(x, k128), d);
    for (; size >= 16; p += 16, size -= 16) x = _mm_xor_si128(fold(x, k128), load(p));

    // 128 bits to 64: the low half moves onto the high half.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, k128, 0x10));
    // 64 bits to 32 (and the 32 zero bits a CRC appends).
    const __m128i k64 = _mm_set_epi64x(0, static_cast<long long>(kFold64));
    x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, low32), k64, 0x00));
    // Barrett: subtract the multiple of the polynomial that leaves 32 bits.
    const __m128i barrett = _mm_set_epi64x(static_cast<long long>(kBarrett), static_cast<long long>(kPolynomial));
    __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
    q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), barrett, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, q), 1));
}

bool cpu_can_fold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}

#endif

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, const char* data, std::size_t size) {
#ifdef TAMSOREL_CRC_FOLDING
    if (size >= 64 && cpu_can_fold()) {
        const std::size_t folded = size & ~std::size_t{15};
        // zlib's value is the register inverted before and after.
        crc = ~crc32_folding(~crc, data, folded);
        data += folded;
        size -= folded;
    }
#endif
    return crc32_zlib(crc, data, size);
}

}  // namespace formats::xlsx

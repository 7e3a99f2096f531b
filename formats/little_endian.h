#pragma once
// Little-endian fields, the byte order of every binary format we read and
// write (Compound File, BIFF, zip, the encryption headers). Header only, so
// that the container libraries below formats_core use it without linking
// it; inline, as the .xls and .xlsx readers load fields in their inner loops.
// Pointers need not be aligned; bounds are the caller's to check.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace formats {

namespace little_endian {

template <class T>
inline T load(const void* p) {
    if constexpr (std::endian::native == std::endian::little) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else {
        const auto* b = static_cast<const unsigned char*>(p);
        T v = 0;
        for (std::size_t i = sizeof v; i-- > 0;) v = static_cast<T>(v << 8 | b[i]);
        return v;
    }
}

template <class T>
inline void store(void* p, T v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, sizeof v);
    } else {
        auto* b = static_cast<unsigned char*>(p);
        for (std::size_t i = 0; i < sizeof v; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

}  // namespace little_endian

inline std::uint16_t le16(const void* p) { return little_endian::load<std::uint16_t>(p); }
inline std::uint32_t le32(const void* p) { return little_endian::load<std::uint32_t>(p); }
inline std::uint64_t le64(const void* p) { return little_endian::load<std::uint64_t>(p); }
inline double le_double(const void* p) { return std::bit_cast<double>(le64(p)); }

// The field at byte `at` of `b`.
inline std::uint16_t le16(std::string_view b, std::size_t at) { return le16(b.data() + at); }
inline std::uint32_t le32(std::string_view b, std::size_t at) { return le32(b.data() + at); }
inline std::uint64_t le64(std::string_view b, std::size_t at) { return le64(b.data() + at); }

inline void put16(void* p, std::uint16_t v) { little_endian::store(p, v); }
inline void put32(void* p, std::uint32_t v) { little_endian::store(p, v); }
inline void put64(void* p, std::uint64_t v) { little_endian::store(p, v); }

// The field at byte `at` of `b`, which already holds it.
inline void put16(std::string& b, std::size_t at, std::uint16_t v) { put16(b.data() + at, v); }
inline void put32(std::string& b, std::size_t at, std::uint32_t v) { put32(b.data() + at, v); }
inline void put64(std::string& b, std::size_t at, std::uint64_t v) { put64(b.data() + at, v); }

}  // namespace formats

#pragma once
// Little-endian fields of the binary encryption headers, each checked against
// what is left; running short means the file is damaged.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/crypto/crypto_errors.h"

namespace formats::crypto {

class ByteReader {
public:
    ByteReader(std::string_view bytes, const std::string& name) : b_(bytes), name_(name) {}

    std::string_view take(std::size_t n) {
        if (b_.size() < n) fail_damaged(name_);
        const std::string_view out = b_.substr(0, n);
        b_.remove_prefix(n);
        return out;
    }
    std::uint16_t u16() {
        const auto* p = reinterpret_cast<const unsigned char*>(take(2).data());
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t u32() {
        const auto* p = reinterpret_cast<const unsigned char*>(take(4).data());
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::uint64_t u64() {
        const std::uint64_t lo = u32();
        return lo | (static_cast<std::uint64_t>(u32()) << 32);
    }
    std::string_view rest() const { return b_; }

private:
    std::string_view b_;
    const std::string& name_;
};

}  // namespace formats::crypto

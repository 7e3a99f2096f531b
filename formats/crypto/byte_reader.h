#pragma once
// Little-endian fields of the binary encryption headers, each checked against
// what is left; running short means the file is damaged.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/crypto/crypto_errors.h"
#include "formats/little_endian.h"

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
    std::uint16_t u16() { return le16(take(2).data()); }
    std::uint32_t u32() { return le32(take(4).data()); }
    std::uint64_t u64() { return le64(take(8).data()); }
    std::string_view rest() const { return b_; }

private:
    std::string_view b_;
    const std::string& name_;
};

}  // namespace formats::crypto

// The zip CRC must equal zlib's for every length, alignment and split into
// pieces: a wrong one would refuse every sound workbook as damaged, or let
// damaged ones through.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "formats/zip/crc32.h"

namespace {

// The piece at `p` of `n` bytes, continued from `crc`.
std::uint32_t crc32_update(std::uint32_t crc, const char* p, std::size_t n) {
    return formats::zip::crc32_of(std::string_view(p, n), crc);
}

std::uint32_t zlib_crc(std::uint32_t crc, const char* p, std::size_t n) {
    return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(p), n));
}

std::string random_bytes(std::size_t n) {
    std::mt19937 rng(7);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

TEST(Crc32, EqualsZlibForEveryLengthAndAlignment) {
    const std::string data = random_bytes(1200);
    for (std::size_t offset = 0; offset < 16; ++offset)
        for (std::size_t n = 0; n + offset <= 600; ++n)
            ASSERT_EQ(crc32_update(0, data.data() + offset, n), zlib_crc(0, data.data() + offset, n))
                << "offset " << offset << ", length " << n;
    // Runs of one byte value, where a fold that drops a lane would still often agree.
    for (char fill : {'\0', '\xFF', 'a'}) {
        const std::string same(1000, fill);
        EXPECT_EQ(crc32_update(0, same.data(), same.size()), zlib_crc(0, same.data(), same.size()));
    }
}

TEST(Crc32, ContinuesAcrossPiecesOfAnySize) {
    const std::string data = random_bytes(300000);
    const std::uint32_t whole = zlib_crc(0, data.data(), data.size());
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        std::uint32_t crc = 0;
        for (std::size_t at = 0; at < data.size();) {
            const std::size_t n = std::min<std::size_t>(data.size() - at, rng() % (round < 10 ? 100 : 70000));
            crc = crc32_update(crc, data.data() + at, n);
            at += n;
        }
        ASSERT_EQ(crc, whole) << "round " << round;
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "formats/zip/crc32.h"

namespace {

using formats::zip::crc32_joined;
using formats::zip::crc32_of;

// The CRC of a whole part is joined from those of its pieces; wherever it is
// cut, the join must equal the CRC of the whole.
TEST(CrcJoin, EqualsTheCrcOfTheWholeWhereverItIsCut) {
    std::string whole;
    for (int i = 0; i < 70000; ++i) whole += static_cast<char>((i * 7919) >> 3);
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{255}, std::size_t{4096},
                            std::size_t{65537}, whole.size()}) {
        const std::string_view a = std::string_view(whole).substr(0, cut), b = std::string_view(whole).substr(cut);
        EXPECT_EQ(crc32_joined(crc32_of(a), crc32_of(b), b.size()), crc32_of(whole)) << "cut at " << cut;
    }
}

}  // namespace

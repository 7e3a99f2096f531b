// The one UTF-8 decoder behind text decoding, the writer's conversion, the
// column widths, passwords, file ordering and the console's digits: every
// scalar value must come back whole, and no ill-formed sequence may pass.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "formats/text_decode.h"

namespace {

TEST(Utf8Decode, EveryScalarValueRoundTrips) {
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        char buf[4];
        const std::size_t n = formats::encode_utf8(cp, buf);
        char32_t got = 0;
        ASSERT_EQ(formats::decode_utf8(std::string_view(buf, n), 0, got), n) << std::hex << static_cast<unsigned>(cp);
        ASSERT_EQ(static_cast<unsigned>(got), static_cast<unsigned>(cp));
    }
}

TEST(Utf8Decode, RefusesIllFormedSequences) {
    const char* cases[] = {
        "\x80",      // a continuation byte alone
        "\xC0\x80",  // overlong forms
        "\xC1\xBF",
        "\xE0\x9F\xBF",
        "\xF0\x8F\xBF\xBF",
        "\xED\xA0\x80",  // surrogates
        "\xED\xBF\xBF",
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xF5\x80\x80\x80",
        "\xFF",
        "\xE4\xB8",      // cut off by the end
        "\xE4\x41\x41",  // cut off by an ASCII byte
    };
    for (const char* bytes : cases) {
        char32_t cp = 0;
        EXPECT_EQ(formats::decode_utf8(bytes, 0, cp), 0u) << testing::PrintToString(std::string(bytes));
        EXPECT_FALSE(formats::is_valid_utf8(bytes));
    }
    // Decoding starts where it is asked to and reads no further than the text.
    char32_t cp = 0;
    EXPECT_EQ(formats::decode_utf8(std::string_view("a\xE4\xB8\xAD", 4), 1, cp), 3u);
    EXPECT_EQ(static_cast<unsigned>(cp), 0x4E2Du);
    EXPECT_EQ(formats::decode_utf8(std::string_view("\xE4\xB8\xAD", 2), 0, cp), 0u);
}

}  // namespace

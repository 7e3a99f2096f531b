#include <gtest/gtest.h>
#ifdef _WIN32
#include "formats/text/windows_iconv.h"
#else
#include <iconv.h>
#endif

#include <optional>
#include <string>

#include "formats/text_decode.h"

namespace {

// What iconv makes of `bytes` in one call: the text, or the offset it stopped at.
struct Plain {
    std::optional<std::string> text;
    std::size_t bad_offset = 0;
    bool operator==(const Plain&) const = default;
};

class PlainIconv {
public:
    explicit PlainIconv(const char* from = "GBK") : cd_(iconv_open("UTF-8", from)) {}
    ~PlainIconv() { iconv_close(cd_); }
    PlainIconv(const PlainIconv&) = delete;
    PlainIconv& operator=(const PlainIconv&) = delete;

    Plain decode(const std::string& bytes) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(bytes.size() * 3 + 8, '\0');
        char* in = const_cast<char*>(bytes.data());
        char* dst = out.data();
        std::size_t in_left = bytes.size(), dst_left = out.size();
        if (iconv(cd_, &in, &in_left, &dst, &dst_left) == static_cast<std::size_t>(-1))
            return {std::nullopt, bytes.size() - in_left};
        out.resize(out.size() - dst_left);
        return {out, 0};
    }

private:
    iconv_t cd_;
};

Plain ours(const std::string& bytes, int codepage = 936) {
    std::size_t bad = 0;
    auto text = formats::decode_codepage(bytes, codepage, &bad);
    return {text, text ? 0 : bad};
}

}  // namespace

// Every byte pair, after ASCII and before more of it, and every byte alone
// at the end: what iconv accepts is accepted alike, what it refuses is
// refused at the same byte.
TEST(GbkDecode, AgreesWithIconvOnEveryPair) {
    PlainIconv plain;
    int differences = 0;
    for (unsigned lead = 0; lead < 256; ++lead) {
        const std::string alone = std::string("x") + static_cast<char>(lead);
        if (ours(alone) != plain.decode(alone)) ++differences;
        for (unsigned trail = 0; trail < 256; ++trail) {
            const std::string bytes = alone + static_cast<char>(trail) + "yz";
            const Plain expected = plain.decode(bytes);
            if (ours(bytes) != expected && ++differences < 10)
                ADD_FAILURE() << "bytes " << std::hex << lead << " " << trail;
        }
    }
    EXPECT_EQ(differences, 0);
}

// Longer text, so that runs of ASCII meet two-byte characters at every
// alignment, including trail bytes that look like ASCII letters.
TEST(GbkDecode, AgreesWithIconvOnMixedText) {
    PlainIconv plain;
    std::string text;
    for (int k = 0; k < 40; ++k) {
        text += std::string(static_cast<std::size_t>(k % 11), 'a' + k % 26);
        text += "\x81" + std::string(1, static_cast<char>(0x40 + k)) + "\xD5\xC5";
    }
    const Plain whole = plain.decode(text);
    ASSERT_TRUE(whole.text);
    EXPECT_EQ(ours(text), whole);
    for (std::size_t at : {std::size_t{0}, std::size_t{9}, text.size() / 2, text.size() - 1}) {
        std::string broken = text;
        broken.insert(at, "\xFF");
        EXPECT_EQ(ours(broken), plain.decode(broken)) << at;
    }
}

// GB18030 in place of GBK must change nothing that GBK decodes: every byte
// pair and byte alone that GBK decodes comes out the same. What GBK refuses,
// GB18030 decodes as iconv's own GB18030 does, or refuses at the same byte.
TEST(Gb18030Decode, IsGbkWhereGbkDecodesAndIconvsGb18030Beyond) {
    const iconv_t probe = iconv_open("UTF-8", "GB18030");
    if (probe == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no GB18030 converter here (Wine has no code page 54936)";
    iconv_close(probe);
    PlainIconv gb18030("GB18030");
    int differences = 0;
    const auto check = [&](const std::string& bytes) {
        const Plain gbk = ours(bytes);
        const Plain expected = gbk.text ? gbk : gb18030.decode(bytes);
        if (ours(bytes, 54936) != expected && ++differences < 10) {
            std::string hex;
            for (unsigned char c : bytes) hex += " " + std::to_string(c);
            ADD_FAILURE() << "bytes" << hex;
        }
    };
    for (unsigned lead = 0; lead < 256; ++lead) {
        const std::string alone = std::string("x") + static_cast<char>(lead);
        check(alone);
        // 0x80 is GBK's euro sign, which iconv's GB18030 lacks: it must only
        // decode as GBK does, which the check alone shows.
        if (lead == 0x80) continue;
        for (unsigned trail = 0; trail < 256; ++trail) check(alone + static_cast<char>(trail) + "yz");
    }
    // Four-byte sequences: all of those for the BMP (first byte 81 to 84),
    // and those at the start and end of the planes beyond (90 and E3) and
    // past them (FE), which GB18030 leaves undefined.
    for (unsigned b1 : {0x81u, 0x82u, 0x83u, 0x84u, 0x90u, 0xE3u, 0xFEu})
        for (unsigned b2 = 0x30; b2 <= 0x39; ++b2)
            for (unsigned b3 = 0x81; b3 <= 0xFE; ++b3)
                for (unsigned b4 : {0x30u, 0x35u, 0x39u}) {
                    const char seq[] = {'a', static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
                                        static_cast<char>(b4), 'b'};
                    check(std::string(seq, sizeof seq));
                }
    EXPECT_EQ(differences, 0);
}

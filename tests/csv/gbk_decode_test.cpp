#include <gtest/gtest.h>
#include <iconv.h>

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
    PlainIconv() : cd_(iconv_open("UTF-8", "GBK")) {}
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

Plain ours(const std::string& bytes) {
    std::size_t bad = 0;
    auto text = formats::decode_codepage(bytes, 936, &bad);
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

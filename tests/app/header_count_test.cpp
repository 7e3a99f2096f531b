/*
 * Pins down how the text of the header-row entry becomes an int. One table lists texts that must
 * give a value, another lists texts that must throw, and blank text has a message of its own.
 * Failures inside the loops are not fatal, so one run reports every bad case.
 */
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "app/header_count.h"

TEST(HeaderCount, AcceptsSignsSpacesAndAnyDecimalDigits) {
    // Values beyond int are clamped, not refused: 2147483648 is one past INT_MAX and still gives
    // INT_MAX, while -2147483648 is exactly INT_MIN.
    const std::pair<const char*, int> cases[] = {
        {"1", 1},
        {"0", 0},
        {"-1", -1},
        {"+3", 3},
        {"  2\t", 2},
        {"\u3000" "5" "\u3000", 5},             // ideographic spaces around
        {"\uff12", 2},                          // full-width 2
        {"-\uff11\uff10", -10},                 // full-width 10, signed
        {"\u0663", 3},                          // Arabic-Indic 3
        {"\u0967\u0968", 12},                   // Devanagari 12
        {"\U0001D7D5", 7},                      // mathematical bold 7, outside the BMP
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999999999", INT_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(parse_header_count(QString::fromUtf8(text)), value) << text;
}

TEST(HeaderCount, RejectsEverythingElseWithAPlainMessage) {
    const char* const cases[] = {"abc", "1.0", "1 2", "+-1", "--1", "+", "1e3", "0x10", "1_000",
                                 "\u00b2",   // superscript two is a digit but not a decimal one
                                 "\u00bd",   // one half
                                 "\u4e09"};  // the Chinese numeral three
    for (const char* text : cases) {
        try {
            parse_header_count(QString::fromUtf8(text));
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::runtime_error& e) {
            // The message must quote the input unchanged, so "abc" gives 标题行数“abc”不是整数.
            EXPECT_EQ(std::string(e.what()), std::string("标题行数“") + text + "”不是整数");
        }
    }
    // Text of spaces alone counts as empty, unlike "+" above, which has a character but no digit.
    for (const char* blank : {"", "  "}) {
        try {
            parse_header_count(QString::fromUtf8(blank));
            ADD_FAILURE() << "blank text was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "标题行数为空，请输入一个整数");
        }
    }
}

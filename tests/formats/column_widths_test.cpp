// How wide a value shows in the default font, counted in digits: what sets
// every output column's width.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>

#include "formats/column_widths.h"

namespace {

// How many digit widths a value takes on screen.
TEST(ColumnWidths, ShownWidthOfValues) {
    const struct {
        const char* text;
        unsigned width;
    } texts[] = {
        {"", 0}, {"abc", 3}, {"北京", 4}, {"Ａ１", 4}, {"第1行\n第二行更长", 10}, {"\xF0\xA0\x80\x80", 2}, {"\xFF\xFE", 2},
    };
    for (const auto& c : texts) EXPECT_EQ(formats::shown_width(c.text), c.width) << c.text;

    const struct {
        double value;
        unsigned width;
    } numbers[] = {{0, 1}, {7, 1}, {-15, 3}, {1234.5, 6}, {0.1 + 0.2, 11}, {123456789012.0, 11}, {1e-20, 5}};
    for (const auto& c : numbers) EXPECT_EQ(formats::general_width(c.value), c.width) << c.value;
    // Amounts, thirds, tiny and huge values: as long as the shortest text that reads back, at most 11.
    const auto written = [](double v) {
        char buf[32];
        return std::min<unsigned>(static_cast<unsigned>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf), 11);
    };
    for (int i = -3000; i <= 3000; ++i)
        for (const double v : {i * 0.01, i * 1.37, i / 7.0, i * 1e-6, i * 123456.789, (i + 0.5) * 3.3e7})
            ASSERT_EQ(formats::general_width(v), written(v)) << v;

    const struct {
        double value;
        const char* code;
        unsigned width;  // room for what Excel shows, in digits, with half a digit to spare
    } formatted[] = {
        {0.155, "0.00%", 7},                        // 15.50%: "%" nearly two digits wide, "." half of one
        {1234567.5, "#,##0.00", 12},                // 1,234,567.50
        {-1234.5, "#,##0.00;[Red](#,##0.00)", 10},  // (1,234.50)
        {-1234.5, "#,##0.00", 9},                   // -1,234.50
        {1234.5, "\"¥\"#,##0.00", 9},               // ¥1,234.50
        {1234.5, "[$¥-804]#,##0", 7},               // ¥1,235
        {0.5, "0", 2},                              // 1
        {45292, "yyyy-mm-dd", 10},                  // 2024-01-01
        {45292, "yyyy\"年\"m\"月\"d\"日\"", 15},    // 2024年1月1日, counted with two-digit month and day
        {45292.5, "yyyy/m/d h:mm", 16},             // 2024/1/1 12:00
        {1.5, "[h]:mm:ss", 8},                      // 36:00:00
        {12345, "0.00E+00", 9},                     // 1.23E+04
        {5, "General", 1},
    };
    for (const auto& c : formatted) EXPECT_EQ(formats::formatted_width(c.value, c.code), c.width) << c.code;
}

}  // namespace

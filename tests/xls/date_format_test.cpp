/*
 * Checks how a number format, given as an id and a format string, is classed as a date, a time,
 * both or neither. One table pairs inputs with the expected kind, and a single loop passes each
 * row to date_kind_of_format.
 */
#include <gtest/gtest.h>

#include "formats/date_format.h"

namespace {

using formats::DateKind;
using formats::date_kind_of_format;

TEST(DateFormat, BuiltInIdsAndFormatStrings) {
    struct Case {
        int id;
        const char* code;
        // std::nullopt marks a format that shows neither a date nor a time.
        std::optional<DateKind> kind;
    };
    // Rows with an empty string are decided by the id alone. The letter m depends on its
    // neighbours: in "mmm-yy" it is a month and gives Date, in "mm:ss.0" it is minutes and gives
    // Time.
    const Case cases[] = {
        {0, "", std::nullopt},
        {14, "", DateKind::Date},
        {20, "", DateKind::Time},
        {22, "", DateKind::DateTime},
        {46, "", DateKind::Time},
        {31, "", DateKind::Date},  // East Asian yyyy"年"m"月"d"日"
        {49, "", std::nullopt},    // text
        {164, "General", std::nullopt},
        {164, "0.00", std::nullopt},
        {164, "#,##0.00_);[Red]\\(#,##0.00\\)", std::nullopt},
        {164, "yyyy-mm-dd", DateKind::Date},
        {164, "yyyy\"年\"m\"月\"d\"日\"", DateKind::Date},
        {164, "[$-804]yyyy年m月d日 dddd", DateKind::Date},
        {164, "mmm-yy", DateKind::Date},
        {164, "m/d/yy h:mm", DateKind::DateTime},
        {164, "yyyy-mm-dd hh:mm:ss.000", DateKind::DateTime},
        {164, "h:mm AM/PM", DateKind::Time},
        {164, "[h]:mm:ss", DateKind::Time},
        {164, "mm:ss.0", DateKind::Time},
        {164, "[Red][<=100]0;\"d\"0", std::nullopt},  // letters only inside quotes and brackets
        {164, "0.0\\d", std::nullopt},                  // an escaped letter
        {164, "#,##0 \"days\"", std::nullopt},
        {164, "\"Year\" 0", std::nullopt},
        {164, "_-* #,##0_-;-* #,##0_-;_-* \"-\"_-;_-@_-", std::nullopt},  // accounting: no date
        {164, "@", std::nullopt},
        {14, "0.00", std::nullopt},  // a format string the workbook gives wins over the id
    };
    for (const auto& c : cases) EXPECT_EQ(date_kind_of_format(c.id, c.code), c.kind) << c.id << " " << c.code;
}

}  // namespace

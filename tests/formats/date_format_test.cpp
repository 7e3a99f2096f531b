#include <gtest/gtest.h>

#include "formats/date_format.h"

namespace {

using formats::DateKind;
using formats::DateStyle;
using formats::date_style_of_format;

constexpr auto D = DateKind::Date;
constexpr auto DT = DateKind::DateTime;
constexpr auto T = DateKind::Time;
constexpr std::optional<DateKind> N = std::nullopt;

DateStyle all(std::optional<DateKind> kind) { return {kind, kind, kind}; }

std::string show(const DateStyle& s) {
    const auto one = [](std::optional<DateKind> k) {
        return !k ? "number" : *k == D ? "date" : *k == DT ? "date-time" : "time";
    };
    return std::string(one(s.positive)) + "/" + one(s.negative) + "/" + one(s.zero);
}

TEST(DateFormat, BuiltInIdsAndFormatStrings) {
    struct Case {
        int id;
        const char* code;
        DateStyle style;  // positive / negative / zero
    };
    const Case cases[] = {
        {0, "", all(N)},
        {14, "", all(D)},
        {20, "", all(T)},
        {22, "", all(DT)},
        {46, "", all(T)},
        {31, "", all(D)},  // East Asian yyyy"年"m"月"d"日"
        {49, "", all(N)},  // text
        {164, "General", all(N)},
        {164, "0.00", all(N)},
        {164, "#,##0.00_);[Red]\\(#,##0.00\\)", all(N)},
        {164, "yyyy-mm-dd", all(D)},
        {164, "yyyy\"年\"m\"月\"d\"日\"", all(D)},
        {164, "[$-804]yyyy年m月d日 dddd", all(D)},
        {164, "mmm-yy", all(D)},
        {164, "m/d/yy h:mm", all(DT)},
        {164, "yyyy-mm-dd hh:mm:ss.000", all(DT)},
        {164, "h:mm AM/PM", all(T)},
        {164, "[h]:mm:ss", all(T)},
        {164, "mm:ss.0", all(T)},
        {164, "[Red][<=100]0;\"d\"0", all(N)},  // letters only inside quotes and brackets
        {164, "0.0\\d", all(N)},                  // an escaped letter
        {164, "#,##0 \"days\"", all(N)},
        {164, "\"Year\" 0", all(N)},
        {164, "_-* #,##0_-;-* #,##0_-;_-* \"-\"_-;_-@_-", all(N)},  // accounting: no date
        {164, "@", all(N)},
        {14, "0.00", all(N)},  // a format string the workbook gives wins over the id
        // Sections: each sign of number is judged by the section that shows it.
        {164, "\\ dd/mm/yy\\ hh:mm:ss;dd/mm/yy\\ hh:mm:ss;_-* \"\"??_-;_-@_-", {DT, DT, N}},
        {164, "yyyy/m/d;;", {D, N, N}},                            // empty sections show nothing
        {164, "yyyy\"年\"m\"月\"d\"日\";@", {D, N, D}},                // two sections: zero goes with positive
        {164, "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", all(D)},
        {164, "[Red]yyyy-mm-dd;[Blue]\"(\"yyyy-mm-dd\")\"", all(D)},  // colours
        {164, "[h]:mm;\"-\"h:mm;\"—\"", {T, T, N}},
        {164, "m/d/yyyy;\"#;?\"m/d/yyyy;0", {D, D, N}},            // ; # ? quoted in a literal
        {164, "yy\\;mm;0", {D, N, D}},                             // an escaped ;
        {164, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)", all(N)},
        {164, "dd/mm/yyyy;dd/mm/yyyy;dd/mm/yyyy;@;extra", all(D)},  // a fifth section is ignored
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(date_style_of_format(c.id, c.code)), show(c.style)) << c.id << " " << c.code;
}

TEST(DateFormat, ValuePicksItsSection) {
    const DateStyle style{DT, D, N};
    EXPECT_EQ(style.kind_for(45000.5), DT);
    EXPECT_EQ(style.kind_for(-1), D);
    EXPECT_EQ(style.kind_for(0), N);
    EXPECT_EQ(style.kind_for(-0.0), N);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/excel_merge.h"
#include "engine/natural_order.h"
#include "support/temp_dir.h"

// Extension and join rules decide which files a merge even looks at.
TEST(Frame, ExtensionRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.xls", ".xls"}, {"a.b.xlsx", ".xlsx"}, {".xls", ""}, {"..xls", ""}, {"a", ""},
        {"A.XLS", ".XLS"}, {"a.", "."},          {"~$b.xlsx", ".xlsx"},
    };
    for (const auto& [name, ext] : cases) EXPECT_EQ(name_extension(name), ext) << name;
}

TEST(Frame, JoinRule) {
    EXPECT_EQ(join_folder("", "合并表.xls"), "合并表.xls");
    EXPECT_EQ(join_folder("/d/", "x"), "/d/x");
#ifdef _WIN32
    EXPECT_EQ(join_folder(R"(C:\d)", "x"), R"(C:\d\x)");
    EXPECT_EQ(join_folder(R"(C:\d\)", "x"), R"(C:\d\x)");
    EXPECT_EQ(join_folder("/d", "x"), R"(/d\x)");
#else
    EXPECT_EQ(join_folder("/d", "x"), "/d/x");
    EXPECT_EQ(join_folder("/d\\", "x"), "/d\\/x");  // a backslash is part of a Linux name
#endif
}

TEST(Frame, NoFolderFailsAtConstruction) {
    EXPECT_THROW(excel_merge(std::nullopt), std::runtime_error);
    const excel_merge m(std::string("/tmp/x"));
#ifdef _WIN32
    EXPECT_EQ(m._save_path, R"(/tmp/x\合并表.xls)");
#else
    EXPECT_EQ(m._save_path, "/tmp/x/合并表.xls");
#endif
}

// Progress counts files, starting at (0, total) before the first is read and
// stopping at the file that fails.
TEST(Frame, ProgressCountsFilesDone) {
    using Reports = std::vector<std::pair<std::size_t, std::size_t>>;
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files;
        Reports reports;
        bool fails;
    } cases[] = {
        {"three good files", {{"a.csv", "h\n1\n"}, {"b.csv", "h\n2\n"}, {"c.csv", "h\n3\n"}},
         {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, false},
        {"a file that fails", {{"a.csv", "h\n\"never closed\n"}}, {{0, 1}}, true},
        {"no input at all", {{"a.txt", "h\n"}}, {}, true},
    };
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        for (const auto& [name, text] : c.files) testing_support::write_file(dir / name, text);
        Reports reports;
        excel_merge merge(dir.path(), {.progress = [&](std::size_t done, std::size_t total, const std::string&) {
                              reports.emplace_back(done, total);
                          }});
        if (c.fails) {
            EXPECT_ANY_THROW(merge.workbook_csv_merge(1)) << c.what;
        } else {
            EXPECT_NO_THROW(merge.workbook_csv_merge(1)) << c.what;
        }
        EXPECT_EQ(reports, c.reports) << c.what;
    }
}

// Each list is in the order a person expects; every name must sort before
// every later one, and never the other way round.
TEST(Frame, NaturalNameOrder) {
    const std::vector<std::vector<std::string>> orders = {
        {"1月.csv", "2月.csv", "3月.csv", "10月.csv", "11月.csv", "12月.csv"},
        {"报表9.xls", "报表10.xls", "报表99.xls", "报表100.xls", "报表280.xls"},
        {"一月.xls", "二月.xls", "三月.xls", "九月.xls", "十月.xls", "十一月.xls", "十二月.xls"},
        {"销售一部.xls", "销售二部.xls", "销售三部.xls", "销售十部.xls"},
        {"第九期.csv", "第十期.csv", "第十一期.csv", "第二十期.csv", "第一百零五期.csv", "第两千期.csv"},
        {"二〇二三年.xls", "二〇二四年.xls"},
        // Digits and numerals of the same value: the written form decides, then leading zeros.
        {"01.csv", "1.csv", "一.csv", "两.csv", "二.csv", "２.csv", "3.csv"},
        {"a-1.csv", "a.csv", "a1.csv", "a一.csv", "a1a.csv", "a2.csv", "aa.csv", "a丁.csv"},
        // Equal beginnings: the shorter name first; numbers by value wherever they stand; a
        // number sorts where "0" would, so after "-" and "." and before letters.
        {"表.xls", "表.xlsx", "表1.xls", "表1.xlsx", "表2-3.xls", "表2-10.xls", "表2.xls"},
        {"x9y", "x10", "x10y2", "x10y10"},
        // Runs far past 64 bits compare by length, then digit by digit.
        {"单号99999999999999999999.csv", "单号100000000000000000000.csv", "单号100000000000000000001.csv"},
        // Code points beyond numbers: upper case before lower case, ASCII before Chinese.
        {"B.xls", "a.xls", "账单.xls"},
    };
    for (const auto& order : orders) {
        for (std::size_t i = 0; i < order.size(); ++i)
            for (std::size_t j = 0; j < order.size(); ++j)
                EXPECT_EQ(engine_detail::natural_less(order[i], order[j]), i < j) << order[i] << " / " << order[j];
    }
}

// Whatever bytes a name holds (Linux allows any but '/'), the order must be
// strict and total, or sorting would be undefined: once sorted, every name is
// below every later one and never above it. Random names built from awkward
// pieces share beginnings often, which is where a comparison can go wrong.
TEST(Frame, NaturalOrderIsTotalForAnyBytes) {
    const std::vector<std::string> pieces = {"0", "00", "1", "9", "１", "一", "十", "百", "两", "也", "二", "a", ".",
                                             "-", "\xE4\xB8", "\x80", "\xFF", "\xEF\xBC", "99999999999999999999"};
    std::vector<std::string> names = {"", "千千千千千千千千千千千千千千千千千千千千千千"};
    std::mt19937 random(15);
    for (int i = 0; i < 400; ++i) {
        std::string name;
        for (std::size_t n = random() % 5; n > 0; --n) name += pieces[random() % pieces.size()];
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    std::vector<std::string> keyed = names;
    engine_detail::sort_naturally(keyed);
    std::sort(names.begin(), names.end(), engine_detail::natural_less);
    EXPECT_EQ(keyed, names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(engine_detail::natural_less(names[i], names[i]));
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            EXPECT_TRUE(engine_detail::natural_less(names[i], names[j])) << names[i] << " / " << names[j];
            EXPECT_FALSE(engine_detail::natural_less(names[j], names[i])) << names[i] << " / " << names[j];
        }
    }
}

#include <gtest/gtest.h>

#include "engine/excel_merge.h"
#include "merge_fixture.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

using engine_test::text_rows;
using formats::Rows;
using testing_support::TempDir;

namespace {

// Writes `files` (CSV bytes) under names that put files[i] i-th, runs the
// CSV merge and reads the sheet "合并表" back with xlrd.
Rows csv_merge_of(const std::vector<std::string>& files, int n) {
    TempDir dir;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < files.size(); ++i) names.push_back("月份" + std::to_string(i) + ".csv");
    for (std::size_t i = 0; i < files.size(); ++i) testing_support::write_file(dir / names[i], files[i]);
    excel_merge(dir.path()).workbook_csv_merge(n);
    const auto sheets = engine_test::output_of(dir.path());
    EXPECT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets.at(0).name, "合并表");
    return sheets.at(0).rows;
}

}  // namespace

// The stacking rule, through the merge that feeds it plain text.
TEST(CsvMerge, StacksFilesDroppingHeaders) {
    SKIP_WITHOUT_PYTHON_READERS();
    const std::vector<std::string> three = {"h\na1\na2\n", "h\nb1\n", "h\nc1\nc2\nc3\n"};
    const struct {
        const char* what;
        std::vector<std::string> files;
        int n;
        Rows expected;
    } cases[] = {
        {"n = 1", three, 1, text_rows({{"h"}, {"a1"}, {"a2"}, {"b1"}, {"c1"}, {"c2"}, {"c3"}})},
        {"n = 0 keeps every header", three, 0,
         text_rows({{"h"}, {"a1"}, {"a2"}, {"h"}, {"b1"}, {"h"}, {"c1"}, {"c2"}, {"c3"}})},
        {"n larger than the second file", three, 3, text_rows({{"h"}, {"a1"}, {"a2"}, {"c3"}})},
        {"n = -1 keeps the last row", three, -1, text_rows({{"h"}, {"a1"}, {"a2"}, {"b1"}, {"c3"}})},
        {"n = -3 keeps a short file whole", three, -3,
         text_rows({{"h"}, {"a1"}, {"a2"}, {"h"}, {"b1"}, {"c1"}, {"c2"}, {"c3"}})},
        {"an empty first file: the next keeps its header", {"", "h\nb1\n", "h\nc1\n"}, 1,
         text_rows({{"h"}, {"b1"}, {"c1"}})},
        {"blank lines are records", {"h\n\na1\n", "\nh\nb1\n"}, 2, text_rows({{"h"}, {}, {"a1"}, {"b1"}})},
    };
    for (const auto& c : cases) EXPECT_EQ(csv_merge_of(c.files, c.n), c.expected) << c.what;
}

TEST(CsvMerge, KeepsTextAsWrittenInEitherEncoding) {
    SKIP_WITHOUT_PYTHON_READERS();
    const Rows rows = csv_merge_of(
        {
            // GBK: "姓名,编号" / "\"张三, 李四\",007"
            "\xD0\xD5\xC3\xFB,\xB1\xE0\xBA\xC5\r\n\"\xD5\xC5\xC8\xFD, \xC0\xEE\xCB\xC4\",007\r\n",
            "\xEF\xBB\xBF姓名,编号\r\n\"多行\r\n备注,\"\"引号\"\"\",0.50\r\n",
            "姓名,编号\n王五,2024-01-02,,末\n",
        },
        1);
    // xlrd reports every one of them as a text cell: nothing became a number or
    // a date. An empty field is an empty cell.
    Rows expected = text_rows({{"姓名", "编号"},
                               {"张三, 李四", "007"},
                               {"多行\n备注,\"引号\"", "0.50"},
                               {"王五", "2024-01-02", "", "末"}});
    expected[3][2] = formats::Cell{};
    EXPECT_EQ(rows, expected);
}

#include <gtest/gtest.h>

#include "engine/excel_merge.h"
#include "merge_fixture.h"
#include "support/temp_dir.h"

using engine_test::Book;
using formats::Cell;
using formats::Rows;
using testing_support::TempDir;

namespace {

const Cell kEmpty{};
Cell t(const char* s) { return std::string(s); }

// Lays out `books` in merge order, under names that mix both formats.
void lay_out(const TempDir& dir, const std::vector<Book>& books) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < books.size(); ++i) names.push_back("账单" + std::to_string(i) + (i % 2 ? ".xlsx" : ".xls"));
    std::vector<std::pair<std::string, Book>> placed;
    for (std::size_t i = 0; i < books.size(); ++i) placed.emplace_back(dir / names[i], books[i]);
    engine_test::write_books(placed);
}

// An empty first sheet (with data on a sheet behind it), then two workbooks
// whose second sheets must be ignored.
const std::vector<Book> kBooks = {
    {{}, {{t("不该出现")}}},
    {{{t("名称"), t("金额")}, {t("苹果"), 3.5}}, {{t("第二页")}}},
    {{{t("名称"), t("金额")}, {t("梨"), 2.0}, {kEmpty, t("空格前"), true}}},
};

}  // namespace

TEST(WorkbookMerge, StacksFirstSheetsOfBothFormats) {
    TempDir dir;
    lay_out(dir, kBooks);
    excel_merge(dir.path()).workbook_merge(1);
    const auto sheets = engine_test::output_of(dir.path());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "合并表");
    const Rows expected = {{t("名称"), t("金额")}, {t("苹果"), 3.5}, {t("梨"), 2.0}, {kEmpty, t("空格前"), true}};
    EXPECT_EQ(sheets[0].rows, expected);
}

TEST(WorkbookMerge, RunningAgainReplacesTheEarlierResultWithoutReadingIt) {
    TempDir dir;
    lay_out(dir, {kBooks[1]});
    excel_merge(dir.path()).workbook_merge(1);
    const auto first = engine_test::output_of(dir.path());
    excel_merge(dir.path()).workbook_merge(0);
    EXPECT_EQ(engine_test::output_of(dir.path())[0].rows, first[0].rows);
}

TEST(SheetsMerge, CopiesEachFirstSheetWhole) {
    TempDir dir;
    lay_out(dir, {kBooks[1], kBooks[0], kBooks[2]});
    excel_merge(dir.path()).workbook_sheets_merge();
    excel_merge(dir.path()).workbook_sheets_merge();  // the earlier result is no fourth input
    const auto sheets = engine_test::output_of(dir.path());
    ASSERT_EQ(sheets.size(), 3u);
    const char* names[] = {"0", "1", "2"};
    const Rows expected[] = {kBooks[1][0], {}, kBooks[2][0]};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sheets[i].name, names[i]);
        EXPECT_EQ(sheets[i].rows, expected[i]) << i;
    }
}

#include <gtest/gtest.h>

#include "engine/excel_merge.h"
#include "formats/xls_writer.h"
#include "merge_fixture.h"
#include "support/temp_dir.h"

using engine_test::Book;
using formats::Cell;
using formats::Rows;
using testing_support::TempDir;

namespace {

const Cell kEmpty{};
Cell t(const char* s) { return std::string(s); }

// Lays out `books` in listing order, under names that mix both formats.
void lay_out(const TempDir& dir, const std::vector<Book>& books) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < books.size(); ++i) names.push_back("账单" + std::to_string(i) + (i % 2 ? ".xlsx" : ".xls"));
    const auto order = engine_test::create_in_listing_order(dir.path(), names);
    std::vector<std::pair<std::string, Book>> placed;
    for (std::size_t i = 0; i < books.size(); ++i) placed.emplace_back(dir / order[i], books[i]);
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

namespace {

// A workbook of `count` rows with one number each, 1 to `count`, written by
// our own writer: python would take long over sheets this size.
void write_numbers(const std::string& path, std::uint32_t count) {
    formats::XlsWorkbook book;
    formats::XlsSheet& sheet = book.add_sheet("S");
    for (std::uint32_t r = 0; r < count; ++r) sheet.write(r, 0, static_cast<double>(r + 1));
    book.save(path);
}

}  // namespace

// The workbook merge places rows as it reads them; the header rule and the
// sheet's 65,536 rows must come out as when whole files were placed: the
// second file fills the sheet exactly, or overflows it by one row.
TEST(WorkbookMerge, HeaderRowsAndTheSheetLimitHoldWhileStacking) {
    const struct {
        int n;
        std::uint32_t second_rows;
        bool fits;
    } cases[] = {
        {1, 3, true},    // 65,534 + 3 - 1
        {1, 4, false},
        {0, 2, true},
        {-2, 9, true},   // only the last two are kept
        {-3, 9, false},
        {3, 2, true},    // a file shorter than its header rows adds nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n) + ", second file of " + std::to_string(c.second_rows) + " rows");
        TempDir dir;
        const auto order = engine_test::create_in_listing_order(dir.path(), {"大.xls", "小.xls"});
        write_numbers(dir / order[0], c.n == 3 ? 65536 : 65534);
        write_numbers(dir / order[1], c.second_rows);
        const std::string failure = engine_test::failure_of([&] { excel_merge(dir.path()).workbook_merge(c.n); });
        if (!c.fits) {
            EXPECT_EQ(failure, "错误的原因是：“" + order[1] + "” 合并后的行数超过 .xls 格式上限 65536 行");
            continue;
        }
        ASSERT_EQ(failure, "(no failure)");
        const auto sheets = engine_test::output_of(dir.path());
        ASSERT_EQ(sheets.at(0).rows.size(), 65536u);
        EXPECT_EQ(sheets[0].rows.back(), (formats::Row{static_cast<double>(c.n == 3 ? 65536 : c.second_rows)}));
    }
}

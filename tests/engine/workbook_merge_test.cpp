#include <gtest/gtest.h>

#include <filesystem>

#include "engine/excel_merge.h"
#include "formats/path.h"
#include "formats/xls_writer.h"
#include "merge_fixture.h"
#include "support/temp_dir.h"
#include "support/utf16_bytes.h"
#include "support/xlrd_read.h"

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
    SKIP_WITHOUT_PYTHON_READERS();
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
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    lay_out(dir, {kBooks[1]});
    excel_merge(dir.path()).workbook_merge(1);
    const auto first = engine_test::output_of(dir.path());
    excel_merge(dir.path()).workbook_merge(0);
    EXPECT_EQ(engine_test::output_of(dir.path())[0].rows, first[0].rows);
}

TEST(SheetsMerge, CopiesEachFirstSheetWhole) {
    SKIP_WITHOUT_PYTHON_READERS();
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

// What business systems save as "Excel" beside a real workbook: an HTML
// statement, an XML Spreadsheet bill, Excel's own "Unicode text" and comma
// text in GB18030, each with a header row, all merged onto one sheet.
TEST(WorkbookMerge, ReadsFilesThatOnlyLookLikeWorkbooks) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    std::filesystem::copy_file(formats::to_path(SOURCE_DIR "/tests/corpus/calamine/temperature.xlsx"),
                               formats::to_path(dir / "1 工作簿.xlsx"));
    testing_support::write_file(
        dir / "2 网页.xls",
        "<html><head><meta charset=\"utf-8\"></head><body><table>"
        "<tr><th>label</th><th>value</th></tr>"
        "<tr><td rowspan=\"2\">网&amp;页</td><td colspan=\"2\">第一行<br>第二行</td><td>末</td></tr>"
        "<tr><td>0.50</td></tr></table></body></html>");
    testing_support::write_file(
        dir / "3 账单.xls",
        "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"账单\"><Table>"
        "<Row><Cell><Data ss:Type=\"String\">label</Data></Cell></Row>"
        "<Row><Cell><Data ss:Type=\"String\">账单</Data></Cell><Cell><Data ss:Type=\"Number\">12.5</Data></Cell>"
        "<Cell><Data ss:Type=\"Boolean\">1</Data></Cell></Row></Table></Worksheet></Workbook>");
    testing_support::write_file(dir / "4 文本.xls", testing_support::utf16_bytes(u"label\tvalue\r\n文本\t007\r\n", false));
    // "label,value\n逗号,𠀀" with U+20000 in GB18030's four bytes; "逗号" is B6BA BAC5.
    testing_support::write_file(dir / "5 逗号.xlsx", "label,value\n\xB6\xBA\xBA\xC5,\x95\x32\x82\x36\n");

    excel_merge(dir.path()).workbook_merge(1);
    const auto sheets = engine_test::output_of(dir.path());
    ASSERT_EQ(sheets.size(), 1u);
    const Rows expected = {
        {t("label"), t("value")}, {t("celsius"), 22.2222}, {t("fahrenheit"), 72.0},
        {t("网&页"), t("第一行\n第二行"), kEmpty, t("末")}, {kEmpty, t("0.50")},
        {t("账单"), 12.5, true},
        {t("文本"), t("007")},
        {t("逗号"), t("𠀀")},
    };
    EXPECT_EQ(sheets[0].rows, expected);

    excel_merge(dir.path()).workbook_sheets_merge();
    const auto copies = engine_test::output_of(dir.path());
    ASSERT_EQ(copies.size(), 5u);
    EXPECT_EQ(copies[3].rows, (Rows{{t("label"), t("value")}, {t("文本"), t("007")}}));
}

namespace {

// A workbook of `count` rows with one number each, 1 to `count`, written by
// our own writer: python would take long over sheets this size.
void write_numbers(const std::string& path, std::uint32_t count) {
    const auto book_owned = formats::make_xls_workbook();
    auto& book = *book_owned;
    formats::SheetWriter& sheet = book.add_sheet("S");
    for (std::uint32_t r = 0; r < count; ++r) sheet.write(r, 0, static_cast<double>(r + 1));
    book.save(path);
}

}  // namespace

// The workbook merge places rows as it reads them; the header rule and the
// sheet's 65,536 rows must come out as when whole files were placed: the
// second file fills the sheet exactly, or overflows it by one row.
TEST(WorkbookMerge, HeaderRowsAndTheSheetLimitHoldWhileStacking) {
    SKIP_WITHOUT_PYTHON_READERS();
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
        const std::vector<std::string> order = {"1 大.xls", "2 小.xls"};  // in the order they are merged
        write_numbers(dir / order[0], c.n == 3 ? 65536 : 65534);
        write_numbers(dir / order[1], c.second_rows);
        const std::string failure = engine_test::failure_of([&] { excel_merge(dir.path()).workbook_merge(c.n); });
        if (!c.fits) {
            EXPECT_EQ(failure, "错误的原因是：“" + order[1] +
                                   "” 合并后的行数超过 .xls 格式上限 65536 行");
            continue;
        }
        ASSERT_EQ(failure, "(no failure)");
        const auto sheets = engine_test::output_of(dir.path());
        ASSERT_EQ(sheets.at(0).rows.size(), 65536u);
        EXPECT_EQ(sheets[0].rows.back(), (formats::Row{static_cast<double>(c.n == 3 ? 65536 : c.second_rows)}));
    }
}

// Number formats and column widths as the writer stores them, read back with
// xlrd.
#include <gtest/gtest.h>

#include <string>

#include "formats/xls_writer.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

using formats::DateKind;
using formats::DateTime;
using formats::FormatId;

namespace {

// Kept formats travel to the cells that name them; one code is one format,
// and General, or a text cell, asks for none.
TEST(NumberFormats, CellsShowTheirCodes) {
    SKIP_WITHOUT_PYTHON_READERS();
    const auto book_owned = formats::make_xls_workbook();
    auto& book = *book_owned;
    const FormatId percent = book.number_format("0.00%");
    const FormatId yuan = book.number_format("\"¥\"#,##0.00;[Red]\"¥\"-#,##0.00");
    const FormatId chinese_date = book.number_format("yyyy\"年\"m\"月\"d\"日\"");
    EXPECT_EQ(book.number_format("0.00%"), percent);
    EXPECT_EQ(book.number_format("General"), formats::kGeneralFormat);
    EXPECT_EQ(book.number_format(""), formats::kGeneralFormat);
    auto& sheet = book.add_sheet("合并表");
    sheet.write(0, 0, 0.155, percent);
    sheet.write(0, 1, -1234.5, yuan);
    sheet.write(0, 2, DateTime{45292, DateKind::Date}, chinese_date);
    sheet.write(0, 3, DateTime{45292, DateKind::Date});
    sheet.write(0, 4, 7.0);
    sheet.write(0, 5, std::string("文字"), percent);
    sheet.write(1, 0, 0.5, percent);
    testing_support::TempDir dir;
    book.save(dir / "t.xls");
    const auto read = testing_support::read_with_xlrd(dir / "t.xls").at(0);
    const std::map<std::pair<std::size_t, std::size_t>, std::string> expected = {
        {{0, 0}, "0.00%"}, {{0, 1}, "\"¥\"#,##0.00;[Red]\"¥\"-#,##0.00"}, {{0, 2}, "yyyy\"年\"m\"月\"d\"日\""},
        {{0, 3}, "yyyy-mm-dd"}, {{0, 4}, "General"}, {{1, 0}, "0.00%"}};
    EXPECT_EQ(read.number_formats, expected);
    EXPECT_EQ(read.rows[0][2], formats::Cell(DateTime{45292, DateKind::Date}));
    EXPECT_EQ(read.rows[0][5], formats::Cell(std::string("文字")));
}

// Past the number of FORMAT records Excel 97-2003 reads, further codes fall
// back: numbers to General, dates to the writer's own pattern, so that a
// date never shows as a bare serial. Codes known to Excel by number need no
// record and are never refused.
TEST(NumberFormats, PastTheLimitCellsFallBack) {
    SKIP_WITHOUT_PYTHON_READERS();
    const auto book_owned = formats::make_xls_workbook();
    auto& book = *book_owned;
    auto& sheet = book.add_sheet("合并表");
    const std::size_t room = book.limits().number_formats;
    for (std::uint32_t i = 0; i < room + 5; ++i) {
        const FormatId id = book.number_format("0." + std::string(i + 1, '0') + "\"元\"");
        EXPECT_EQ(id == formats::kGeneralFormat, i >= room) << i;
        sheet.write(i, 0, 1.5, id);
        sheet.write(i, 1, DateTime{45292.5, DateKind::DateTime}, id);
    }
    EXPECT_NE(book.number_format("#,##0.00"), formats::kGeneralFormat);
    testing_support::TempDir dir;
    book.save(dir / "t.xls");
    const auto read = testing_support::read_with_xlrd(dir / "t.xls").at(0);
    EXPECT_EQ(read.number_formats.at({room - 1, 0}), "0." + std::string(room, '0') + "\"元\"");
    EXPECT_EQ(read.number_formats.at({room, 0}), "General");
    EXPECT_EQ(read.number_formats.at({room, 1}), "yyyy-mm-dd hh:mm:ss");
    EXPECT_EQ(read.rows[room][1], formats::Cell(DateTime{45292.5, DateKind::DateTime}));
}

TEST(ColumnWidths, SetWidthsReadBack) {
    SKIP_WITHOUT_PYTHON_READERS();
    const auto book_owned = formats::make_xls_workbook();
    auto& book = *book_owned;
    auto& sheet = book.add_sheet("合并表");
    sheet.write(0, 0, 1.0);
    for (std::uint32_t col : {0u, 1u, 2u, 5u}) sheet.set_column_width(col, col == 5 ? 30 : 12);
    testing_support::TempDir dir;
    book.save(dir / "t.xls");
    const std::map<std::size_t, int> expected = {{0, 12 * 256 + 182}, {1, 12 * 256 + 182}, {2, 12 * 256 + 182},
                                                 {5, 30 * 256 + 182}};
    EXPECT_EQ(testing_support::read_with_xlrd(dir / "t.xls").at(0).column_widths, expected);
}

}  // namespace

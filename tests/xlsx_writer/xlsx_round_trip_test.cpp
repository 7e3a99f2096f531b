// Our .xlsx output read back by python3-openpyxl and by our own reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "formats/workbook_reader.h"
#include "formats/xlsx_writer.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"
#include "support/rows_text.h"

using formats::Cell;
using formats::CellError;
using formats::DateKind;
using formats::DateTime;
using formats::ErrorCode;
using formats::Rows;
using testing_support::trimmed;
using testing_support::show;

namespace {

// What a sheet should hold after the writes a test makes through it: later
// writes to a cell replace earlier ones, an empty value clears it.
class Mirror {
public:
    explicit Mirror(formats::SheetWriter& sheet) : sheet_(sheet) {}
    void put(std::uint32_t r, std::uint32_t c, const Cell& v, formats::FormatId f = formats::kGeneralFormat) {
        sheet_.write(r, c, v, f);
        if (rows_.size() <= r) rows_.resize(r + 1);
        if (rows_[r].size() <= c) rows_[r].resize(c + 1);
        rows_[r][c] = v;
    }
    Rows expected() const { return trimmed(rows_); }

private:
    formats::SheetWriter& sheet_;
    Rows rows_;
};

}  // namespace

TEST(XlsxRoundTrip, EveryKindOfCellReadsBackAlike) {
    SKIP_WITHOUT_PYTHON_READERS();
    testing_support::TempDir dir;
    const std::string path = dir / "合并表.xlsx";
    const auto book_owned = formats::make_xlsx_workbook();
    auto& book = *book_owned;
    const formats::FormatId percent = book.number_format("0.00%");
    const formats::FormatId chinese_date = book.number_format("yyyy\"年\"m\"月\"d\"日\"");
    EXPECT_EQ(book.number_format("0.00%"), percent);
    EXPECT_EQ(book.number_format("General"), formats::kGeneralFormat);

    Mirror first(book.add_sheet("合并表"));
    const std::vector<Cell> texts = {
        std::string("ASCII"),          std::string("中文文本"),      std::string("emoji 😀👍🏽"),
        std::string("tab\tnew\nline"), std::string("  两端有空格 "), std::string("<b>&amp;\"'</b>"),
        std::string(32767, 'x')};
    const std::vector<Cell> numbers = {0.0,          -1.0, 3.14, 0.1, 1e308, -2.5e-5, 4.9e-324, 9007199254740993.0,
                                       123456789.123};
    const std::vector<Cell> others = {true,
                                      false,
                                      CellError{ErrorCode::Null},
                                      CellError{ErrorCode::DivZero},
                                      CellError{ErrorCode::Value},
                                      CellError{ErrorCode::Ref},
                                      CellError{ErrorCode::Name},
                                      CellError{ErrorCode::Num},
                                      CellError{ErrorCode::NA}};
    const std::vector<Cell> dates = {DateTime{45000, DateKind::Date}, DateTime{45000.5, DateKind::DateTime},
                                     DateTime{0.75, DateKind::Time}};
    for (std::uint32_t c = 0; c < texts.size(); ++c) first.put(0, c, texts[c]);
    for (std::uint32_t c = 0; c < numbers.size(); ++c) first.put(1, c, numbers[c]);
    for (std::uint32_t c = 0; c < others.size(); ++c) first.put(2, c, others[c]);
    for (std::uint32_t c = 0; c < dates.size(); ++c) first.put(3, c, dates[c]);
    first.put(4, 0, 0.125, percent);
    first.put(4, 1, DateTime{45000, DateKind::Date}, chinese_date);
    first.put(4, 2, DateTime{45000, DateKind::Date}, percent);  // kept format wins
    first.put(6, 16383, std::string("最右一列"));
    formats::SheetWriter& second_sheet = book.add_sheet_named_after("第二页:[1]");
    Mirror second(second_sheet);
    second.put(0, 0, std::string("第二页"));
    second.put(2, 3, 7.0);
    second_sheet.set_column_width(0, 12);
    second_sheet.set_column_width(3, 300);  // past what Excel shows
    book.save(path);

    const auto sheets = testing_support::read_with_openpyxl(path);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, "合并表");
    EXPECT_EQ(sheets[1].name, "第二页__1_");
    Rows expected = first.expected();
    expected[4][2] = 45000.0;  // shown as a percentage, it reads back as a number
    EXPECT_EQ(trimmed(sheets[0].rows), expected) << show(trimmed(sheets[0].rows));
    EXPECT_EQ(trimmed(sheets[1].rows), second.expected());
    EXPECT_EQ(sheets[0].number_formats.at({4, 0}), "0.00%");
    EXPECT_EQ(sheets[0].number_formats.at({4, 1}), "yyyy\"年\"m\"月\"d\"日\"");
    EXPECT_EQ(sheets[0].number_formats.at({3, 0}), "yyyy-mm-dd");
    EXPECT_EQ(sheets[0].number_formats.at({3, 1}), "yyyy-mm-dd hh:mm:ss");
    EXPECT_EQ(sheets[0].number_formats.at({3, 2}), "hh:mm:ss");
    EXPECT_EQ(sheets[0].number_formats.at({1, 0}), "General");
    // Widths as the .xls writer sets them: the digits plus 5 pixels of margin.
    EXPECT_EQ(sheets[1].column_widths, (std::map<std::size_t, int>{{0, 12 * 256 + 182}, {3, 255 * 256 + 182}}));

    EXPECT_EQ(trimmed(formats::read_first_sheet(path)), expected);
}

TEST(XlsxRoundTrip, TextXmlCannotCarryAsItIsComesBackWhole) {
    testing_support::TempDir dir;
    const std::string path = dir / "t.xlsx";
    const auto book_owned = formats::make_xlsx_workbook();
    auto& book = *book_owned;
    Mirror sheet(book.add_sheet("Sheet1"));
    const std::vector<std::string> texts = {"bell\x07 and nul\x01",
                                            "carriage\r\nreturn",
                                            "_x0041_ stays as typed",
                                            "\xEF\xBF\xBE\xEF\xBF\xBF",
                                            " ",
                                            "\n",
                                            "",
                                            std::string(1, '_')};
    for (std::uint32_t r = 0; r < texts.size(); ++r) sheet.put(r, 0, texts[r]);
    // NaN and infinities have no place in the file; like the .xls writer, #NUM!.
    sheet.put(0, 1, std::numeric_limits<double>::quiet_NaN());
    sheet.put(1, 1, -std::numeric_limits<double>::infinity());
    book.save(path);

    Rows expected = sheet.expected();
    expected[0][1] = CellError{ErrorCode::Num};
    expected[1][1] = CellError{ErrorCode::Num};
    EXPECT_EQ(trimmed(formats::read_first_sheet(path)), expected) << show(formats::read_first_sheet(path));
    // Invalid UTF-8 is replaced, as the .xls writer does.
    const auto bad_owned = formats::make_xlsx_workbook();
    auto& bad = *bad_owned;
    bad.add_sheet("Sheet1").write_text(0, 0,
                                       "a\xFF"
                                       "b");
    bad.save(path);
    EXPECT_EQ(formats::read_first_sheet(path), (Rows{{std::string("a\xEF\xBF\xBD"
                                                                  "b")}}));
}

// Rows go into the file as a merge moves past them; a cell that comes for a
// row already stored (a header found in a later file, an input listing its
// rows out of order, sheets written in turns) is merged in at the save.
TEST(XlsxRoundTrip, CellsComingInAnyOrderLandInTheirPlaces) {
    SKIP_WITHOUT_PYTHON_READERS();
    testing_support::TempDir dir;
    const std::string path = dir / "o.xlsx";
    const auto book_owned = formats::make_xlsx_workbook();
    auto& book = *book_owned;
    Mirror a(book.add_sheet("a"));
    Mirror b(book.add_sheet("b"));
    constexpr std::uint32_t kRows = 40000;  // well past what is held in memory
    for (std::uint32_t r = 0; r < kRows; ++r) {
        if (r % 1000 == 500) continue;  // rows left empty for now
        a.put(r, 0, static_cast<double>(r));
        a.put(r, 2, "第" + std::to_string(r) + "行");
        if (r % 10000 == 0) b.put(r / 10000, 0, static_cast<double>(r));  // switching sheets in between
    }
    a.put(0, 5, std::string("后来的标题"));      // a header row, still in memory
    a.put(150, 1, std::string("早已写出的行"));  // compressed already
    a.put(150, 0, std::string("换掉了"));        // replaces a stored cell
    a.put(151, 2, Cell());                       // clears one
    a.put(1500, 1, true);                        // a row that had nothing
    a.put(kRows + 5, 0, 1.0);
    a.put(3, 3, 1.0);
    a.put(3, 1, 2.0);  // columns out of order within a row
    a.put(3, 3, Cell());
    b.put(0, 1, std::string("b 的后来"));
    book.save(path);

    const Rows got = formats::read_first_sheet(path);
    EXPECT_TRUE(trimmed(got) == a.expected());
    const auto sheets = testing_support::read_with_openpyxl(path, false);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_TRUE(trimmed(sheets[0].rows) == a.expected());
    EXPECT_EQ(trimmed(sheets[1].rows), b.expected());
}

// A save writes what the workbook holds and leaves it whole: a second save,
// after more writes (one into rows compressed already), holds them all.
TEST(XlsxRoundTrip, SavingTwiceWithWritesBetween) {
    testing_support::TempDir dir;
    const auto book_owned = formats::make_xlsx_workbook();
    auto& book = *book_owned;
    Mirror sheet(book.add_sheet("合并表"));
    for (std::uint32_t r = 0; r < 20000; ++r) sheet.put(r, 0, "第" + std::to_string(r) + "行");
    const Rows first = sheet.expected();
    book.save(dir / "1.xlsx");
    sheet.put(10, 1, 2.5);
    sheet.put(30000, 0, std::string("后来"));
    book.save(dir / "2.xlsx");
    EXPECT_TRUE(trimmed(formats::read_first_sheet(dir / "1.xlsx")) == first);
    EXPECT_TRUE(trimmed(formats::read_first_sheet(dir / "2.xlsx")) == sheet.expected());
}

TEST(XlsxRoundTrip, HundredThousandRowsReadBackCellForCell) {
    SKIP_WITHOUT_PYTHON_READERS();
    testing_support::TempDir dir;
    const std::string path = dir / "big.xlsx";
    const auto book_owned = formats::make_xlsx_workbook();
    auto& book = *book_owned;
    Mirror sheet(book.add_sheet("合并表"));
    constexpr std::uint32_t kRows = 100000;
    for (std::uint32_t r = 0; r < kRows; ++r) {
        sheet.put(r, 0, r * 0.37);
        sheet.put(r, 1, "客户" + std::to_string(r));
        sheet.put(r, 2, r % 10 < 3 ? "重复-" + std::to_string(r % 97) : "独有-" + std::to_string(r));
        sheet.put(r, 3, DateTime{40000.0 + r % 5000, DateKind::Date});
        sheet.put(r, 4, r % 2 == 0);
    }
    book.save(path);

    const Rows expected = sheet.expected();
    EXPECT_TRUE(trimmed(formats::read_first_sheet(path)) == expected);
    const auto sheets = testing_support::read_with_openpyxl(path, false);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].rows.size(), kRows);
    EXPECT_TRUE(trimmed(sheets[0].rows) == expected);
}

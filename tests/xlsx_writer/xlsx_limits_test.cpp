// What an .xlsx sheet cannot hold is refused with a message, never cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "formats/xlsx_writer.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"

using testing_support::failure_of;

TEST(XlsxLimits, CellsOutsideTheFormatAreRefused) {
    const auto book_owned = formats::make_xlsx_workbook();
    auto& book = *book_owned;
    formats::SheetWriter& s = book.add_sheet("Sheet1");
    struct Case {
        // Held as a closure so that nothing is written until the loop passes it to failure_of,
        // which turns the outcome into text to compare.
        std::function<void()> write;
        std::string failure;
    };
    // Each emoji is one code point but two UTF-16 units, so 16383 of them make 32766: one more "a"
    // just fits at 32767, while one more emoji reaches 32768 and is refused.
    const std::string emoji = [] {
        std::string t;
        for (int i = 0; i < 16383; ++i) t += "😀";
        return t;
    }();
    // Indexes are zero-based, so row 1048575 and column 16383 are the last that fit. The cases
    // share one book, and "SHEET1" clashes with the "Sheet1" added above because sheet names
    // ignore case.
    const Case cases[] = {
        {[&] { s.write(1048575, 16383, 1.0); }, "(no failure)"},
        {[&] { s.write(1048576, 0, 1.0); }, "行数超过 .xlsx 格式上限 1048576 行"},
        {[&] { s.write_text(0, 16384, "x"); }, "列数超过 .xlsx 格式上限 16384 列"},
        {[&] { s.write_text(0, 0, std::string(32767, 'x')); }, "(no failure)"},
        {[&] { s.write_text(0, 0, std::string(32768, 'x')); }, "文本长度超过 .xlsx 格式上限 32767 个字符"},
        {[&] { s.write(0, 0, formats::Cell(emoji + "a")); }, "(no failure)"},  // 32767 UTF-16 units
        {[&] { s.write(0, 0, formats::Cell(emoji + "😀")); }, "文本长度超过 .xlsx 格式上限 32767 个字符"},
        {[&] { book.add_sheet("SHEET1"); }, "工作表名称“SHEET1”与已有的工作表重名"},
        {[&] { book.add_sheet("a/b"); }, "工作表名称“a/b”含有 .xlsx 格式不允许的字符“/”（不能使用 []:*?/\\）"},
        {[&] { book.add_sheet(std::string(32, 'a')); },
         "工作表名称“" + std::string(32, 'a') + "”超过 .xlsx 格式上限 31 个字符"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure_of(c.write), c.failure);
    // Limits are counts, one more than the highest index accepted.
    EXPECT_EQ(book.limits().rows, 1048576u);
    EXPECT_EQ(book.limits().cols, 16384u);
}

TEST(XlsxLimits, WorkbookWithoutSheetsIsNotSaved) {
    testing_support::TempDir dir;
    const auto book_owned = formats::make_xlsx_workbook();
    auto& book = *book_owned;
    EXPECT_NE(failure_of([&] { book.save(dir / "x.xlsx"); }).find("工作簿里没有工作表"), std::string::npos);
    // The refused save must not leave a file behind either.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.xlsx"));
}

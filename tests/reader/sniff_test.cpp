// The format of a file named .xls is told from its content.
#include <gtest/gtest.h>

#include "../xls/biff_builder.h"
#include "formats/workbook_reader.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"

namespace {

TEST(XlsSniff, TextUnderAnXlsNameFailsSayingWhatItIs) {
    testing_support::TempDir dir;
    // Text with neither tabs nor commas is no table saved as text.
    testing_support::write_file(dir / "账单.xls", "交易号：T001\n金额：12.5\n");
    EXPECT_EQ(testing_support::failure_of([&] { formats::read_first_sheet(dir / "账单.xls"); }),
              "“账单.xls” 不是 Excel 工作簿，看起来是一个纯文本文件");
}

TEST(XlsSniff, CompoundFileAndBareOldStreamBothRead) {
    testing_support::TempDir dir;
    biff::Book book;
    book.sheets.push_back({0, {biff::number(0, 0, 42)}});
    testing_support::write_file(dir / "工作簿.xls", biff::xls_file(book));
    EXPECT_EQ(formats::read_first_sheet(dir / "工作簿.xls"), (formats::Rows{{42.0}}));

    const formats::Rows old = formats::read_first_sheet(SOURCE_DIR "/tests/corpus/xlrd/biff4_no_format_no_window2.xls");
    ASSERT_FALSE(old.empty());
    EXPECT_EQ(old[0][0], formats::Cell(std::string("ID")));
}

}  // namespace

// The format's limits end in a clear Chinese message and leave the workbook as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "formats/xls_writer.h"
#include "sst_fixture.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"
#include "support/failure_of.h"

namespace {

using ::testing::HasSubstr;

using testing_support::failure_of;
using writer_test::repeat;

// Rows and columns count from zero, so row 65536 and column 256 are the first ones refused. For
// text the limit is 32767 UTF-16 units: 16384 emoji make 32768 units, one too many.
TEST(Limits, CellsOutsideTheFormatAreRefused) {
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    auto& s = wb.add_sheet("合并表");
    const std::string too_many_rows = "行数超过 .xls 格式上限 65536 行";
    const std::string too_many_cols = "列数超过 .xls 格式上限 256 列";
    const std::string too_long = "文本长度超过 .xls 格式上限 32767 个字符";
    EXPECT_EQ(failure_of([&] { s.write(65536, 0, 1.0); }), too_many_rows);
    EXPECT_EQ(failure_of([&] { s.write(0, 256, 1.0); }), too_many_cols);
    EXPECT_EQ(failure_of([&] { s.write(0, 0, std::string(32768, 'x')); }), too_long);
    EXPECT_EQ(failure_of([&] { s.write(0, 0, repeat("中", 32768)); }), too_long);
    // Characters outside the BMP take two UTF-16 units each.
    EXPECT_EQ(failure_of([&] { s.write(0, 0, repeat("😀", 16384)); }), too_long);
    // The last row, the last column and the longest text are all accepted at once, so none of the
    // three limits is set one too low.
    EXPECT_EQ(failure_of([&] { s.write(65535, 255, std::string(32767, 'x')); }), "(no failure)");
}

TEST(Limits, SheetNamesExcelRefuses) {
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    wb.add_sheet("合并表");
    wb.add_sheet("Sheet");
    // Each name comes with only a fragment of its message, hence HasSubstr below. The two
    // duplicate cases depend on the sheets added above.
    const std::pair<std::string, std::string> cases[] = {
        {"", "工作表名称不能为空"},
        {std::string(32, 'a'), "超过 .xls 格式上限 31 个字符"},
        {repeat("表", 32), "超过 .xls 格式上限 31 个字符"},
        {"a[b", "不允许的字符“[”"},
        {"a]b", "不允许的字符“]”"},
        {"a:b", "不允许的字符“:”"},
        {"a*b", "不允许的字符“*”"},
        {"a?b", "不允许的字符“?”"},
        {"a/b", "不允许的字符“/”"},
        {"a\\b", "不允许的字符“\\”"},
        {"合并表", "与已有的工作表重名"},
        {"SHEET", "与已有的工作表重名"},  // Excel ignores the case of letters
    };
    for (const auto& [name, want] : cases)
        EXPECT_THAT(failure_of([&] { wb.add_sheet(name); }), HasSubstr(want)) << name;
    // 31 Chinese characters take 93 bytes in UTF-8, so this passes only if the limit counts
    // characters and not bytes.
    EXPECT_EQ(failure_of([&] { wb.add_sheet(repeat("表", 31)); }), "(no failure)");
}

TEST(Limits, RefusedWritesLeaveTheWorkbookIntact) {
    SKIP_WITHOUT_PYTHON_READERS();
    testing_support::TempDir dir;
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    auto& s = wb.add_sheet("合并表");
    s.write(0, 0, std::string("kept"));
    // Aimed at the cell that already holds "kept": a write that cleared the cell before checking
    // the length would lose that text.
    EXPECT_THROW(s.write(0, 0, std::string(40000, 'x')), std::runtime_error);
    EXPECT_THROW(s.write(70000, 0, 1.0), std::runtime_error);
    EXPECT_THROW(wb.add_sheet("合并表"), std::runtime_error);
    wb.save(dir / "合并表.xls");
    const auto got = testing_support::read_with_xlrd(dir / "合并表.xls");
    // One sheet shows that the refused duplicate name added nothing. The single row below shows
    // that the refused write to row 70000 did not stretch the sheet.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rows, formats::Rows{{std::string("kept")}});
}

}  // namespace

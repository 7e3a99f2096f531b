// "合并表.xlsx": every merge, with its options, gives the same sheets, values,
// types, formats and widths as "合并表.xls", read back by python3-openpyxl
// beside python3-xlrd.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/excel_merge.h"
#include "merge_fixture.h"
#include "support/temp_dir.h"
#include "support/rows_text.h"
#include "support/xlrd_read.h"

using formats::Rows;
using testing_support::trimmed;
using testing_support::TempDir;

TEST(XlsxOutput, SameSheetsAsTheXlsOutput) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    testing_support::write_file(dir / "一月.csv", "日期,名称,金额\n2024-01-05,苹果,\"1,234.5\"\n ,梨 ,7\n");
    testing_support::write_file(dir / "二月.csv", "日期,金额,备注,名称\n2024-02-01,3,很长的一段备注文字,桃\n");
    engine_test::write_books({{dir / "甲.xlsx", {{{std::string("名称"), std::string("数量")},
                                                    {std::string("苹果"), 3.5},
                                                    {std::string("梨"), true}}}},
                              {dir / "乙.xls", {{{std::string("数量"), std::string("名称"), std::string("新")},
                                                  {2.0, std::string("桃"), std::string("x")}}}}});
    const struct {
        const char* what;
        std::function<void(excel_merge&)> run;
        std::function<void(MergeOptions&)> set;
    } cases[] = {
        {"csv", [](excel_merge& m) { m.workbook_csv_merge(1); }, [](MergeOptions&) {}},
        {"csv, every option", [](excel_merge& m) { m.workbook_csv_merge(1); },
         [](MergeOptions& o) { o.source_column = o.align_headers = o.numbers = true; }},
        {"workbooks", [](excel_merge& m) { m.workbook_merge(1); },
         [](MergeOptions& o) { o.source_column = o.align_headers = o.keep_formats = true; }},
        {"sheets", [](excel_merge& m) { m.workbook_sheets_merge(); },
         [](MergeOptions& o) { o.sheet_names = o.keep_formats = true; }},
    };
    for (const auto& c : cases) {
        for (const bool xlsx : {false, true}) {
            MergeOptions options;
            c.set(options);
            options.xlsx = xlsx;
            excel_merge merge(dir.path(), options);
            EXPECT_EQ(merge._save_path, dir / (xlsx ? "合并表.xlsx" : "合并表.xls"));
            c.run(merge);
        }
        const auto xls = testing_support::read_with_xlrd(dir / "合并表.xls");
        const auto xlsx = testing_support::read_with_openpyxl(dir / "合并表.xlsx");
        ASSERT_EQ(xls.size(), xlsx.size()) << c.what;
        for (std::size_t i = 0; i < xls.size(); ++i) {
            EXPECT_EQ(xls[i].name, xlsx[i].name) << c.what;
            EXPECT_EQ(trimmed(xls[i].rows), trimmed(xlsx[i].rows)) << c.what;
            EXPECT_EQ(xls[i].column_widths, xlsx[i].column_widths) << c.what;
            EXPECT_EQ(xls[i].number_formats, xlsx[i].number_formats) << c.what;
        }
    }
}

// Past 256 columns, the .xls merge stops with the way out named; the .xlsx
// merge holds them.
TEST(XlsxOutput, HoldsWhatAnXlsSheetCannot) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    std::string wide;
    for (int c = 0; c < 300; ++c) wide += (c ? "," : "") + std::to_string(c);
    testing_support::write_file(dir / "宽.csv", wide + "\n");
    EXPECT_EQ(engine_test::failure_of([&] { excel_merge(dir.path()).workbook_csv_merge(1); }),
              "错误的原因是：“宽.csv” 第 1 行超过 .xls 格式上限 256 列");
    try {
        excel_merge(dir.path()).workbook_csv_merge(1);
        ADD_FAILURE() << "no failure";
    } catch (const SheetLimitError& e) {
        // What a front end words its own way out from.
        EXPECT_TRUE(e.lifted_by_xlsx());
        EXPECT_EQ(e.met().kind, formats::OutputKind::Xls);
        EXPECT_EQ(e.met().dimension, SheetDimension::Columns);
        EXPECT_EQ(e.met().limit, 256u);
        EXPECT_EQ(e.met().file, "宽.csv");
        EXPECT_EQ(e.met().row, 1u);
    }
    MergeOptions options;
    options.xlsx = true;
    excel_merge(dir.path(), options).workbook_csv_merge(1);
    const auto sheets = testing_support::read_with_openpyxl(dir / "合并表.xlsx", false);
    ASSERT_EQ(sheets.at(0).rows.size(), 1u);
    EXPECT_EQ(sheets[0].rows[0].size(), 300u);
    EXPECT_EQ(sheets[0].rows[0][299], formats::Cell(std::string("299")));
    EXPECT_FALSE(std::filesystem::exists(dir / "合并表.xls"));

    // Past the .xlsx sheet's rows there is no way out to name.
    std::string tall;
    for (int r = 0; r <= 1048576; ++r) tall += "1\n";
    testing_support::write_file(dir / "宽.csv", tall);
    try {
        excel_merge(dir.path(), options).workbook_csv_merge(0);
        ADD_FAILURE() << "no failure";
    } catch (const SheetLimitError& e) {
        EXPECT_FALSE(e.lifted_by_xlsx());
        EXPECT_EQ(e.met().dimension, SheetDimension::Rows);
        EXPECT_EQ(e.met().limit, 1048576u);
        EXPECT_EQ(std::string(e.what()), "错误的原因是：“宽.csv” 合并后的行数超过 .xlsx 格式上限 1048576 行");
    }
}

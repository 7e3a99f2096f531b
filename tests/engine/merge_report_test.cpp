// The sheet "合并说明": what each file gave, where it went, and column sums
// that equal what a spreadsheet program sums over the merged columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/excel_merge.h"
#include "formats/path.h"
#include "merge_fixture.h"
#include "support/temp_dir.h"

using engine_test::t;
using engine_test::kEmpty;
using formats::Cell;
using formats::Rows;
using testing_support::TempDir;

namespace {

MergeOptions report_with(bool totals, bool dedupe, bool align = false) {
    MergeOptions o;
    o.report = true;
    o.drop_totals = totals;
    o.dedupe = dedupe;
    o.align_headers = align;
    return o;
}

const Rows kHeading{{t("文件"), t("工作表"), t("类型"), t("读入行数"), t("删除的标题行"), t("删除的合计行"),
                     t("删除的重复行"), t("写入行数"), t("写入位置")}};

Rows with_heading(std::vector<std::string> sums, Rows rows) {
    Rows out = kHeading;
    for (const std::string& s : sums) out[0].push_back(t("求和：" + s));
    out[0].push_back(t("说明"));
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace

// Counts and places per file and in total; sums only for the columns that
// every file heads alike and that hold numbers only, per file and in total.
TEST(MergeReport, CountsPlacesAndSumsOfAStackedMerge) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    testing_support::write_file(dir / "1月.csv", "日期,金额,备注\n1日,10.5,甲\n2日,20,乙\n合计,30.5,\n");
    testing_support::write_file(dir / "2月.csv", "日期,金额,备注\n2日,20,乙\n3日,0.25,1\n小计,0.25,\n");
    testing_support::write_file(dir / "3月.csv", "");
    MergeOptions o = report_with(true, true);
    o.numbers = true;
    excel_merge(dir.path(), o).workbook_csv_merge(1);
    const auto sheets = engine_test::output_of(dir.path());
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].rows, (Rows{{t("日期"), t("金额"), t("备注")},
                                    {t("1日"), 10.5, t("甲")},
                                    {t("2日"), 20.0, t("乙")},
                                    {t("3日"), 0.25, 1.0}}));
    EXPECT_EQ(sheets[1].name, "合并说明");
    // 备注 holds text as well as a number, 日期 text only: neither is summed.
    EXPECT_EQ(sheets[1].rows, with_heading({"金额"}, {{t("1月.csv"), kEmpty, t("CSV"), 4.0, 0.0, 1.0, 0.0, 3.0, t("1–3"), 30.5},
                                                     {t("2月.csv"), kEmpty, t("CSV"), 4.0, 1.0, 1.0, 1.0, 1.0, t("4"), 0.25},
                                                     {t("3月.csv"), kEmpty, t("CSV"), 0.0, 0.0, 0.0, 0.0, 0.0},
                                                     {t("合计"), kEmpty, kEmpty, 8.0, 1.0, 2.0, 1.0, 4.0, t("1–4"), 30.75}}));
}

// A column only some files have, or that files head otherwise, has no sum;
// with aligned headers a column is known by its header wherever it stands.
TEST(MergeReport, SumsOnlyColumnsEveryFileHeadsAlike) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    testing_support::write_file(dir / "1.csv", "名称,金额,数量\n甲,1,2\n");
    testing_support::write_file(dir / "2.csv", "数量,金额,名称\n3,4,乙\n");
    MergeOptions o = report_with(false, false);
    o.numbers = true;
    excel_merge(dir.path(), o).workbook_csv_merge(1);
    // By position only 金额 stands under the same header in both.
    EXPECT_EQ(engine_test::output_of(dir.path()).at(1).rows.at(0), with_heading({"金额"}, {}).at(0));

    o.align_headers = true;
    testing_support::write_file(dir / "3.csv", "名称,金额\n丙,5\n");
    excel_merge(dir.path(), o).workbook_csv_merge(1);
    const Rows report = engine_test::output_of(dir.path()).at(1).rows;
    EXPECT_EQ(report, with_heading({"金额"}, {{t("1.csv"), kEmpty, t("CSV"), 2.0, 0.0, 0.0, 0.0, 2.0, t("1–2"), 1.0},
                                            {t("2.csv"), kEmpty, t("CSV"), 2.0, 1.0, 0.0, 0.0, 1.0, t("3"), 4.0},
                                            {t("3.csv"), kEmpty, t("CSV"), 2.0, 1.0, 0.0, 0.0, 1.0, t("4"), 5.0},
                                            {t("合计"), kEmpty, kEmpty, 6.0, 2.0, 0.0, 0.0, 4.0, t("1–4"), 10.0}}));
}

// Each file says what it was read as; with a sheet per file, where it went.
TEST(MergeReport, KindsAndSheetsOfTheSheetPerWorkbookMerge) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    engine_test::write_books({{dir / "1.xls", {{{t("a")}, {t("b")}}}}, {dir / "2.xlsx", {{{t("c")}}}}});
    testing_support::write_file(dir / "3.xls", "<html><table><tr><td>d</td></tr></table></html>");
    testing_support::write_file(dir / "4.xls", "名称\t金额\n梨\t2\n");
    testing_support::write_file(dir / "5.xlsx", "<?xml version=\"1.0\"?><Workbook><Worksheet><Table><Row><Cell><Data "
                                                "ss:Type=\"String\">e</Data></Cell></Row></Table></Worksheet></Workbook>");
    MergeOptions o;
    o.report = true;
    excel_merge(dir.path(), o).workbook_sheets_merge();
    const auto sheets = engine_test::output_of(dir.path());
    ASSERT_EQ(sheets.size(), 6u);
    // A file that is no workbook has one sheet, named after the file as Excel names it.
    EXPECT_EQ(sheets[5].rows, with_heading({}, {{t("1.xls"), t("S1"), t(".xls"), 2.0, 0.0, 0.0, 0.0, 2.0, t("0：1–2")},
                                                {t("2.xlsx"), t("S1"), t(".xlsx"), 1.0, 0.0, 0.0, 0.0, 1.0, t("1：1")},
                                                {t("3.xls"), t("3"), t("HTML 表格"), 1.0, 0.0, 0.0, 0.0, 1.0, t("2：1")},
                                                {t("4.xls"), t("4"), t("文本"), 2.0, 0.0, 0.0, 0.0, 2.0, t("3：1–2")},
                                                {t("5.xlsx"), t("5"), t("XML 表格"), 1.0, 0.0, 0.0, 0.0, 1.0, t("4：1")},
                                                {t("合计"), kEmpty, kEmpty, 7.0, 0.0, 0.0, 0.0, 7.0}}));

    // Sheets named after files: one of them may take the report's name first.
    std::filesystem::rename(formats::to_path(dir / "5.xlsx"), formats::to_path(dir / "合并说明.xlsx"));
    o.sheet_names = true;
    excel_merge(dir.path(), o).workbook_sheets_merge();
    const auto named = engine_test::output_of(dir.path());
    ASSERT_EQ(named.size(), 6u);
    EXPECT_EQ(named[4].name, "合并说明");
    EXPECT_EQ(named[5].name, "合并说明(2)");
    EXPECT_EQ(named[5].rows.at(5).at(8), t("第 5 页：1"));
}

// The report's sums are what SUM over the merged column gives: the same
// additions in the same order, down to the last bit (checked here against
// Python's left-to-right float sum of the column as openpyxl reads it), and
// equal to LibreOffice's own SUM once it recalculates a copy.
TEST(MergeReport, SumsEqualSumOverTheMergedColumn) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    std::string a = "名称,金额,数量\n", b = "名称,金额,数量\n";
    for (int i = 0; i < 300; ++i) a += "甲" + std::to_string(i) + ",0." + std::to_string(i % 10 + 1) + "," + std::to_string(i) + "\n";
    for (int i = 0; i < 200; ++i) b += "乙" + std::to_string(i) + ",1" + std::to_string(i) + ".07,-" + std::to_string(i) + ".5\n";
    b += "合计,0,0\n";
    testing_support::write_file(dir / "1.csv", a);
    testing_support::write_file(dir / "2.csv", b);
    MergeOptions o = report_with(true, false);
    o.numbers = true;
    o.xlsx = true;
    excel_merge(dir.path(), o).workbook_csv_merge(1);
    const std::string merged = dir / "合并表.xlsx";

    int status = 0;
    const std::string python = testing_support::run_command(
        "/usr/bin/python3 -c " + testing_support::shell_quote(R"py(import openpyxl, sys
b = openpyxl.load_workbook(sys.argv[1])
data, report = b["合并表"], b["合并说明"]
for col, name in ((2, "求和：金额"), (3, "求和：数量")):
    total = 0.0
    for r in range(2, data.max_row + 1):
        total += data.cell(r, col).value
    at = [c.value for c in report[1]].index(name) + 1
    ok = report.cell(report.max_row, at).value == total
    print(name, "same" if ok else "differs: %r %r" % (report.cell(report.max_row, at).value, total))
)py") + " " + testing_support::shell_quote(merged) + " 2>&1",
        &status);
    EXPECT_EQ(python, "求和：金额 same\n求和：数量 same\n");

    if (testing_support::run_command("command -v soffice", &status).empty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: its SUM is not checked";
    // A copy whose first sheet compares SUM over each merged column with the
    // report's total; LibreOffice recalculates it while converting to CSV.
    const std::string check = dir / "核对.xlsx";
    testing_support::run_command(
        "/usr/bin/python3 -c " + testing_support::shell_quote(R"py(import openpyxl, sys
b = openpyxl.load_workbook(sys.argv[1])
s = b.create_sheet("核对", 0)
last = b["合并说明"].max_row
s["A1"] = "=SUM('合并表'!B:B)='合并说明'!J%d" % last
s["B1"] = "=SUM('合并表'!C:C)='合并说明'!K%d" % last
s["C1"] = "=SUM('合并表'!B:B)"
b.active = 0
b.save(sys.argv[2])
)py") + " " + testing_support::shell_quote(merged) + " " + testing_support::shell_quote(check) + " 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    const std::string out = testing_support::run_command(
        "cd " + testing_support::shell_quote(dir.path()) + " && HOME=" + testing_support::shell_quote(dir.path()) +
            " soffice --headless --calc --convert-to csv 核对.xlsx >/dev/null 2>&1; cat 核对.csv",
        &status);
    EXPECT_EQ(out.substr(0, out.find(',', out.find(',') + 1)), "TRUE,TRUE") << out;
}

// Total rows and repeated rows left out, and the sheet "合并说明", read back with xlrd.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/excel_merge.h"
#include "engine/row_rules.h"
#include "merge_fixture.h"
#include "support/temp_dir.h"

using engine_test::Book;
using engine_test::t;
using engine_test::with;
using formats::Cell;
using formats::Row;
using formats::Rows;
using testing_support::TempDir;

namespace {

// Each preset turns on one rule, so a case using it cannot pass because of the other; cases that
// need rules together build their own options.
const MergeOptions kTotals = with([](MergeOptions& o) { o.drop_totals = true; });
const MergeOptions kDedupe = with([](MergeOptions& o) { o.dedupe = true; });

// Selects the merge method that Folder::merged calls, and in DropTotals also the extension the
// inputs get.
enum class Merge { Csv, Xls, Xml };

// Each content as the file "<i>.<ext>", merged in that order.
struct Folder {
    // Holds the inputs and the merge result alike, so a second merged() on the same Folder runs
    // beside the first one's output and replaces it.
    TempDir dir;
    // `ext` carries its own dot and numbering starts at 1, so two contents with ".csv" become
    // 1.csv and 2.csv. The source-column cases expect exactly these names.
    Folder(const std::vector<std::string>& contents, const char* ext) {
        for (std::size_t i = 0; i < contents.size(); ++i)
            testing_support::write_file(dir / (std::to_string(i + 1) + ext), contents[i]);
    }
    Folder(const std::vector<Book>& books, const char* ext) {
        std::vector<std::pair<std::string, Book>> placed;
        for (std::size_t i = 0; i < books.size(); ++i) placed.emplace_back(dir / (std::to_string(i + 1) + ext), books[i]);
        engine_test::write_books(placed);
    }
    // Runs a new job on each call, so no rows remembered by one merge reach the next, then reads
    // the written file back. A positive `n` is the number of header rows, 0 means none, and a
    // negative one keeps the first file whole and the last -n rows of later files.
    std::vector<testing_support::XlrdSheet> merged(Merge merge, const MergeOptions& options, int n) const {
        excel_merge job(dir.path(), options);
        switch (merge) {
            case Merge::Csv: job.workbook_csv_merge(n); break;
            case Merge::Xls: job.workbook_merge(n); break;
            case Merge::Xml: job.workbook_xml_merge(n); break;
        }
        return engine_test::output_of(dir.path());
    }
};

// Gives every row a second cell with the number 1, hence the 1.0 in the expected rows. The texts
// go into the XML unescaped, so they must not contain & or <.
std::string ssml(const std::vector<std::string>& first_cells) {
    std::string rows;
    for (const std::string& c : first_cells)
        rows += "<Row><Cell><Data ss:Type=\"String\">" + c + "</Data></Cell><Cell><Data ss:Type=\"Number\">1</Data></Cell></Row>";
    return "<Workbook><Worksheet><Table>" + rows + "</Table></Worksheet></Workbook>";
}

}  // namespace

TEST(TotalLabel, TellsTotalsFromOtherTexts) {
    // Spaces count nowhere, even inside the word or as U+3000 and U+00A0, nor does letter case.
    // Text may follow a colon, as in 合计：华北区.
    for (const char* total : {"合计", "总计", "小计", "本页合计", "累计", "总合计", "Total", "SUBTOTAL", "grand total",
                              " 合计 ", "合\u3000计", "\u00A0小 计", "合计：", "合计：华北区", "总计:12", "Grand Total"})
        EXPECT_TRUE(engine_detail::is_total_label(total)) << total;
    // Near misses: more text directly after the word, an unlisted word before it, or a fragment.
    // 合计人：张三 has a colon too, but what stands before it is not a total label.
    for (const char* other : {"", "合计金额", "本月合计数", "华北合计", "计", "Totals", "total cost", "合计人：张三",
                              "总计划", "小计划", "累计折旧：", "Sub", "合"})
        EXPECT_FALSE(engine_detail::is_total_label(other)) << other;
}

// Rows whose first value reads as a total go, wherever they stand in a file;
// header rows stay whatever they say, and so does a total that is no text.
TEST(DropTotals, LeavesOutTotalRowsOfEveryStackedMerge) {
    SKIP_WITHOUT_PYTHON_READERS();
    // The negative count shows the order of steps: the second file's last two rows are b and 合计,
    // and dropping the total leaves b; dropping totals first would have left y and b. In the XML
    // case the title lines and the closing 导出时间 rows are no totals: that merge leaves them out by
    // itself, and the option removes just 合计 and 总计：.
    const struct {
        const char* what;
        Merge merge;
        std::vector<std::string> files;
        int n;
        MergeOptions options;
        Rows expected;
    } cases[] = {
        {"subtotals inside a file and a grand total", Merge::Csv,
         {"地区,金额\n北京,1\n小计,1\n上海,2\n 合计 ,3\n", "地区,金额\n广州,4\nTotal,4\n"}, 1, kTotals,
         {{t("地区"), t("金额")}, {t("北京"), t("1")}, {t("上海"), t("2")}, {t("广州"), t("4")}}},
        {"the first value, not the first column", Merge::Csv, {"序号,地区,金额\n1,北京,1\n,合计：,1\n"}, 1, kTotals,
         {{t("序号"), t("地区"), t("金额")}, {t("1"), t("北京"), t("1")}}},
        {"a header row named like a total stays", Merge::Csv,
         {"合计\n1\n", "合计\n合计\n2\n"}, 1, kTotals, {{t("合计")}, {t("1")}, {t("2")}}},
        {"with no header row every row is data", Merge::Csv, {"合计\n1\n"}, 0, kTotals, {{t("1")}}},
        {"kept rows move up under the source column", Merge::Csv, {"h\n合计\na\n", "h\nb\n总计\n"}, 1,
         with([](MergeOptions& o) { o.drop_totals = o.source_column = true; }),
         {{t("来源文件"), t("h")}, {t("1.csv"), t("a")}, {t("2.csv"), t("b")}}},
        {"a negative count keeps the last rows, then totals go", Merge::Csv, {"h\na\n", "x\ny\nb\n合计\n"}, -2, kTotals,
         {{t("h")}, {t("a")}, {t("b")}}},
        {"XML bill exports: the header follows two title lines", Merge::Xml,
         {ssml({"标题", "日期", "名称", "甲", "合计", "导出时间"}), ssml({"名称", "乙", "总计：", "导出时间"})}, 1, kTotals,
         {{t("名称"), 1.0}, {t("甲"), 1.0}, {t("乙"), 1.0}}},
    };
    for (const auto& c : cases) {
        // A folder per case, so no file of an earlier case is merged. The XML text is stored as
        // .xls.
        const Folder f(c.files, c.merge == Merge::Csv ? ".csv" : ".xls");
        EXPECT_EQ(f.merged(c.merge, c.options, c.n).at(0).rows, c.expected) << c.what;
    }
}

// Workbooks go through the readers cell by cell: a row is judged once it is
// whole, and what follows a left-out row closes up, whichever way cells are
// placed (as they stand, under a source column, under aligned headers, or
// kept whole for a negative count).
TEST(DropTotals, WorkbooksReadCellByCell) {
    SKIP_WITHOUT_PYTHON_READERS();
    // The empty row in the middle has no first value, so it is no total and must survive as a
    // blank row.
    const Book first{{{t("地区"), t("金额")}, {t("北京"), 1.0}, {t("小计"), 1.0}, {}, {t("上海"), 2.0}, {t("合计"), 3.0}}};
    // The columns are swapped against the first book, so placing cells as they stand gives 4, 广州
    // and aligning them gives 广州, 4.
    const Book second{{{t("金额"), t("地区")}, {4.0, t("广州")}, {t("Grand Total"), 4.0}}};
    const Folder f({first, second}, ".xlsx");
    // With a source column even the blank row carries its file name. For -2 the first book stays
    // whole, and the second gives its last two rows, of which Grand Total then goes.
    const struct {
        const char* what;
        MergeOptions options;
        int n;
        Rows expected;
    } cases[] = {
        {"in place", kTotals, 1, {{t("地区"), t("金额")}, {t("北京"), 1.0}, {}, {t("上海"), 2.0}, {4.0, t("广州")}}},
        {"aligned", with([](MergeOptions& o) { o.drop_totals = o.align_headers = true; }), 1,
         {{t("地区"), t("金额")}, {t("北京"), 1.0}, {}, {t("上海"), 2.0}, {t("广州"), 4.0}}},
        {"with the source column", with([](MergeOptions& o) { o.drop_totals = o.source_column = true; }), 1,
         {{t("来源文件"), t("地区"), t("金额")}, {t("1.xlsx"), t("北京"), 1.0}, {t("1.xlsx")}, {t("1.xlsx"), t("上海"), 2.0},
          {t("2.xlsx"), 4.0, t("广州")}}},
        {"negative count", kTotals, -2, {{t("地区"), t("金额")}, {t("北京"), 1.0}, {}, {t("上海"), 2.0}, {4.0, t("广州")}}},
    };
    for (const auto& c : cases) EXPECT_EQ(f.merged(Merge::Xls, c.options, c.n).at(0).rows, c.expected) << c.what;
}

// A row equal to an earlier data row of the merge, value and kind of every
// cell, goes; header rows are never compared, the source column never counts.
TEST(Dedupe, LeavesOutRowsSeenBefore) {
    SKIP_WITHOUT_PYTHON_READERS();
    // With `numbers` on, 1, 1.0 and "1" all become the number 1, so one row is left of the three.
    const MergeOptions numbers = with([](MergeOptions& o) { o.dedupe = o.numbers = true; });
    // Rows are compared after placement: under aligned headers 2,梨 becomes 梨,2 and repeats the
    // first file's row. Trailing and quoted empty fields add nothing, so a,,b, equals a,,b, while
    // a,b differs because b stands in another column. Header rows are not remembered either, which
    // is why an h below the header h stays.
    const struct {
        const char* what;
        std::vector<std::string> files;
        int n;
        MergeOptions options;
        Rows expected;
    } cases[] = {
        {"overlapping date ranges", {"日期,金额\n1日,5\n2日,6\n", "日期,金额\n2日,6\n3日,7\n"}, 1, kDedupe,
         {{t("日期"), t("金额")}, {t("1日"), t("5")}, {t("2日"), t("6")}, {t("3日"), t("7")}}},
        {"within one file too", {"h\na\na\nb\na\n"}, 1, kDedupe, {{t("h")}, {t("a")}, {t("b")}}},
        {"a data row equal to the header stays", {"h\nh\n"}, 1, kDedupe, {{t("h")}, {t("h")}}},
        {"fields compare as written: numbers by value", {"h\n1\n1.0\n\"1\"\n"}, 1, numbers, {{t("h")}, {1.0}}},
        {"empty fields are no values; a value in another place differs",
         {"h\na,,b\na,b\na,,b,\n\"a\",\"\",\"b\"\n"}, 1, kDedupe,
         {{t("h")}, {t("a"), Cell{}, t("b")}, {t("a"), t("b")}}},
        {"the source column does not count", {"h\na\n", "h\na\nb\n"}, 1,
         with([](MergeOptions& o) { o.dedupe = o.source_column = true; }),
         {{t("来源文件"), t("h")}, {t("1.csv"), t("a")}, {t("2.csv"), t("b")}}},
        {"as placed: aligned columns in another order", {"名称,金额\n梨,2\n", "金额,名称\n2,梨\n2,桃\n"}, 1,
         with([](MergeOptions& o) { o.dedupe = o.align_headers = true; }),
         {{t("名称"), t("金额")}, {t("梨"), t("2")}, {t("桃"), t("2")}}},
        {"blank lines are no records and stay", {"h\na\n\n\nb\n"}, 1, kDedupe, {{t("h")}, {t("a")}, {}, {}, {t("b")}}},
        {"a total goes as a total, not as a repeat",
         {"h\n合计\n", "h\n合计\n"}, 1, with([](MergeOptions& o) { o.dedupe = o.drop_totals = true; }), {{t("h")}}},
    };
    for (const auto& c : cases) {
        const Folder f(c.files, ".csv");
        EXPECT_EQ(f.merged(Merge::Csv, c.options, c.n).at(0).rows, c.expected) << c.what;
    }
}

// Thousands of rows, some seen before across files: every new one stays, in
// its order, however large the table of hashes grows.
TEST(Dedupe, ManyRowsKeepTheirOrder) {
    SKIP_WITHOUT_PYTHON_READERS();
    std::string a = "编号,金额\n", b = "编号,金额\n";
    Rows expected{{t("编号"), t("金额")}};
    // The second column repeats every seven rows, so rows 0 and 7 share an amount and both must
    // stay: the whole row decides, not one column.
    for (int i = 0; i < 6000; ++i) {
        a += std::to_string(i) + "," + std::to_string(i % 7) + "\n";
        expected.push_back({t(std::to_string(i)), t(std::to_string(i % 7))});
    }
    // Overlaps the first file in 3000 to 5999. Those 3000 rows go and 6000 to 8999 follow, making
    // 9000 data rows under the header.
    for (int i = 3000; i < 9000; ++i) b += std::to_string(i) + "," + std::to_string(i % 7) + "\n";
    for (int i = 6000; i < 9000; ++i) expected.push_back({t(std::to_string(i)), t(std::to_string(i % 7))});
    const Folder f({a, b}, ".csv");
    EXPECT_EQ(f.merged(Merge::Csv, kDedupe, 1).at(0).rows, expected);
}

// Dates, numbers and texts of real workbooks compare by value and kind.
TEST(Dedupe, WorkbookCellsByValueAndKind) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    // The number format is what makes this 45000 read back as a date rather than a plain number.
    const std::string date = R"({"number": 45000, "format": "yyyy-mm-dd"})";
    // The same 45000 appears as date, text and number, always beside 1.5, so the first cell alone
    // decides. The second file repeats the date and the text across formats, .xls against .xlsx,
    // and adds just the number.
    engine_test::write_books_json(
        "[{\"path\":" + engine_test::json_string(dir / "1.xls") + R"(,"sheets":[[["日期","金额"],[)" + date +
        R"(,1.5],["45000",1.5]]]},)" + "{\"path\":" + engine_test::json_string(dir / "2.xlsx") +
        R"(,"sheets":[[["日期","金额"],[)" + date + R"(,1.5],[45000,1.5],["45000",1.5]]]}])");
    excel_merge(dir.path(), kDedupe).workbook_merge(1);
    // The number comes last because the date and text rows were already taken from 1.xls.
    EXPECT_EQ(engine_test::output_of(dir.path()).at(0).rows,
              (Rows{{t("日期"), t("金额")}, {formats::DateTime{45000}, 1.5}, {t("45000"), 1.5}, {45000.0, 1.5}}));
}

// Which sheets the workbook merges take (every sheet, the sheet of a name)
// and the files of sub-folders, read back with xlrd.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/excel_merge.h"
#include "formats/path.h"
#include "merge_fixture.h"
#include "support/temp_dir.h"

using engine_test::t;
using formats::Cell;
using formats::Rows;
using testing_support::TempDir;

namespace {

// One sheet of a test workbook: its name, its state ("visible", "hidden",
// "veryHidden") and its rows of text.
struct Sheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;
    std::string state = "visible";
};

// A workbook for make_books.py; `charts` (.xlsx) puts chart sheets at
// those places, `dialogs` (.xls) marks those sheets as dialog sheets.
std::string book_json(const std::string& path, const std::vector<Sheet>& sheets,
                      const std::vector<std::pair<int, std::string>>& charts = {},
                      const std::vector<int>& dialogs = {}) {
    std::string rows = "[", names = "[", states = "[";
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const char* comma = i ? "," : "";
        rows += comma + std::string("[");
        for (std::size_t r = 0; r < sheets[i].rows.size(); ++r) {
            rows += r ? ",[" : "[";
            for (std::size_t c = 0; c < sheets[i].rows[r].size(); ++c)
                rows += (c ? "," : "") + engine_test::json_string(sheets[i].rows[r][c]);
            rows += "]";
        }
        rows += "]";
        names += comma + engine_test::json_string(sheets[i].name);
        states += comma + engine_test::json_string(sheets[i].state);
    }
    std::string json = "{\"path\":" + engine_test::json_string(path) + ",\"sheets\":" + rows + "],\"names\":" + names +
                       "],\"states\":" + states + "]";
    json += ",\"charts\":[";
    for (std::size_t i = 0; i < charts.size(); ++i)
        json +=
            (i ? ",[" : "[") + std::to_string(charts[i].first) + "," + engine_test::json_string(charts[i].second) + "]";
    json += "],\"dialogs\":[";
    for (std::size_t i = 0; i < dialogs.size(); ++i) json += (i ? "," : "") + std::to_string(dialogs[i]);
    return json + "]}";
}

void write_books(const std::vector<std::string>& books) {
    std::string json = "[";
    for (std::size_t i = 0; i < books.size(); ++i) json += (i ? "," : "") + books[i];
    engine_test::write_books_json(json + "]");
}

std::vector<std::string> names_of(const std::vector<testing_support::XlrdSheet>& sheets) {
    std::vector<std::string> names;
    for (const auto& s : sheets) names.push_back(s.name);
    return names;
}

MergeOptions all_sheets(bool sheet_names = false) {
    MergeOptions o;
    o.all_sheets = true;
    o.sheet_names = sheet_names;
    return o;
}

MergeOptions by_name(const std::string& name, bool skip = false) {
    MergeOptions o;
    o.sheet_by_name = true;
    o.sheet_name = name;
    o.skip_missing_sheet = skip;
    return o;
}

// 一部 holds an empty sheet, a visible and a hidden one, a very hidden one and
// one that is no worksheet (a chart sheet in .xlsx, a dialog sheet in .xls);
// 二部 one sheet.
struct TwoBooks {
    TempDir dir;
    explicit TwoBooks(const std::string& ext) {
        const bool xlsx = ext == ".xlsx";
        write_books({book_json(dir / ("一部" + ext),
                               {{"空", {}},
                                {"汇总", {{"名称"}, {"a1"}}},
                                {"藏", {{"名称"}, {"a2"}}, "hidden"},
                                {"机密", {{"名称"}, {"x"}}, "veryHidden"},
                                {"窗体", {{"名称"}, {"d"}}}},
                               xlsx ? std::vector<std::pair<int, std::string>>{{2, "图表"}}
                                    : std::vector<std::pair<int, std::string>>{},
                               xlsx ? std::vector<int>{} : std::vector<int>{4}),
                     book_json(dir / ("二部" + ext), {{"Sheet1", {{"名称"}, {"b1"}}}})});
    }
};

}  // namespace

// Every worksheet a user can show is taken, in the workbook's order, and
// stacked as a file of its own would be: the empty one contributes nothing,
// so the next keeps its header. Very hidden sheets, chart and dialog sheets
// are not taken (in .xlsx the last sheet 窗体 is a plain worksheet).
TEST(AllSheets, StackedAndOneOutputSheetEach) {
    SKIP_WITHOUT_PYTHON_READERS();
    for (const std::string ext : {".xls", ".xlsx"}) {
        SCOPED_TRACE(ext);
        TwoBooks f(ext);
        const bool xlsx = ext == ".xlsx";
        excel_merge(f.dir.path(), all_sheets()).workbook_merge(1);
        Rows expected{{t("名称")}, {t("a1")}, {t("a2")}};
        if (xlsx) expected.push_back({t("d")});
        expected.push_back({t("b1")});
        EXPECT_EQ(engine_test::output_of(f.dir.path()).at(0).rows, expected);

        // One count over all output sheets.
        excel_merge(f.dir.path(), all_sheets()).workbook_sheets_merge();
        const auto sheets = engine_test::output_of(f.dir.path());
        EXPECT_EQ(names_of(sheets), xlsx ? (std::vector<std::string>{"0", "1", "2", "3", "4"})
                                         : (std::vector<std::string>{"0", "1", "2", "3"}));
        EXPECT_EQ(sheets.at(0).rows, Rows{});
        EXPECT_EQ(sheets.at(2).rows, (Rows{{t("名称")}, {t("a2")}}));
        EXPECT_EQ(sheets.back().rows, (Rows{{t("名称")}, {t("b1")}}));

        excel_merge(f.dir.path(), all_sheets(true)).workbook_sheets_merge();
        std::vector<std::string> named{"一部-空", "一部-汇总", "一部-藏"};
        if (xlsx) named.push_back("一部-窗体");
        named.push_back("二部-Sheet1");
        EXPECT_EQ(names_of(engine_test::output_of(f.dir.path())), named);
    }
}

// "文件名-工作表名" follows the sheet-name rules: 31 characters at most, and
// a name already taken numbered.
TEST(AllSheets, SheetNamesOfFileAndSheet) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    write_books({book_json(dir / "报表-a.xlsx", {{"b", {{"x"}}}}),
                 book_json(dir / "报表.xlsx", {{"a-b", {{"y"}}}, {std::string(30, 'c'), {{"z"}}}})});
    excel_merge(dir.path(), all_sheets(true)).workbook_sheets_merge();
    EXPECT_EQ(names_of(engine_test::output_of(dir.path())),
              (std::vector<std::string>{"报表-a-b", "报表-a-b(2)", "报表-" + std::string(28, 'c')}));
}

// The sheet of a name, letter case aside, from every workbook. One that lacks
// it, or has it only very hidden or as a chart, fails the merge naming the
// file and the sheet; with skip_missing_sheet it is passed over and listed.
TEST(SheetByName, TakesThatSheetOrSaysWhichFileLacksIt) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    write_books({book_json(dir / "1月.xlsx", {{"汇总", {{"h"}, {"no"}}}, {"Detail", {{"h"}, {"jan"}}}}),
                 book_json(dir / "2月.xls", {{"DETAIL", {{"h"}, {"feb"}}, "hidden"}, {"x", {{"no"}}}}),
                 book_json(dir / "3月.xlsx", {{"汇总", {{"no"}}}}),
                 book_json(dir / "4月.xlsx", {{"汇总", {{"no"}}}, {"detail", {{"h"}, {"apr"}}, "veryHidden"}}),
                 book_json(dir / "5月.xlsx", {{"汇总", {{"h"}, {"no"}}}}, {{1, "detail"}})});
    const struct {
        const char* what;
        MergeOptions options;
        std::string failure;                                       // empty: the merge succeeds
        std::vector<std::pair<std::string, std::string>> skipped;  // file and reason
    } cases[] = {
        {"missing", by_name("detail"), "错误的原因是：“3月.xlsx”里没有名为“detail”的工作表", {}},
        {"skipped",
         by_name("detail", true),
         "",
         {{"3月.xlsx", "没有名为“detail”的工作表"},
          {"4月.xlsx", "名为“detail”的工作表被设为深度隐藏（只能用宏显示），不能合并"},
          {"5月.xlsx", "名为“detail”的是图表，不是工作表"}}},
        {"in no workbook", by_name("明细", true), "没有一个工作簿有名为“明细”的工作表，没有合并任何内容", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(formats::to_path(engine_test::output_path(dir.path())));
        excel_merge job(dir.path(), c.options);
        EXPECT_EQ(engine_test::failure_of([&] { job.workbook_merge(1); }),
                  c.failure.empty() ? "(no failure)" : c.failure);
        if (!c.failure.empty()) {
            EXPECT_FALSE(std::filesystem::exists(formats::to_path(engine_test::output_path(dir.path()))));
            continue;
        }
        std::vector<std::pair<std::string, std::string>> skipped;
        for (const auto& f : job.skipped_files) skipped.emplace_back(f.file, f.reason);
        EXPECT_EQ(skipped, c.skipped);
        EXPECT_EQ(engine_test::output_of(dir.path()).at(0).rows, (Rows{{t("h")}, {t("jan")}, {t("feb")}}));
    }
    // One output sheet per workbook taken, named after its file as without --sheet.
    MergeOptions named = by_name("DeTaIl", true);
    named.sheet_names = true;
    excel_merge(dir.path(), named).workbook_sheets_merge();
    EXPECT_EQ(names_of(engine_test::output_of(dir.path())), (std::vector<std::string>{"1月", "2月"}));
}

// Files of sub-folders at any depth, in natural order folder by folder, the
// source column showing their paths from the folder. A link back up the tree
// is not followed, and earlier results at any depth are no input.
TEST(Recursive, FilesOfSubFoldersInOrder) {
    // Wine makes no symbolic links; tests/windows walks sub-folders there.
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    const auto mkdir = [&](const std::string& rel) {
        std::filesystem::create_directories(formats::to_path(dir / rel));
    };
    mkdir("2月/北京");
    mkdir("10月");
    testing_support::write_file(dir / "2月/北京/a.csv", "h\n2北京\n");
    testing_support::write_file(dir / "2月/z.csv", "h\n2z\n");
    testing_support::write_file(dir / "10月/b.csv", "h\n10b\n");
    testing_support::write_file(dir / "总.csv", "h\n总\n");
    std::filesystem::create_directory_symlink("..", formats::to_path(dir / "2月/北京/上一级"));
    std::filesystem::create_symlink(formats::to_path(dir / "总.csv"), formats::to_path(dir / "10月/链接.csv"));

    MergeOptions o;
    o.recursive = true;
    o.source_column = true;
    excel_merge(dir.path(), o).workbook_csv_merge(1);
    EXPECT_EQ(engine_test::output_of(dir.path()).at(0).rows, (Rows{{t("来源文件"), t("h")},
                                                                   {t("2月/z.csv"), t("2z")},
                                                                   {t("2月/北京/a.csv"), t("2北京")},
                                                                   {t("10月/b.csv"), t("10b")},
                                                                   {t("10月/链接.csv"), t("总")},
                                                                   {t("总.csv"), t("总")}}));

    // Without the option, only the folder's own files.
    excel_merge(dir.path(), MergeOptions{}).workbook_csv_merge(1);
    EXPECT_EQ(engine_test::output_of(dir.path()).at(0).rows, (Rows{{t("h")}, {t("总")}}));

    // An earlier result copied into a sub-folder is not merged again.
    write_books({book_json(dir / "2月/北京/表.xlsx", {{"S", {{"h"}, {"x"}}}})});
    std::filesystem::copy_file(formats::to_path(engine_test::output_path(dir.path())),
                               formats::to_path(dir / "10月/合并表.xls"));
    excel_merge(dir.path(), o).workbook_merge(1);
    EXPECT_EQ(engine_test::output_of(dir.path()).at(0).rows,
              (Rows{{t("来源文件"), t("h")}, {t("2月/北京/表.xlsx"), t("x")}}));
}

/*
 * Runs the built console program from outside, with arguments or typed answers, and checks its
 * exit status, both output streams and the merged workbook it leaves in the folder. Without
 * arguments the program asks for a folder and a header-row count; with them it does one merge and
 * asks nothing. The tests build their input in temporary folders, call console(), and read the
 * result back through xlrd or openpyxl. A result has one fixed name per format, 合并表.xls or
 * 合并表.xlsx, so a later run in the same folder replaces it and it must be checked before then.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/path.h"
#include "run_program.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

using console_test::Outcome;
using console_test::run_program;
using formats::Rows;
using testing_support::TempDir;

namespace {

// The prompts end without a line break because the typed answer follows on the same line, while
// the refusal and the closing message bring their own. Tests join these pieces and compare the
// whole output, so a changed character or an extra prompt fails them.
const std::string kFolderPrompt = "请输入合并文件地址：";
const std::string kCountPrompt = "请输入标题行数（数值1-9,例如标题一行就输入1）：";
const std::string kRefusal = "请输入数字，谢谢。\n";
const std::string kDone = "合并表已经创建！\n";
const std::string kNoFiles = "文件夹没有文件!!!∑(ﾟДﾟノ)ノ";

// An empty args list starts the question-and-answer mode, with input standing in for the keyboard;
// its end is the end of input for the program.
Outcome console(const std::vector<std::string>& args, const std::string& input = "") {
    return run_program(CONSOLE_BIN, args, input);
}

// Builds one-column rows of text cells. A number read back from a result would not equal them.
Rows text_rows(std::initializer_list<const char*> firsts) {
    Rows rows;
    for (const char* f : firsts) rows.push_back({std::string(f)});
    return rows;
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A folder whose name ends in a space, so that any trimming of the typed line
// misses it, holding two .csv files, merged in month order.
class CsvFolder {
public:
    CsvFolder() : path_(dir_ / "账单 ") {
        std::filesystem::create_directory(formats::to_path(path_));
        // The second file has one more header line than the first, so the result shows how many
        // rows were dropped from it: 0 gives h, a, h, h2, b; 1 gives h, a, h2, b; 2 gives h, a, b.
        // The first file keeps its rows in all of these.
        testing_support::write_file(path_ + "/一月.csv", "h\na\n");
        testing_support::write_file(path_ + "/二月.csv", "h\nh2\nb\n");
    }
    const std::string& path() const { return path_; }
    // Opens the file anew on each call, so it shows the latest run in this folder. at(0) throws if
    // the workbook has no sheet.
    Rows merged() const { return testing_support::read_with_xlrd(path_ + "/合并表.xls").at(0).rows; }

private:
    // Must stay declared before path_: members are initialized in this order, and the constructor
    // builds path_ from dir_.
    TempDir dir_;
    std::string path_;
};

}  // namespace

TEST(Console, AsksUntilItGetsDigits) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows takes the trailing space off a folder's name, which these tests need";
#endif
    // The merged rows prove which number was understood, not just that the answer was accepted.
    // Full-width ２ and the mixed "0٢" both act as 2 and leave only b of the second file. The
    // twenty-digit number is cut to the largest int, which drops all three rows of that file but
    // none of the first.
    const struct {
        const char* what;
        std::string answers;  // everything typed after the folder line
        int refusals;
        Rows merged;
    } cases[] = {
        {"letters, then an empty line", "abc\n\n2\n", 2, text_rows({"h", "a", "b"})},
        {"zero keeps every header", "0\n", 0, text_rows({"h", "a", "h", "h2", "b"})},
        {"a leading space and a sign are refused", " 1\n-1\n1\n", 2, text_rows({"h", "a", "h2", "b"})},
        {"full-width digits", "２\n", 0, text_rows({"h", "a", "b"})},
        {"Arabic-Indic and ASCII digits mixed", "0٢\n", 0, text_rows({"h", "a", "b"})},
        {"a superscript is no decimal digit", "²\n1\n", 1, text_rows({"h", "a", "h2", "b"})},
        {"too large acts as the largest int", "99999999999999999999\n", 0, text_rows({"h", "a"})},
        {"a last line without its line end", "1", 0, text_rows({"h", "a", "h2", "b"})},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so a result left by an earlier case can't satisfy this one.
        CsvFolder folder;
        const Outcome o = console({}, folder.path() + "\n" + c.answers);
        std::string expected = kFolderPrompt + kCountPrompt;
        // After each refusal the count is asked again but the folder is not. With two refusals the
        // count prompt appears three times in all.
        for (int i = 0; i < c.refusals; ++i) expected += kRefusal + kCountPrompt;
        EXPECT_EQ(o.status, 0) << c.what << o.err;
        EXPECT_EQ(o.out, expected + kDone) << c.what;
        EXPECT_EQ(o.err, "") << c.what;
        EXPECT_EQ(folder.merged(), c.merged) << c.what;
    }
}

TEST(Console, WindowsLineEndsAreNotPartOfTheAnswers) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows takes the trailing space off a folder's name, which these tests need";
#endif
    CsvFolder folder;
    // If the carriage return stayed on the lines, the folder would not be found and "1\r" would be
    // refused as a number. The space before it belongs to the folder's name and must survive.
    const Outcome o = console({}, folder.path() + "\r\n1\r\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(folder.merged(), text_rows({"h", "a", "h2", "b"}));
}

TEST(Console, FailuresGoToStandardErrorWithNonZeroStatus) {
#ifdef _WIN32
    GTEST_SKIP() << "the expected text has Linux line ends; a redirected Windows console writes \\r\\n";
#endif
    // An existing but empty folder passes the check made on the typed line, so the lack of .csv
    // files shows only after the count is answered. The end-of-input cases stop at whichever
    // question was open, which the expected output pins down; of the error text only a part is
    // compared.
    TempDir empty;
    const struct {
        const char* what;
        std::string input;
        std::string out;
        std::string err_part;
    } cases[] = {
        {"no .csv in the folder", empty.path() + "\n1\n", kFolderPrompt + kCountPrompt, kNoFiles},
        {"end of input at the folder", "", kFolderPrompt, "输入已经结束"},
        {"end of input at the count", empty.path() + "\n", kFolderPrompt + kCountPrompt, "输入已经结束"},
        {"end of input after a refusal", empty.path() + "\nabc\n",
         kFolderPrompt + kCountPrompt + kRefusal + kCountPrompt, "输入已经结束"},
    };
    for (const auto& c : cases) {
        const Outcome o = console({}, c.input);
        EXPECT_NE(o.status, 0) << c.what;
        EXPECT_EQ(o.out, c.out) << c.what;
        EXPECT_TRUE(contains(o.err, c.err_part)) << c.what << ": " << o.err;
    }
}

// A pasted path often comes quoted and followed by blanks; those are dropped
// only when the line as typed is no folder. A folder that cannot be listed is
// refused before the header-row question.
TEST(Console, TypedFolderIsCheckedAtOnce) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    const std::string folder = dir / "十二月 账单";
    std::filesystem::create_directory(formats::to_path(folder));
    testing_support::write_file(folder + "/一月.csv", "h\na\n");
    const std::string missing = dir / "不存在";
    // Refusals quote the line exactly as typed, with its quotation marks and trailing blank, not
    // the shortened form that was tried as well. Blanks include tabs and the ideographic space
    // U+3000. In the last case the folder exists, but an opening quote without its partner is not
    // removed, so it is refused.
    const struct {
        std::string typed;
        std::string refused_with;  // empty when the folder is taken
    } cases[] = {
        {"\"" + folder + "\"", ""},           // Windows' "复制为路径"
        {"'" + folder + "' ", ""},             // dragged into a terminal
        {" \t" + folder + "  \u3000", ""},
        {missing, "无法读取文件夹“" + missing + "”：文件夹不存在\n"},
        {"\"" + missing + "\" ", "无法读取文件夹“\"" + missing + "\" ”：文件夹不存在\n"},
        {"\"" + folder, "无法读取文件夹“\"" + folder + "”：文件夹不存在\n"},  // no closing quote
    };
    for (const auto& c : cases) {
        // Clears the result of the case before, so the rows read below must come from this run.
        // Removing a file that isn't there is no error.
        std::filesystem::remove(formats::to_path(folder + "/合并表.xls"));
        // The count is sent in every case. For a refused folder the output must still stop at the
        // first prompt, which shows that the second question was never reached.
        const Outcome o = console({}, c.typed + "\n1\n");
        if (c.refused_with.empty()) {
            EXPECT_EQ(o.status, 0) << c.typed << o.err;
            EXPECT_EQ(o.out, kFolderPrompt + kCountPrompt + kDone) << c.typed;
            EXPECT_EQ(testing_support::read_with_xlrd(folder + "/合并表.xls").at(0).rows, text_rows({"h", "a"}));
        } else {
            EXPECT_EQ(o.status, 1) << c.typed;
            EXPECT_EQ(o.out, kFolderPrompt) << c.typed;
            EXPECT_EQ(o.err, c.refused_with);
        }
    }
}

TEST(ConsoleArguments, RunsOneMergeWithoutAsking) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows takes the trailing space off a folder's name, which these tests need";
#endif
    CsvFolder folder;
    // With no option one header row is dropped from the second file, the same as answering 1. The
    // value -1, refused as a typed answer, is accepted as an argument and here leaves only b of
    // the second file. Keep this case last: the workbook merges below start from the result it
    // leaves.
    const struct {
        std::vector<std::string> extra;
        Rows merged;
    } cases[] = {
        {{}, text_rows({"h", "a", "h2", "b"})},
        {{"--header-rows", "0"}, text_rows({"h", "a", "h", "h2", "b"})},
        {{"--header-rows", "-1"}, text_rows({"h", "a", "b"})},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {folder.path(), "--csv"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Outcome o = console(args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, kDone);
        EXPECT_EQ(folder.merged(), c.merged);
    }

    // The CSV result, copied in as a workbook, feeds the two workbook merges.
    TempDir books;
    std::filesystem::copy_file(formats::to_path(folder.path() + "/合并表.xls"), formats::to_path(books / "上月.xls"));
    // The --sheets run finds the result of the --xls run in the folder. Without --sheet-names its
    // first sheet is called "0", while the stacked merge calls its sheet 合并表.
    for (const char* kind : {"--xls", "--sheets"}) {
        const Outcome o = console({books.path(), kind});
        EXPECT_EQ(o.status, 0) << kind << o.err;
        const auto sheets = testing_support::read_with_xlrd(books / "合并表.xls");
        EXPECT_EQ(sheets.at(0).name, std::string(kind) == "--xls" ? "合并表" : "0");
        EXPECT_EQ(sheets.at(0).rows, text_rows({"h", "a", "b"})) << kind;
    }

    // The folder has no file for an --xml merge. The command line itself is valid, so this is a
    // failed merge with status 1, not a usage error with status 2.
    const Outcome none = console({folder.path(), "--xml"});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(contains(none.err, kNoFiles)) << none.err;
}

TEST(ConsoleArguments, HelpAndBadArguments) {
    for (const char* flag : {"--help", "-h"}) {
        // Help that was asked for goes to standard output with status 0; the bad command lines
        // below leave standard output empty and put their text on standard error.
        const Outcome help = console({flag});
        EXPECT_EQ(help.status, 0) << flag;
        EXPECT_TRUE(contains(help.out, "用法")) << flag << help.out;
        for (const char* option : {"--source-column", "--sheet-names", "--align-headers", "--keep-formats", "--numbers",
                                   "--xlsx", "--all-sheets", "--sheet 名称", "--skip-missing-sheet", "--recursive",
                                   "--drop-totals", "--dedupe", "--report"})
            EXPECT_TRUE(contains(help.out, option)) << option;
    }

    TempDir dir;
    // A real input file, so that a --csv command line accepted by mistake would have something to
    // merge and would not end in a refusal for another reason.
    testing_support::write_file(dir / "a.csv", "h\n");
    // The order is fixed: folder, then the kind of merge, then options. That is why "--csv" before
    // the folder and "--source-column" before "--csv" are refused although each word is known. A
    // repeated option is refused even when both values are the same, and so is a left-over word
    // such as the "2".
    const std::vector<std::string> bad[] = {
        {dir.path()},
        {"--csv", dir.path()},
        {dir.path(), "--txt"},
        {dir.path(), "--csv", "--header-rows"},
        {dir.path(), "--csv", "--header-rows", "一"},
        {dir.path(), "--csv", "--header-rows", "1", "2"},
        {dir.path(), "--csv", "--rows", "1"},
        {dir.path(), "--sheets", "--header-rows", "1"},
        // Option flags that do not apply to the merge, or given twice, or
        // aligning headers with no header row to align by.
        {dir.path(), "--csv", "--sheet-names"},
        {dir.path(), "--csv", "--keep-formats"},
        {dir.path(), "--sheets", "--source-column"},
        {dir.path(), "--sheets", "--align-headers"},
        {dir.path(), "--xml", "--numbers"},
        {dir.path(), "--csv", "--numbers", "--numbers"},
        {dir.path(), "--csv", "--xlsx", "--xlsx"},
        {dir.path(), "--sheets", "--drop-totals"},
        {dir.path(), "--sheets", "--dedupe"},
        {dir.path(), "--xml", "--report", "--report"},
        {dir.path(), "--csv", "--header-rows", "1", "--header-rows", "1"},
        {dir.path(), "--csv", "--align-headers", "--header-rows", "0"},
        {dir.path(), "--xls", "--header-rows", "-1", "--align-headers"},
        {dir.path(), "--source-column", "--csv"},
        // Sheets are chosen in the workbook merges only, one way at a time,
        // and a name must be given to choose by.
        {dir.path(), "--csv", "--all-sheets"},
        {dir.path(), "--xml", "--sheet", "明细"},
        {dir.path(), "--xls", "--sheet"},
        {dir.path(), "--xls", "--sheet", ""},
        {dir.path(), "--xls", "--sheet", "a", "--sheet", "b"},
        {dir.path(), "--xls", "--all-sheets", "--sheet", "明细"},
        {dir.path(), "--sheets", "--skip-missing-sheet"},
        {dir.path(), "--csv", "--recursive", "--recursive"},
    };
    for (const auto& args : bad) {
        const Outcome o = console(args);
        EXPECT_EQ(o.status, 2) << args.back();
        EXPECT_EQ(o.out, "");
        EXPECT_TRUE(contains(o.err, "用法")) << o.err;
    }
    // Refused command lines must stop before merging, so no result may have appeared beside a.csv.
    EXPECT_FALSE(std::filesystem::exists(formats::to_path(dir / "合并表.xls")));

    // A mistyped flag stays in sight: the mistake and how to see the usage,
    // not the usage pushing it off the screen.
    const Outcome typo = console({dir.path(), "--xsl"});
    EXPECT_EQ(typo.status, 2);
    std::string typed = typo.err;
    std::erase(typed, '\r');  // the line ends of a redirected Windows console
    EXPECT_EQ(typed, "不认识的合并方式：--xsl\n用 -h 查看用法\n");
}

// The options together on one folder: a workbook with number formats, and a
// bank's HTML export under an .xls name with its columns in another order.
TEST(ConsoleArguments, OptionsTogetherOnOneFolder) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    int status = 0;
    const std::string made = testing_support::run_command(
        "/usr/bin/python3 -c " + testing_support::shell_quote(
                                     "import openpyxl, sys\n"
                                     "b = openpyxl.Workbook(); s = b.active\n"
                                     "s.append(['名称', '金额', '占比']); s.append(['苹果', 1234.5, 0.25])\n"
                                     "s['B2'].number_format = '#,##0.00'; s['C2'].number_format = '0.0%'\n"
                                     "b.save(sys.argv[1])\n") +
            " " + testing_support::shell_quote(dir / "1月.xlsx") + " 2>&1",
        &status);
    // The script's own output, errors included, becomes the failure message, for instance when
    // openpyxl can't be imported.
    ASSERT_EQ(status, 0) << made;
    // The columns are 占比, 名称, 金额 here, against 名称, 金额, 占比 in the workbook. "2,000" is text with a
    // thousands separator, which --numbers has to turn into 2000.
    testing_support::write_file(dir / "2月.xls", "<table><tr><th>占比</th><th>名称</th><th>金额</th></tr>"
                                                 "<tr><td>0.5</td><td>梨</td><td>2,000</td></tr></table>");

    // The first file's header sets the column order, so the HTML row 0.5, 梨, 2,000 is written as
    // 梨, 2000, 0.5 behind its file name.
    const Outcome stacked = console({dir.path(), "--xls", "--source-column", "--align-headers", "--keep-formats", "--numbers"});
    ASSERT_EQ(stacked.status, 0) << stacked.err;
    auto sheets = testing_support::read_with_xlrd(dir / "合并表.xls");
    EXPECT_EQ(sheets.at(0).rows, (Rows{{std::string("来源文件"), std::string("名称"), std::string("金额"), std::string("占比")},
                                       {std::string("1月.xlsx"), std::string("苹果"), 1234.5, 0.25},
                                       {std::string("2月.xls"), std::string("梨"), 2000.0, 0.5}}));
    // Keys are zero-based row and column. The source column moves 金额 from column 1 to column 2,
    // and its format must move with it. The HTML cell below has no format of its own and stays
    // General; it doesn't take over the one above.
    EXPECT_EQ(sheets.at(0).number_formats.at({1, 2}), "#,##0.00");
    EXPECT_EQ(sheets.at(0).number_formats.at({1, 3}), "0.0%");
    EXPECT_EQ(sheets.at(0).number_formats.at({2, 2}), "General");

    // This merge doesn't align columns or add a source column, so 占比 is back at column 2 and the
    // second sheet keeps the order of its file. Two sheets also show that the 合并表.xls of the run
    // before was not taken as input.
    const Outcome split = console({dir.path(), "--sheets", "--sheet-names", "--keep-formats", "--numbers"});
    ASSERT_EQ(split.status, 0) << split.err;
    sheets = testing_support::read_with_xlrd(dir / "合并表.xls");
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, "1月");
    EXPECT_EQ(sheets[0].number_formats.at({1, 2}), "0.0%");
    EXPECT_EQ(sheets[1].name, "2月");
    EXPECT_EQ(sheets[1].rows.at(1), (formats::Row{0.5, std::string("梨"), 2000.0}));
}

// Two month folders, the second with a link back up the tree, and the
// workbooks that `script` (python3 with openpyxl, given the folder as
// sys.argv[1]) saves in them.
void month_books(const TempDir& dir, const std::string& script) {
    // Returns void because the ASSERT at the end needs it. A failed ASSERT leaves only this
    // function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    std::filesystem::create_directories(formats::to_path(dir / "01月"));
    std::filesystem::create_directories(formats::to_path(dir / "02月"));
    // A relative target is resolved from the folder that holds the link, so ".." leads to dir
    // itself. A search that followed it would meet the same workbooks again and again.
    std::filesystem::create_directory_symlink("..", formats::to_path(dir / "02月/回到上级"));
    int status = 0;
    const std::string made = testing_support::run_command("/usr/bin/python3 -c " + testing_support::shell_quote(script) +
                                                              " " + testing_support::shell_quote(dir.path()) + " 2>&1",
                                                          &status);
    ASSERT_EQ(status, 0) << made;
}

// The sheet and folder options together: a folder per month, workbooks with
// the wanted sheet among others (or without it), and a link back up the tree.
TEST(ConsoleArguments, SheetAndFolderOptionsTogether) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    // A new openpyxl workbook already has one sheet; it is removed so that --all-sheets sees just
    // the named ones. Each data row spells out its file and sheet, so a merged row tells where it
    // came from.
    ASSERT_NO_FATAL_FAILURE(month_books(dir,
        "import openpyxl, sys\n"
        "for path, sheets in (('01月/北京.xlsx', ['封面', '明细']), ('02月/上海.xlsx', ['明细', '备注']),\n"
        "                     ('02月/说明.xlsx', ['说明'])):\n"
        "    b = openpyxl.Workbook(); b.remove(b.active)\n"
        "    for name in sheets:\n"
        "        s = b.create_sheet(name); s.append(['名称']); s.append([path + ':' + name])\n"
        "    b.save(sys.argv[1] + '/' + path)\n"));

    // 说明.xlsx has no 明细 sheet and is passed over. Source names are paths relative to the given
    // folder, with forward slashes, so equal file names in two months could be told apart.
    const Outcome named = console(
        {dir.path(), "--xls", "--recursive", "--sheet", "明细", "--skip-missing-sheet", "--source-column", "--xlsx"});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(testing_support::read_with_openpyxl(dir / "合并表.xlsx", false).at(0).rows,
              (Rows{{std::string("来源文件"), std::string("名称")},
                    {std::string("01月/北京.xlsx"), std::string("01月/北京.xlsx:明细")},
                    {std::string("02月/上海.xlsx"), std::string("02月/上海.xlsx:明细")}}));

    // The same merge without --skip-missing-sheet has to fail, naming both the file and the sheet
    // it looked for.
    const Outcome missing = console({dir.path(), "--xls", "--recursive", "--sheet", "明细"});
    EXPECT_NE(missing.status, 0);
    EXPECT_TRUE(contains(missing.err, "“02月/说明.xlsx”里没有名为“明细”的工作表")) << missing.err;

    // Five names for 2 + 2 + 1 sheets: each workbook is read once, so the link was not followed,
    // and the 合并表.xlsx of the first run was not an input. Sheets keep their order inside the
    // workbook, and the folder is not part of the name.
    const Outcome every = console({dir.path(), "--sheets", "--recursive", "--all-sheets", "--sheet-names"});
    ASSERT_EQ(every.status, 0) << every.err;
    std::vector<std::string> names;
    for (const auto& sheet : testing_support::read_with_xlrd(dir / "合并表.xls")) names.push_back(sheet.name);
    EXPECT_EQ(names, (std::vector<std::string>{"北京-封面", "北京-明细", "上海-明细", "上海-备注", "说明-说明"}));
}

// Total rows, repeated rows and the report with the other options of a
// stacked merge, on bank exports of overlapping months.
TEST(ConsoleArguments, RowOptionsTogetherOnOneFolder) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    // The row of 2日 is in both files with its columns swapped, so it counts as a repeat only once
    // the columns are aligned, and only if the differing source names are left out of the
    // comparison. In the second file the total's label stands under 金额, so totals are not found by
    // looking under 日期 alone.
    testing_support::write_file(dir / "1月.csv", "日期,金额\n1日,100\n2日,-20.5\n合计,79.5\n");
    testing_support::write_file(dir / "2月.csv", "金额,日期\n-20.5,2日\n3,3日\n本页合计,-17.5\n");
    const Outcome o = console({dir.path(), "--csv", "--source-column", "--align-headers", "--numbers", "--xlsx",
                               "--drop-totals", "--dedupe", "--report"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto sheets = testing_support::read_with_openpyxl(dir / "合并表.xlsx", false);
    ASSERT_EQ(sheets.size(), 2u);
    const auto s = [](const char* text) { return formats::Cell{std::string(text)}; };
    EXPECT_EQ(sheets[0].rows, (Rows{{s("来源文件"), s("日期"), s("金额")},
                                    {s("1月.csv"), s("1日"), 100.0},
                                    {s("1月.csv"), s("2日"), -20.5},
                                    {s("2月.csv"), s("3日"), 3.0}}));
    EXPECT_EQ(sheets[1].name, "合并说明");
    // Row 3 follows the headings and one row per file. Of 4 + 4 rows read, 1 header, 2 totals and
    // 1 repeat are dropped, leaving 4. The merged header counts as a written row, so the position
    // is 1–4. The sum is 100 - 20.5 + 3 = 82.5.
    EXPECT_EQ(sheets[1].rows.at(3), (formats::Row{s("合计"), {}, {}, 8.0, 1.0, 2.0, 1.0, 4.0, s("1–4"), 82.5}));
}

// Every option of a stacked merge at once, as an office keeps its books: a
// folder per month (and a link back up the tree), workbooks with a sales
// and a returns sheet, the second month's columns in another order, a
// subtotal, and rows the months share. The report's sums are those of the
// merged column.
TEST(ConsoleArguments, EveryOptionTogetherOnOneFolder) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    // The subtotal of 上海 has blanks around its label and an empty first cell, so neither may hide
    // it. 梨 5 and 苹果 -2 are repeats of rows from 北京, one in each sheet, while 苹果 10 and 苹果 -2
    // differ and both stay.
    ASSERT_NO_FATAL_FAILURE(month_books(dir,
        "import openpyxl, sys\n"
        "books = {'01月/北京.xlsx': {'销售': [['名称', '金额'], ['苹果', 10], ['梨', 5], ['合计', 15]],\n"
        "                            '退货': [['名称', '金额'], ['苹果', -2]]},\n"
        "         '02月/上海.xlsx': {'销售': [['金额', '名称'], [5, '梨'], [7, '桃'], [None, ' 小计 ']],\n"
        "                            '退货': [['金额', '名称'], [-2, '苹果']]}}\n"
        "for path, sheets in books.items():\n"
        "    b = openpyxl.Workbook(); b.remove(b.active)\n"
        "    for name, rows in sheets.items():\n"
        "        s = b.create_sheet(name)\n"
        "        for row in rows: s.append(row)\n"
        "    b.save(sys.argv[1] + '/' + path)\n"));

    const Outcome o = console({dir.path(), "--xls", "--recursive", "--all-sheets", "--source-column", "--align-headers",
                               "--keep-formats", "--numbers", "--drop-totals", "--dedupe", "--report"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto sheets = testing_support::read_with_xlrd(dir / "合并表.xls");
    ASSERT_EQ(sheets.size(), 2u);
    const auto s = [](const char* text) { return formats::Cell{std::string(text)}; };
    EXPECT_EQ(sheets[0].rows, (Rows{{s("来源文件"), s("名称"), s("金额")},
                                    {s("01月/北京.xlsx"), s("苹果"), 10.0},
                                    {s("01月/北京.xlsx"), s("梨"), 5.0},
                                    {s("01月/北京.xlsx"), s("苹果"), -2.0},
                                    {s("02月/上海.xlsx"), s("桃"), 7.0}}));
    ASSERT_EQ(sheets[1].name, "合并说明");
    const Rows& report = sheets[1].rows;
    // Headings, four sheets and the total line. ASSERT, because the lines below index into the
    // rows.
    ASSERT_EQ(report.size(), 6u);
    // Eleven headings, but the rows below are expected with ten cells: there is nothing under 说明
    // for these sheets, and the rows come back without that last cell.
    EXPECT_EQ(report[0], (formats::Row{s("文件"), s("工作表"), s("类型"), s("读入行数"), s("删除的标题行"),
                                       s("删除的合计行"), s("删除的重复行"), s("写入行数"), s("写入位置"),
                                       s("求和：金额"), s("说明")}));
    // Read, headers, totals, repeats and written rows; where they went; the sum.
    EXPECT_EQ(report[1], (formats::Row{s("01月/北京.xlsx"), s("销售"), s(".xlsx"), 4.0, 0.0, 1.0, 0.0, 3.0, s("1–3"), 15.0}));
    EXPECT_EQ(report[2], (formats::Row{s("01月/北京.xlsx"), s("退货"), s(".xlsx"), 2.0, 1.0, 0.0, 0.0, 1.0, s("4"), -2.0}));
    // 4 read, less 1 header, 1 subtotal and 1 repeat, leaves one row. It lands in row 5, after the
    // four rows from 北京.
    EXPECT_EQ(report[3], (formats::Row{s("02月/上海.xlsx"), s("销售"), s(".xlsx"), 4.0, 1.0, 1.0, 1.0, 1.0, s("5"), 7.0}));
    // Nothing is left of this sheet: 2 read, less 1 header and 1 repeat. Its position is therefore
    // empty, and its sum is 0, not blank.
    EXPECT_EQ(report[4], (formats::Row{s("02月/上海.xlsx"), s("退货"), s(".xlsx"), 2.0, 1.0, 0.0, 1.0, 0.0, {}, 0.0}));
    // The columns add up over the four sheets: 12 - 3 - 2 - 2 = 5 rows, and 15 - 2 + 7 + 0 = 20.
    // Only three headers are dropped because the first one heads the merged sheet.
    EXPECT_EQ(report[5], (formats::Row{s("合计"), {}, {}, 12.0, 3.0, 2.0, 2.0, 5.0, s("1–5"), 20.0}));
}

// Past the rows an .xls sheet holds, the merge says how to avoid the limit;
// with --xlsx it succeeds into "合并表.xlsx". Neither result is ever an input,
// each is replaced only by a successful save of its own kind.
TEST(ConsoleArguments, XlsxHoldsWhatXlsCannotAndKeepsBothEarlierResults) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    // One header and 70,000 numbers make 70,001 rows, past the 65,536 an .xls sheet can hold.
    std::string rows = "标题\n";
    for (int r = 0; r < 70000; ++r) rows += std::to_string(r) + "\n";
    testing_support::write_file(dir / "长.csv", rows);
    // Plain text stands in for the earlier results, so comparing bytes shows whether a run has
    // touched them.
    testing_support::write_file(dir / "合并表.xls", "earlier xls");
    testing_support::write_file(dir / "合并表.xlsx", "earlier xlsx");
    // Pass false once an --xlsx merge has succeeded: 合并表.xlsx then holds the new result, and only
    // the .xls must be unchanged.
    const auto earlier_kept = [&](bool xlsx_too) {
        EXPECT_EQ(testing_support::read_file(dir / "合并表.xls"), "earlier xls");
        if (xlsx_too) {
            EXPECT_EQ(testing_support::read_file(dir / "合并表.xlsx"), "earlier xlsx");
        }
    };

    const Outcome past = console({dir.path(), "--csv"});
    EXPECT_EQ(past.status, 1);
    EXPECT_TRUE(contains(past.err, "“长.csv” 合并后的行数超过 .xls 格式上限 65536 行；保存为 .xlsx（--xlsx）可以避开这个上限"))
        << past.err;
    earlier_kept(true);

    // A failing .xlsx merge leaves both as they were too.
    testing_support::write_file(dir / "坏.csv", "\"never closed\n");
    const Outcome broken = console({dir.path(), "--csv", "--xlsx"});
    EXPECT_EQ(broken.status, 1);
    earlier_kept(true);
    std::filesystem::remove(formats::to_path(dir / "坏.csv"));

    // --numbers is what makes the last cell the number 69999; the values 0 to 69999 fill rows 1 to
    // 70000 under the header.
    const Outcome o = console({dir.path(), "--csv", "--xlsx", "--numbers"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, kDone);
    earlier_kept(false);
    const auto sheets = testing_support::read_with_openpyxl(dir / "合并表.xlsx", false);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "合并表");
    ASSERT_EQ(sheets[0].rows.size(), 70001u);
    EXPECT_EQ(sheets[0].rows[0], (formats::Row{std::string("标题")}));
    EXPECT_EQ(sheets[0].rows[70000], (formats::Row{69999.0}));

    // The workbook merges pass over both results: only 本月.xlsx is merged.
    std::filesystem::copy_file(formats::to_path(dir / "合并表.xlsx"), formats::to_path(dir / "本月.xlsx"));
    testing_support::write_file(dir / "合并表.xls", "earlier xls");
    for (const char* kind : {"--xls", "--sheets"}) {
        const Outcome again = console({dir.path(), kind, "--xlsx"});
        EXPECT_EQ(again.status, 0) << kind << again.err;
        const auto merged = testing_support::read_with_openpyxl(dir / "合并表.xlsx", false);
        ASSERT_EQ(merged.size(), 1u) << kind;
        EXPECT_EQ(merged[0].rows.size(), 70001u) << kind;
        EXPECT_EQ(testing_support::read_file(dir / "合并表.xls"), "earlier xls");
    }
}

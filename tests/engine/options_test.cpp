// The merge options, each on the case that shows it, read back with xlrd.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/excel_merge.h"
#include "engine/natural_order.h"
#include "merge_fixture.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

using engine_test::Book;
using engine_test::t;
using engine_test::kEmpty;
using engine_test::with;
using formats::Cell;
using formats::Row;
using formats::Rows;
using testing_support::TempDir;

namespace {

// Files laid out so that the i-th file in merge order holds the i-th content; `names`
// gives the name each got, in that order.
struct Folder {
    TempDir dir;
    std::vector<std::string> names;

    Folder() = default;
    explicit Folder(const std::vector<std::string>& csv_contents) {
        std::vector<std::string> wanted;
        for (std::size_t i = 0; i < csv_contents.size(); ++i) wanted.push_back("账单" + std::to_string(i) + ".csv");
        names = wanted;
        engine_detail::sort_naturally(names);
        for (std::size_t i = 0; i < csv_contents.size(); ++i) testing_support::write_file(dir / names[i], csv_contents[i]);
    }
    Folder(const std::vector<std::string>& wanted, const std::vector<Book>& books) {
        names = wanted;
        engine_detail::sort_naturally(names);
        std::vector<std::pair<std::string, Book>> placed;
        for (std::size_t i = 0; i < books.size(); ++i) placed.emplace_back(dir / names[i], books[i]);
        engine_test::write_books(placed);
    }
};

const MergeOptions kSource = with([](MergeOptions& o) { o.source_column = true; });
const MergeOptions kAlign = with([](MergeOptions& o) { o.align_headers = true; });

Rows sheet_of(const Folder& f) {
    const auto sheets = engine_test::output_of(f.dir.path());
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.at(0).rows;
}

}  // namespace

// Every kept row names its file; the header rows the first file keeps are
// labelled as a header, as many as the stacking rule drops from later files.
TEST(SourceColumn, NamesTheFileOfEveryRow) {
    SKIP_WITHOUT_PYTHON_READERS();
    const struct {
        const char* what;
        std::vector<std::string> files;
        int n;
        std::vector<std::vector<int>> files_and_rows;  // per output row: file index (-1: header) and nothing else
        Rows cells;                                    // the rest of each row
    } cases[] = {
        {"one header row", {"h\na\n\nb\n", "h\nc\n"}, 1, {{-1}, {0}, {0}, {0}, {1}}, {{t("h")}, {t("a")}, {}, {t("b")}, {t("c")}}},
        {"two header rows", {"t\nh\na\n", "t\nh\nb\n"}, 2, {{-1}, {-1}, {0}, {1}}, {{t("t")}, {t("h")}, {t("a")}, {t("b")}}},
        {"no header rows", {"h\na\n", "h\nb\n"}, 0, {{0}, {0}, {1}, {1}}, {{t("h")}, {t("a")}, {t("h")}, {t("b")}}},
        {"an empty first file: the next is the first", {"", "h\nb\n"}, 1, {{-1}, {1}}, {{t("h")}, {t("b")}}},
    };
    for (const auto& c : cases) {
        const Folder f(c.files);
        excel_merge(f.dir.path(), kSource).workbook_csv_merge(c.n);
        Rows expected;
        for (std::size_t r = 0; r < c.cells.size(); ++r) {
            const int file = c.files_and_rows[r][0];
            Row row{t(file < 0 ? "来源文件" : f.names[file])};
            row.insert(row.end(), c.cells[r].begin(), c.cells[r].end());
            expected.push_back(row);
        }
        EXPECT_EQ(sheet_of(f), expected) << c.what;
    }
}

// The workbook and XML merges place the column the same way; the XML merge
// labels only the header rows it keeps (it drops two title lines of the first
// document), and a sheet-per-workbook merge has no use for the option.
TEST(SourceColumn, WorkbookAndXmlMerges) {
    SKIP_WITHOUT_PYTHON_READERS();
    const Folder books({"一月.xls", "二月.xlsx"}, {{{{t("名称"), t("金额")}, {t("苹果"), 3.5}}},
                                                         {{{t("名称"), t("金额")}, {t("梨"), 2.0}}}});
    excel_merge(books.dir.path(), kSource).workbook_merge(1);
    EXPECT_EQ(sheet_of(books), (Rows{{t("来源文件"), t("名称"), t("金额")},
                                     {t(books.names[0]), books.names[0] == "一月.xls" ? t("苹果") : t("梨"),
                                      books.names[0] == "一月.xls" ? 3.5 : 2.0},
                                     {t(books.names[1]), books.names[1] == "一月.xls" ? t("苹果") : t("梨"),
                                      books.names[1] == "一月.xls" ? 3.5 : 2.0}}));
    excel_merge(books.dir.path(), kSource).workbook_sheets_merge();
    EXPECT_EQ(engine_test::output_of(books.dir.path()).at(0).rows.at(0), (Row{t("名称"), t("金额")}));

    const Folder xml;
    const auto row = [](const std::string& s) { return "<Row><Cell><Data ss:Type=\"String\">" + s + "</Data></Cell></Row>"; };
    testing_support::write_file(xml.dir / "账单.xls",
                                "<Workbook><Worksheet><Table>" + row("标题") + row("日期") + row("名称") + row("甲") +
                                    row("导出时间") + "</Table></Worksheet></Workbook>");
    for (const auto& [n, first_label] : {std::pair{3, "来源文件"}, std::pair{1, "账单.xls"}}) {
        excel_merge(xml.dir.path(), kSource).workbook_xml_merge(n);
        EXPECT_EQ(sheet_of(xml), (Rows{{t(first_label), t("名称")}, {t("账单.xls"), t("甲")}})) << n;
    }
}

// Columns go under the header of the same text, wherever they stand; a new
// header opens a column at the right, named in the header row.
TEST(AlignHeaders, PlacesColumnsByHeaderText) {
    SKIP_WITHOUT_PYTHON_READERS();
    const struct {
        const char* what;
        std::vector<std::string> files;
        int n;
        Rows expected;
    } cases[] = {
        {"another order", {"名称,金额\n苹果,3\n", "金额,名称\n2,梨\n"}, 1,
         {{t("名称"), t("金额")}, {t("苹果"), t("3")}, {t("梨"), t("2")}}},
        {"blanks around a header do not count", {"名称,金额\n苹果,3\n", "\u3000金额 , 名称\n2,梨\n"}, 1,
         {{t("名称"), t("金额")}, {t("苹果"), t("3")}, {t("梨"), t("2")}}},
        {"a new header at the right", {"名称,金额\n苹果,3\n", "备注,金额\n新,2\n", "名称,备注\n桃,旧\n"}, 1,
         {{t("名称"), t("金额"), t("备注")}, {t("苹果"), t("3")}, {kEmpty, t("2"), t("新")}, {t("桃"), kEmpty, t("旧")}}},
        {"repeated headers in order, cells past the header in order",
         {"金额,金额,名称\n1,2,甲,x\n", "名称,金额,金额\n乙,3,4,y,z\n"}, 1,
         {{t("金额"), t("金额"), t("名称")}, {t("1"), t("2"), t("甲"), t("x")}, {t("3"), t("4"), t("乙"), t("y"), t("z")}}},
        {"the last of the header rows", {"二〇二四年\n名称,金额\n苹果,3\n", "另一张表\n金额,名称\n2,梨\n"}, 2,
         {{t("二〇二四年")}, {t("名称"), t("金额")}, {t("苹果"), t("3")}, {t("梨"), t("2")}}},
        {"an empty first file: the next sets the columns", {"", "金额,名称\n2,梨\n", "名称,金额\n苹果,3\n"}, 1,
         {{t("金额"), t("名称")}, {t("2"), t("梨")}, {t("3"), t("苹果")}}},
        {"a later file without data adds nothing", {"名称\n苹果\n", "备注\n", "名称\n梨\n"}, 1,
         {{t("名称")}, {t("苹果")}, {t("梨")}}},
        {"no header rows: by position", {"名称,金额\n", "金额,名称\n"}, 0,
         {{t("名称"), t("金额")}, {t("金额"), t("名称")}}},
    };
    MergeOptions with_source = kAlign;
    with_source.source_column = true;
    const auto without_source = [](Rows rows) {
        for (Row& row : rows)
            if (!row.empty()) row.erase(row.begin());
        return rows;
    };
    for (const auto& c : cases) {
        const Folder f(c.files);
        excel_merge(f.dir.path(), kAlign).workbook_csv_merge(c.n);
        EXPECT_EQ(sheet_of(f), c.expected) << c.what;
        excel_merge(f.dir.path(), with_source).workbook_csv_merge(c.n);
        const Rows csv_with_source = sheet_of(f);

        // The same tables as workbooks, whose cells are placed as the reader
        // hands them over rather than as whole files.
        std::vector<std::string> names;
        std::vector<Book> books;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            names.push_back("账单" + std::to_string(i) + ".xlsx");
            Rows rows;
            for (std::size_t at = 0; at < c.files[i].size();) {
                const std::size_t end = c.files[i].find('\n', at);
                rows.emplace_back();
                for (std::size_t from = at;;) {
                    const std::size_t comma = std::min(c.files[i].find(',', from), end);
                    rows.back().push_back(t(c.files[i].substr(from, comma - from)));
                    if (comma == end) break;
                    from = comma + 1;
                }
                at = end + 1;
            }
            books.push_back({rows});
        }
        const Folder w(names, books);
        excel_merge(w.dir.path(), kAlign).workbook_merge(c.n);
        EXPECT_EQ(sheet_of(w), c.expected) << c.what << " (workbooks)";
        excel_merge(w.dir.path(), with_source).workbook_merge(c.n);
        EXPECT_EQ(without_source(sheet_of(w)), without_source(csv_with_source)) << c.what << " (workbooks, source column)";
    }
}

// A numeric header in one workbook matches the same header typed as text in
// another; with the source column, the aligned columns start at the second.
TEST(AlignHeaders, WorkbooksWithSourceColumn) {
    SKIP_WITHOUT_PYTHON_READERS();
    const Folder f({"一月.xlsx", "二月.xls"}, {{{{t("名称"), 2024.0}, {t("苹果"), 3.0}}},
                                                      {{{t("2024"), t("名称"), t("新")}, {2.0, t("梨"), t("x")}}}});
    MergeOptions both = kAlign;
    both.source_column = true;
    excel_merge(f.dir.path(), both).workbook_merge(1);
    const Rows got = sheet_of(f);
    ASSERT_EQ(got.size(), 3u);
    const bool january_first = f.names[0] == "一月.xlsx";
    const Row first_header = january_first ? Row{t("来源文件"), t("名称"), 2024.0, t("新")}
                                           : Row{t("来源文件"), t("2024"), t("名称"), t("新")};
    EXPECT_EQ(got[0], first_header);
    const Row january = january_first ? Row{t("一月.xlsx"), t("苹果"), 3.0} : Row{t("一月.xlsx"), 3.0, t("苹果")};
    const Row february = january_first ? Row{t("二月.xls"), t("梨"), 2.0, t("x")}
                                       : Row{t("二月.xls"), 2.0, t("梨"), t("x")};
    EXPECT_EQ(got[1], january_first ? january : february);
    EXPECT_EQ(got[2], january_first ? february : january);
}

// Only fields a person reads as plain numbers become numbers.
TEST(Numbers, CsvFieldsThatArePlainNumbers) {
    SKIP_WITHOUT_PYTHON_READERS();
    const Folder f({"值\n\"1,234.50\"\n-15\n+3\n0.5\n0\n-0\n\"1,234,567.891\"\n123456789012345\n"
                    "007\n\"0,123\"\n1234567890123456\n\"1,23\"\n\"1234,567\"\n.5\n5.\n1e5\n 12\n15%\n¥12\n"});
    excel_merge(f.dir.path(), with([](MergeOptions& o) { o.numbers = true; })).workbook_csv_merge(1);
    const Rows expected = {{t("值")},    {1234.5},     {-15.0},     {3.0},       {0.5},          {0.0},    {0.0},
                           {1234567.891}, {123456789012345.0}, {t("007")}, {t("0,123")}, {t("1234567890123456")},
                           {t("1,23")}, {t("1234,567")}, {t(".5")}, {t("5.")}, {t("1e5")}, {t(" 12")}, {t("15%")},
                           {t("¥12")}};
    EXPECT_EQ(sheet_of(f), expected);
}

// File names made into sheet names: forbidden characters replaced, cut to 31
// characters, a name taken (letter case aside) numbered.
TEST(SheetNames, NamedAfterTheirFiles) {
    SKIP_WITHOUT_PYTHON_READERS();
    const std::string long_name(40, 'a');
    const Folder f({"一月[草稿].xls", "Book.xlsx", "book.xls", long_name + ".xls", long_name + "b.xlsx", "'引号'.xls"},
                           std::vector<Book>(6, Book{{{t("x")}}}));
    excel_merge(f.dir.path(), with([](MergeOptions& o) { o.sheet_names = true; })).workbook_sheets_merge();
    std::vector<std::string> got;
    for (const auto& s : engine_test::output_of(f.dir.path())) got.push_back(s.name);
    // The first of each pair that collide keeps the plain name.
    std::vector<std::string> expected;
    bool book_seen = false, long_seen = false;
    for (const std::string& name : f.names) {
        if (name == "一月[草稿].xls") expected.push_back("一月_草稿_");
        if (name == "'引号'.xls") expected.push_back("_引号_");
        if (name == "Book.xlsx" || name == "book.xls") {
            expected.push_back(book_seen ? name.substr(0, 4) + "(2)" : name.substr(0, 4));
            book_seen = true;
        }
        if (name.starts_with(long_name)) {
            expected.push_back(long_seen ? std::string(28, 'a') + "(2)" : std::string(31, 'a'));
            long_seen = true;
        }
    }
    EXPECT_EQ(got, expected);
}

// Always on: each column as wide as its widest value, CJK characters counting
// two, at most 60; a column with nothing to show keeps the default width.
TEST(ColumnWidths, EachColumnAsWideAsItsWidestValue) {
    SKIP_WITHOUT_PYTHON_READERS();
    const Folder f({"公司,编号,备注,,金额\n北京某某科技有限公司第1分公司,7,\"第一行\nsecond line\",,1234.5\n"
                    "上海," + std::string(80, 'x') + ",短,,-0.125\n"});
    excel_merge(f.dir.path()).workbook_csv_merge(1);
    const auto widths = engine_test::output_of(f.dir.path()).at(0).column_widths;
    const auto units = [](int chars) { return chars * 256 + 182; };  // the digits and Excel's margin around them
    const std::map<std::size_t, int> expected = {{0, units(29)}, {1, units(60)}, {2, units(11)}, {4, units(6)}};
    EXPECT_EQ(widths, expected);
    // Only the display changed: the long text is whole.
    EXPECT_EQ(engine_test::output_of(f.dir.path()).at(0).rows[2][1], t(std::string(80, 'x')));
}

namespace {

// A number and the format its source cell shows it with.
struct Shown {
    double number;
    std::string code;
    bool date;
};

// make_books.py's JSON for workbooks holding a header row of the codes and one
// row of the numbers, each shown with its code.
std::string formatted_books(const std::vector<std::string>& paths, const std::vector<Shown>& cells) {
    std::string header = "[", values = "[";
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string sep = i ? "," : "";
        header += sep + engine_test::json_string(cells[i].code);
        values += sep + "{\"number\":" + std::to_string(cells[i].number) +
                  ",\"format\":" + engine_test::json_string(cells[i].code) + "}";
    }
    std::string json = "[";
    for (std::size_t i = 0; i < paths.size(); ++i)
        json += (i ? "," : "") + std::string("{\"path\":") + engine_test::json_string(paths[i]) + ",\"sheets\":[[" +
                header + "]," + values + "]]]}";
    return json + "]";
}

}  // namespace

// Percent, currency, thousands, decimals and the file's own date and time
// patterns travel from .xls and .xlsx alike, whether cells are placed as read
// (stacked, one sheet per workbook) or moved (by header, after a source column).
TEST(KeepFormats, CellsShowWhatTheirSourcesShowed) {
    SKIP_WITHOUT_PYTHON_READERS();
    const std::vector<Shown> cells = {
        {0.155, "0.00%", false},       {1234.5, "\"¥\"#,##0.00", false},     {1234567, "#,##0", false},
        {3.14159, "0.000", false},     {45296, "yyyy\"年\"m\"月\"d\"日\"", true}, {0.75, "hh:mm", true},
        {-42, "#,##0;[Red]-#,##0", false}, {7, "General", false},
    };
    Folder f;
    f.names = {"一月.xls", "二月.xlsx"};
    engine_test::write_books_json(formatted_books({f.dir / f.names[0], f.dir / f.names[1]}, cells));

    const auto keep = [](bool moved) {
        return with([&](MergeOptions& o) { o.keep_formats = true; o.source_column = o.align_headers = moved; });
    };
    // Where each file's row of numbers lands: sheet, row, first column.
    struct Run {
        const char* label;
        std::function<void()> merge;
        std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> rows;
    };
    const Run runs[] = {
        {"stacked", [&] { excel_merge(f.dir.path(), keep(false)).workbook_merge(1); }, {{0, 1, 0}, {0, 2, 0}}},
        {"stacked, moved", [&] { excel_merge(f.dir.path(), keep(true)).workbook_merge(1); }, {{0, 1, 1}, {0, 2, 1}}},
        {"sheets", [&] { excel_merge(f.dir.path(), keep(false)).workbook_sheets_merge(); }, {{0, 1, 0}, {1, 1, 0}}},
    };
    for (const Run& run : runs) {
        run.merge();
        const auto sheets = engine_test::output_of(f.dir.path());
        for (const auto& [s, r, first] : run.rows)
            for (std::size_t i = 0; i < cells.size(); ++i) {
                SCOPED_TRACE(std::string(run.label) + ", " + cells[i].code + ", output row " + std::to_string(r));
                EXPECT_EQ(sheets.at(s).number_formats.at({r, first + i}), cells[i].code);
                const Cell& got = sheets.at(s).rows.at(r).at(first + i);
                if (cells[i].date)
                    EXPECT_NEAR(std::get<formats::DateTime>(got).serial, cells[i].number, 1e-9);
                else
                    EXPECT_EQ(got, Cell(cells[i].number));
            }
    }
    // Without the option, numbers show in General.
    excel_merge(f.dir.path()).workbook_merge(1);
    EXPECT_EQ(engine_test::output_of(f.dir.path()).at(0).number_formats.at({1, 0}), "General");
}

// More distinct codes than an .xls workbook holds: the rest show in General,
// and the merge goes through.
TEST(KeepFormats, PastTheFormatLimitTheRestFallBack) {
    SKIP_WITHOUT_PYTHON_READERS();
    std::vector<Shown> cells;
    for (int i = 0; i < 240; ++i) cells.push_back({1.5, "0.0\"" + std::to_string(i) + "\"", false});
    Folder f;
    f.names = {"多.xlsx"};
    engine_test::write_books_json(formatted_books({f.dir / f.names[0]}, cells));
    excel_merge(f.dir.path(), with([](MergeOptions& o) { o.keep_formats = true; })).workbook_merge(1);
    const auto sheet = engine_test::output_of(f.dir.path()).at(0);
    EXPECT_EQ(sheet.number_formats.at({1, 0}), cells[0].code);
    EXPECT_EQ(sheet.number_formats.at({1, 239}), "General");
    EXPECT_EQ(sheet.rows.at(1).at(239), Cell(1.5));
}

// Fields of sources without cell types (HTML tables and text saved under
// workbook names) become numbers in the workbook merges too; text cells of
// real workbooks and typed XML Spreadsheet cells stay as their files typed them.
TEST(Numbers, FieldsOfHtmlAndTextInputsButNotTypedCells) {
    SKIP_WITHOUT_PYTHON_READERS();
    Folder f({"真.xlsx"}, {Book{{{t("金额")}, {t("3,000")}}}});
    testing_support::write_file(f.dir / "网页.xls",
                                "<html><body><table><tr><td>金额</td></tr><tr><td>1,234.50</td></tr>"
                                "<tr><td>007</td></tr></table></body></html>");
    testing_support::write_file(f.dir / "文本.xls", "金额\t备注\n-15\t1e5\n");
    testing_support::write_file(f.dir / "表格.xls",
                                "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                                "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"a\"><Table>"
                                "<Row><Cell><Data ss:Type=\"String\">金额</Data></Cell></Row>"
                                "<Row><Cell><Data ss:Type=\"String\">2,000</Data></Cell></Row></Table></Worksheet></Workbook>");
    // Every value below the header rows, whatever file and column it landed in.
    const auto values = [&](bool skip_first_column) {
        std::multiset<std::string> out;
        for (const auto& sheet : engine_test::output_of(f.dir.path()))
            for (std::size_t r = 0; r < sheet.rows.size(); ++r)
                for (std::size_t c = skip_first_column ? 1 : 0; c < sheet.rows[r].size(); ++c)
                    if (!formats::is_empty(sheet.rows[r][c]) && sheet.rows[r][c] != t("金额") && sheet.rows[r][c] != t("备注"))
                        out.insert(formats::describe(sheet.rows[r][c]));
        return out;
    };
    const std::multiset<std::string> expected = {formats::describe(1234.5), formats::describe(t("007")),
                                                 formats::describe(-15.0),  formats::describe(t("1e5")),
                                                 formats::describe(t("2,000")), formats::describe(t("3,000"))};
    const MergeOptions numbers = with([](MergeOptions& o) { o.numbers = true; });
    const MergeOptions moved = with([](MergeOptions& o) { o.numbers = o.source_column = true; });
    excel_merge(f.dir.path(), numbers).workbook_merge(0);
    EXPECT_EQ(values(false), expected);
    excel_merge(f.dir.path(), moved).workbook_merge(0);
    EXPECT_EQ(values(true), expected);
    excel_merge(f.dir.path(), numbers).workbook_sheets_merge();
    EXPECT_EQ(values(false), expected);
    // Without the option, the fields stay text.
    excel_merge(f.dir.path()).workbook_merge(0);
    EXPECT_TRUE(values(false).count(formats::describe(t("1,234.50"))));
}

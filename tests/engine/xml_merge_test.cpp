#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/excel_merge.h"
#include "engine/merge_fixture.h"
#include "formats/path.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

using engine_test::failure_of;
using engine_test::output_of;
using formats::Cell;
using formats::Row;
using formats::Rows;
using testing_support::TempDir;

namespace {

std::string str(const std::string& text) { return "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>"; }

std::string document(const std::vector<std::string>& rows) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n<Worksheet ss:Name=\"Sheet1\"><Table>\n";
    for (const std::string& r : rows) out += "<Row>" + r + "</Row>\n";
    return out + "</Table></Worksheet></Workbook>\n";
}

// `count` rows of one text cell each: prefix1, prefix2, ...
std::string numbered_document(const std::string& prefix, int count) {
    std::vector<std::string> rows;
    for (int k = 1; k <= count; ++k) rows.push_back(str(prefix + std::to_string(k)));
    return document(rows);
}

Rows numbered_rows(const std::string& prefix, int from, int to) {
    Rows rows;
    for (int k = from; k <= to; ++k) rows.push_back({std::string(prefix + std::to_string(k))});
    return rows;
}

std::string describe(const Row& row) {
    std::string out;
    for (const Cell& c : row) out += formats::describe(c) + "; ";
    return out;
}

Rows operator+(Rows a, const Rows& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes the documents under names that put documents[i] i-th, merges, and
// reads the sheet "合并表" back with xlrd.
Rows xml_merge_of(const std::vector<std::string>& documents, int n) {
    TempDir dir;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < documents.size(); ++i) names.push_back("账单" + std::to_string(i) + (i % 2 ? ".xlsx" : ".xls"));
    for (std::size_t i = 0; i < documents.size(); ++i) testing_support::write_file(dir / names[i], documents[i]);
    excel_merge(dir.path()).workbook_xml_merge(n);
    const auto sheets = output_of(dir.path());
    EXPECT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets.at(0).name, "合并表");
    return sheets.at(0).rows;
}

}  // namespace

// The first contributing document loses its last row and its first two, the
// later ones their last row and their headers by `n`.
TEST(XmlMerge, StacksDocuments) {
    SKIP_WITHOUT_PYTHON_READERS();
    const std::vector<std::string> two = {numbered_document("a", 10), numbered_document("b", 10)};
    const Rows first = numbered_rows("a", 3, 9);
    const struct {
        const char* what;
        std::vector<std::string> documents;
        int n;
        Rows expected;
    } cases[] = {
        {"n = 1: 7 + 8 rows", two, 1, first + numbered_rows("b", 2, 9)},
        {"n = 0", two, 0, first + numbered_rows("b", 1, 9)},
        {"n = -2 keeps the last two", two, -2, first + numbered_rows("b", 8, 9)},
        {"n past the second document", two, 20, first},
        {"a one-row document contributes nothing; the next is handled as the first",
         {numbered_document("x", 1), numbered_document("b", 10), numbered_document("c", 4)}, 5,
         numbered_rows("b", 3, 9)},
        {"a three-row first document loses every row, so the next one is first as well",
         {numbered_document("x", 3), numbered_document("b", 5)}, 1, numbered_rows("b", 3, 4)},
    };
    for (const auto& c : cases) EXPECT_EQ(xml_merge_of(c.documents, c.n), c.expected) << c.what;
}

// Cells keep their type and their column; a row without cells keeps its
// place; a second worksheet continues the same list of rows.
TEST(XmlMerge, TypedCellsInTheirColumns) {
    SKIP_WITHOUT_PYTHON_READERS();
    const std::string doc =
        "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
        "<Worksheet ss:Name=\"一\"><Table>\n"
        "<Row>" + str("账单明细") + "</Row>\n<Row>" + str("起始日期:[2024-01-01]") + "</Row>\n"
        "<Row>" + str("名称") + "<Cell><Data ss:Type=\"Number\">12.5</Data></Cell>" + str("备注") + "</Row>\n"
        "<Row ss:Height=\"20\"/>\n"
        "<Row>" + str("上&#10;下") + "<Cell><Data ss:Type=\"DateTime\">2024-01-31T08:30:00.000</Data></Cell>"
        "<Cell><Data ss:Type=\"Boolean\">1</Data></Cell></Row>\n"
        "</Table></Worksheet>\n<Worksheet ss:Name=\"二\"><Table>\n"
        "<Row>" + str("a") + "<Cell ss:Index=\"4\"><Data ss:Type=\"Number\">3</Data></Cell></Row>\n"
        "<Row><Cell><ss:Data ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\">R&amp;D &lt;Lab&gt; "
        "<B>粗</B><Font html:Color=\"#FF0000\">红</Font></ss:Data></Cell></Row>\n"
        "<Row>" + str("导出时间:[2024-12-31 23:59:59]") + "</Row>\n"
        "</Table></Worksheet></Workbook>\n";
    const Rows rows = xml_merge_of({doc}, 1);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (Row{std::string("名称"), 12.5, std::string("备注")}));
    EXPECT_TRUE(rows[1].empty());
    ASSERT_EQ(rows[2].size(), 3u);
    EXPECT_EQ(rows[2][0], Cell(std::string("上\n下")));
    const auto* when = std::get_if<formats::DateTime>(&rows[2][1]);
    ASSERT_NE(when, nullptr) << formats::describe(rows[2][1]);
    EXPECT_NEAR(when->serial, 45322 + 8.5 / 24, 1e-9);
    EXPECT_EQ(rows[2][2], Cell(true));
    EXPECT_EQ(rows[3], (Row{std::string("a"), Cell(), Cell(), 3.0}));
    EXPECT_EQ(rows[4], (Row{std::string("R&D <Lab> 粗红")}));
}

namespace {

// What tests/engine/regex_scrape.py prints: a line per row, tab-separated cells.
Rows scraped_rows(const std::string& folder, int n) {
    int status = 0;
    const std::string out = testing_support::run_command(
        "/usr/bin/python3 " SOURCE_DIR "/tests/engine/regex_scrape.py " + testing_support::shell_quote(folder) + " " +
            std::to_string(n),
        &status);
    EXPECT_EQ(status, 0) << out;
    Rows rows;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        Row row;
        std::string cell;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\t') {
                row.emplace_back(std::exchange(cell, {}));
            } else if (line[i] == '\\' && i + 1 < line.size()) {
                const char e = line[++i];
                cell += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
            } else {
                cell += line[i];
            }
        }
        if (!line.empty()) row.emplace_back(cell);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

// Bill exports hold only String cells: there the typed reading gives what the
// long-standing regular-expression scrape gives, with character references
// decoded rather than left as markup.
TEST(XmlMerge, BillExportsMatchTheScrape) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    int status = 0;
    const std::string gen = testing_support::run_command(
        "/usr/bin/python3 " SOURCE_DIR "/bench/gen_fixtures.py ssml " + testing_support::shell_quote(dir.path()) +
            " --files 3 --rows 20 2>&1",
        &status);
    ASSERT_EQ(status, 0) << gen;
    const Rows expected = scraped_rows(dir.path(), 1);
    excel_merge(dir.path()).workbook_xml_merge(1);
    const Rows rows = output_of(dir.path()).at(0).rows;
    // The first keeps its header and bill lines; n = 1 drops only the first
    // title line of the later ones, which keep their second.
    ASSERT_EQ(rows.size(), 21u + 2 * 22);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(describe(rows[r]), describe(expected[r])) << "row " << r;
}

TEST(XmlMerge, Failures) {
    TempDir dir;
    const std::string order[] = {"账单1.xls", "账单2.xls"};
    testing_support::write_file(dir / order[0], numbered_document("a", 10));
    std::filesystem::copy_file(formats::to_path(SOURCE_DIR "/tests/corpus/calamine/date.xls"),
                               formats::to_path(dir / order[1]),
                               std::filesystem::copy_options::overwrite_existing);
    excel_merge merge(dir.path());
    EXPECT_EQ(failure_of([&] { merge.workbook_xml_merge(1); }),
              "错误的原因是：“" + order[1] + "”里找不到任何表格行，不是 XML 表格文档");
    EXPECT_FALSE(std::filesystem::exists(formats::to_path(engine_test::output_path(dir.path()))));

    // One document whose rows would not fit on an .xls sheet (the title rule
    // and the last row take 3 of these).
    TempDir big;
    std::string rows;
    for (int k = 0; k < 65536 + 4; ++k) rows += "<Row/>";
    testing_support::write_file(big / "大.xls", "<Workbook><Table>" + rows + "</Table></Workbook>");
    const std::string message = failure_of([&] { excel_merge(big.path()).workbook_xml_merge(1); });
    EXPECT_EQ(message.rfind("错误的原因是：", 0), 0u) << message;
    EXPECT_NE(message.find("“大.xls”"), std::string::npos) << message;
    EXPECT_NE(message.find("65536"), std::string::npos) << message;
}

// The first table of an HTML document, read as a browser shows it.
#include <gtest/gtest.h>

#include "formats/html/html_table.h"
#include "support/failure_of.h"

using formats::Cell;
using formats::Row;
using formats::Rows;

namespace {

// Expected where a cell has nothing to show and where a span from another cell covers the column.
const Cell kEmpty{};
// Cells are expected as text even when they look like numbers, so 12.50 keeps its last zero.
Cell t(const char* s) { return std::string(s); }

// An empty table and no table at all would both end as empty Rows here, so has_value is checked
// first. A miss is recorded and the caller's comparison still runs.
Rows table_of(const std::string& html) {
    auto rows = formats::read_html_table(html, "报表.xls");
    EXPECT_TRUE(rows.has_value()) << html;
    return rows.value_or(Rows{});
}

}  // namespace

TEST(HtmlTable, CellsStayInTheirColumns) {
    const struct {
        const char* what;
        const char* html;
        // Rows are not padded to a common width. With rowspan=3 in the first column, the rows have
        // 2, 2, 3 and 1 cells: the covered column comes first as kEmpty in rows two and three, and
        // row four starts in column one again. With both spans, B covers columns two and three of
        // two rows, which puts e in column four.
        Rows rows;
    } cases[] = {
        {"rows and cells, th as td, a cell left empty",
         "<table><tr><th>日期</th><th>金额</th></tr><tr><td></td><td>12.50</td></tr></table>",
         {{t("日期"), t("金额")}, {kEmpty, t("12.50")}}},
        {"colspan leaves the columns it covers empty",
         "<table><tr><td colspan=\"2\">合计</td><td>3</td></tr><tr><td>a</td><td>b</td><td>c</td></tr></table>",
         {{t("合计"), kEmpty, t("3")}, {t("a"), t("b"), t("c")}}},
        {"rowspan takes the column in the rows below",
         "<table><tr><td rowspan=3>分店</td><td>1</td></tr><tr><td>2</td></tr><tr><td>3</td><td>x</td></tr>"
         "<tr><td>4</td></tr></table>",
         {{t("分店"), t("1")}, {kEmpty, t("2")}, {kEmpty, t("3"), t("x")}, {t("4")}}},
        {"both at once, in the middle of a row",
         "<table><tr><td>a</td><td rowspan=2 colspan=2>B</td><td>c</td></tr><tr><td>d</td><td>e</td></tr></table>",
         {{t("a"), t("B"), kEmpty, t("c")}, {t("d"), kEmpty, kEmpty, t("e")}}},
        {"spans read as browsers read them: digits first, 0 or junk as 1",
         "<table><tr><td colspan=' 2px'>a</td><td colspan=0>b</td><td rowspan=x>c</td></tr></table>",
         {{t("a"), kEmpty, t("b"), t("c")}}},
        {"sections, missing end tags and a cell outside any row",
         "<table><thead><tr><td>h<tbody><tr><td>1<td>2<tfoot><tr><td>f</table>",
         {{t("h")}, {t("1"), t("2")}, {t("f")}}},
        {"a nested table is text of its cell, not rows of ours",
         "<table><tr><td>外<table><tr><td>内1</td><td>内2</td></tr><tr><td>内3</td></tr></table></td>"
         "<td>旁</td></tr></table>",
         {{t("外\n内1 内2\n内3"), t("旁")}}},
        {"only the first table",
         "<p>说明</p><table><tr><td>一</td></tr></table><table><tr><td>二</td></tr></table>", {{t("一")}}},
        {"an empty table", "<table></table>", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(table_of(c.html), c.rows) << c.what;
}

TEST(HtmlTable, CellTextIsWhatTheCellShows) {
    const struct {
        const char* html;
        // Plain blanks shrink to one and vanish at the ends, while a no-break space inside the
        // text stays as the bytes C2 A0. That literal is split in two because the hex escape would
        // otherwise take in the zeros after it.
        const char* text;
    } cases[] = {
        {"  12 \n 345\t", "12 345"},
        {"&amp;&lt;&gt;&quot;&#20013;&#x6587;&yen;", "&<>\"中文¥"},
        {"<b>粗</b><span style='x'>体</span> <a href='#'>链接</a>", "粗体 链接"},
        {"第一行<br>第二行 <br/> 第三行<br><br>", "第一行\n第二行\n第三行"},
        {"<p>段一</p><p>段二</p>", "段一\n段二"},
        {"&nbsp;1&nbsp;000&nbsp;", "1\xC2\xA0" "000"},
        {"a<script>var x = '<td>';</script><style>td{}</style>b", "ab"},
        {"<!-- 注释 -->值", "值"},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    };
    // Each snippet is the only cell of its table, so a <td> wrongly taken from a script or a
    // comment would show as an extra cell.
    for (const auto& c : cases)
        EXPECT_EQ(table_of(std::string("<table><tr><td>") + c.html + "</td></tr></table>"), (Rows{{t(c.text)}}))
            << c.html;
    // Cells of nothing but blanks and line breaks count as empty, yet keep their columns: x stays
    // third.
    EXPECT_EQ(table_of("<table><tr><td>&nbsp;</td><td> <br> </td><td>x</td></tr></table>"),
              (Rows{{kEmpty, kEmpty, t("x")}}));
}

TEST(HtmlTable, NoTableAndBounds) {
    // Finding no table gives an empty optional rather than an exception, and a table inside a
    // comment does not count.
    EXPECT_FALSE(formats::read_html_table("<html><body><p>没有表格</p></body></html>", "页.xls").has_value());
    EXPECT_FALSE(formats::read_html_table("<!-- <table> -->", "页.xls").has_value());

    // Columns beyond Excel's are refused, spans far past them are cut at it.
    std::string wide = "<table><tr>";
    // The spans ask for 17 * 1000 = 17000 columns. The last starts at column 16001 and is cut at
    // 16384, so the x after it is reported at column 16385, not 17001.
    for (int i = 0; i < 17; ++i) wide += "<td colspan=1000></td>";
    wide += "<td>x</td></tr></table>";
    const std::string msg = testing_support::failure_of([&] { formats::read_html_table(wide, "宽.xls"); });
    EXPECT_NE(msg.find("“宽.xls”的表格第 1 行有单元格位于第 16385 列"), std::string::npos) << msg;

    // Spans cost work for every column they cover, in every row they reach:
    // a few bytes of markup each must not add up to minutes.
    std::string tall = "<table>";
    // Each cell covers 999 columns in two rows, 1998 places, so these rows together pass
    // kHtmlMaxCells although no cell holds text. Neighbouring spans sit side by side and reach
    // column 1998 at most, well inside the column limit.
    for (std::size_t i = 0; i <= formats::kHtmlMaxCells / 1000; ++i) tall += "<tr><td rowspan=2 colspan=999></td>";
    const std::string too_many = testing_support::failure_of([&] { formats::read_html_table(tall, "高.xls"); });
    EXPECT_NE(too_many.find("“高.xls”的表格超过"), std::string::npos) << too_many;
}

// A cell's text is measured as it grows: one past any sheet's cell is
// refused, blanks at its ends aside, before the rest of the page is read.
TEST(HtmlTable, CellTextBound) {
    // The limit counts characters, not bytes: these 32767 take three bytes each in UTF-8, 98301 in
    // all, and must still pass.
    std::string most;
    for (int i = 0; i < 32767; ++i) most += "表";
    const std::string padded = "<table><tr><td>a</td><td>&nbsp; \n" + most + " &nbsp;<br></td></tr></table>";
    EXPECT_EQ(table_of(padded), (Rows{{t("a"), Cell(most)}}));

    // The x is character 32768, one too many. The row before it shows that the message counts both
    // row and column from 1.
    const std::string over = "<table><tr><td>a</td></tr><tr><td>b</td><td>" + most + "x</td></tr></table>";
    EXPECT_EQ(testing_support::failure_of([&] { formats::read_html_table(over, "长.xls"); }),
              "“长.xls”的表格第 2 行第 2 列的文字超过 32767 个字符，任何工作表都放不下");
    // Refused long before the end, whatever follows.
    std::string huge = "<table><tr><td>" + std::string(std::size_t{64} << 20, 'x');
    // The cell holds 64 MiB and is never closed, and must be refused for its length all the same.
    EXPECT_NE(testing_support::failure_of([&] { formats::read_html_table(huge, "大.xls"); }).find("的文字超过"),
              std::string::npos);
}

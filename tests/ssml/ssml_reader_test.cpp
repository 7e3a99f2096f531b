/*
 * Feeds small SpreadsheetML documents, written out as string literals, to the reader and compares
 * the rows it returns with the exact cells expected. The row tests pass their markup through
 * read(), some of them after wrapping it with workbook() and str(), so a failure there can come
 * from splitting rows, placing columns or converting values. The value tests call the date parser
 * and the typed-text conversion directly, which pins those rules down without any markup. Every
 * test builds its own input and shares no changing state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/ssml/ssml_reader.h"
#include "formats/ssml/ssml_value.h"

using formats::Cell;
using formats::DateKind;
using formats::DateTime;
using formats::Row;
using formats::Rows;

namespace {

// Expected wherever a column is skipped, covered by a merge or holds no data. String data of
// length zero is a different result, expected as std::string().
const Cell kEmpty{};

// A bare workbook around the given rows' markup, as Excel writes it.
std::string workbook(const std::string& rows) {
    // Both namespace declarations carry the same URI, so an unprefixed Row or Cell belongs to the
    // same vocabulary as ss:Index. The html prefix has to stay declared for the rich-text case,
    // which uses html:Color and html:I.
    return "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
           " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
           "<Worksheet ss:Name=\"Sheet1\"><Table>\n" +
           rows + "\n</Table></Worksheet></Workbook>\n";
}

// The text goes in unescaped, so callers write references themselves, as in "上&#10;下"; a bare "<"
// would turn into markup.
std::string str(const std::string& text) { return "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>"; }

// The path is there to be named in failures: ColumnPastTheFormatFails expects the file name alone
// between the quotes, without "/d/".
Rows read(const std::string& document) { return formats::read_ssml_rows(document, "/d/账单.xls"); }

// Gives each row its own bracketed line, so an empty row still shows up as "[]" when a mismatch is
// printed.
std::string describe(const Rows& rows) {
    std::string out;
    for (const Row& row : rows) {
        out += "[";
        for (const Cell& c : row) out += formats::describe(c) + "; ";
        out += "]\n";
    }
    return out;
}

}  // namespace

// One row's markup against the cells it must give, column by column.
TEST(SsmlReader, RowCells) {
    // The expected row starts at the first column and must match in length too, so a surplus empty
    // cell at the end fails the case.
    struct Case {
        const char* what;
        std::string markup;
        Row expected;
    };
    // Columns count from 1 and MergeAcross counts the extra columns. With "a" in column 1,
    // ss:Index 4 leaves 2 and 3 empty, puts "d" in 4 and lets "e" follow in 5. MergeAcross 2 on
    // "t" takes columns 1 to 3, so "x" lands in 4.
    const Case cases[] = {
        {"typed cells keep their columns",
         "<Row>" + str("a") + "<Cell><Data ss:Type=\"Number\">1.5</Data></Cell>" + str("b") + "</Row>",
         {std::string("a"), 1.5, std::string("b")}},
        {"ss:Index skips columns, later cells follow it",
         "<Row>" + str("a") + "<Cell ss:Index=\"4\"><Data ss:Type=\"String\">d</Data></Cell>" + str("e") + "</Row>",
         {std::string("a"), kEmpty, kEmpty, std::string("d"), std::string("e")}},
        {"a merged cell covers the columns it spans",
         "<Row><Cell ss:MergeAcross=\"2\"><Data ss:Type=\"String\">t</Data></Cell>" + str("x") + "</Row>",
         {std::string("t"), kEmpty, kEmpty, std::string("x")}},
        {"cells without data stay empty but take their column",
         "<Row><Cell/><Cell ss:StyleID=\"s1\"></Cell>" + str("c") + "</Row>", {kEmpty, kEmpty, std::string("c")}},
        {"entities decoded, rich-text markup dropped",
         "<Row><Cell><ss:Data ss:Type=\"String\" xmlns=\"http://www.w3.org/TR/REC-html40\">R&amp;D &lt;Lab&gt; "
         "&quot;&#x4E2D;&#25991;&quot; <B>粗<Font html:Color=\"#FF0000\">红</Font></B><html:I>斜</html:I>"
         "</ss:Data></Cell></Row>",
         {std::string("R&D <Lab> \"中文\" 粗红斜")}},
        {"line breaks kept, as reference or literal",
         "<Row>" + str("上&#10;下") + str("a\r\nb") + "</Row>", {std::string("上\n下"), std::string("a\r\nb")}},
        {"a comment's own data is no value",
         "<Row><Cell><Data ss:Type=\"Number\">7</Data><Comment ss:Author=\"x\"><ss:Data><B>note</B></ss:Data>"
         "</Comment></Cell></Row>",
         {7.0}},
        {"unknown or missing type is text; unreadable typed text stays text",
         "<Row><Cell><Data>plain</Data></Cell><Cell><Data ss:Type=\"Number\">12,5</Data></Cell>"
         "<Cell><Data ss:Type=\"DateTime\">2024-02-30T00:00:00.000</Data></Cell></Row>",
         {std::string("plain"), std::string("12,5"), std::string("2024-02-30T00:00:00.000")}},
        {"date, boolean and error types",
         "<Row><Cell><Data ss:Type=\"DateTime\">2024-01-31T08:30:00.000</Data></Cell>"
         "<Cell><Data ss:Type=\"Boolean\">1</Data></Cell><Cell><Data ss:Type=\"Error\">#DIV/0!</Data></Cell></Row>",
         {DateTime{45322 + 8.5 / 24, DateKind::DateTime}, true, formats::CellError{formats::ErrorCode::DivZero}}},
        {"an unclosed cell still gives the cells after it their own columns",
         "<Row><Cell><Data ss:Type=\"String\">a</Data>" + str("b") + "</Row>", {std::string("a"), std::string("b")}},
        {"empty string data is an empty text", "<Row>" + str("") + "</Row>", {std::string()}},
    };
    for (const Case& c : cases) {
        const Rows rows = read(workbook(c.markup));
        // Must stop the test here, since rows[0] below does not exist when the reader returns
        // nothing.
        ASSERT_EQ(rows.size(), 1u) << c.what << "\n" << describe(rows);
        EXPECT_EQ(rows[0], c.expected) << c.what << "\n" << describe(rows);
    }
}

// Rows are every row element in document order: across worksheets, with
// empty ones kept, and a row nested by broken markup read as its own row.
TEST(SsmlReader, RowsInDocumentOrder) {
    const std::string doc =
        "<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
        "<Worksheet ss:Name=\"一\"><Table><Row>" + str("1") + "</Row><Row/><Row></Row></Table></Worksheet>"
        "<Worksheet ss:Name=\"二\"><Table><Row>" + str("2") + "<Row>" + str("3") + "</Row>" + str("4") +
        "</Row></Table></Worksheet></Workbook>";
    const Rows rows = read(doc);
    // A row takes its place where it opens, so the outer row comes before the nested one. Once the
    // nested row closes, "4" goes back to the outer row and lands beside "2", not after "3".
    const Rows expected = {{std::string("1")}, {}, {}, {std::string("2"), std::string("4")}, {std::string("3")}};
    EXPECT_EQ(rows, expected) << describe(rows);
}

// What Excel itself saves: properties, styles (raw text to an HTML parser),
// column definitions and sheet options around the table must not disturb it;
// nor may a charset named inside switch the text away from UTF-8.
TEST(SsmlReader, ExcelSavedDocument) {
    // The literals are UTF-8 behind a byte order mark while the meta element claims gb2312;
    // following that claim would garble "表头". The Column with ss:Index 3 and the Number inside
    // Pane are decoys that must yield neither a cell nor a shift.
    const std::string doc =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\n"
        " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\"><Title>账单</Title>"
        "<Created>2024-01-01T00:00:00Z</Created></DocumentProperties>\n"
        " <Styles><Style ss:ID=\"Default\" ss:Name=\"Normal\"><Alignment ss:Vertical=\"Bottom\"/><Borders/>"
        "<Font ss:FontName=\"宋体\" x:CharSet=\"134\" ss:Size=\"11\"/></Style>\n"
        "  <Style ss:ID=\"s62\"><NumberFormat ss:Format=\"Short Date\"/></Style></Styles>\n"
        " <Worksheet ss:Name=\"Sheet1\">\n"
        "  <Table ss:ExpandedColumnCount=\"3\" ss:ExpandedRowCount=\"2\" x:FullColumns=\"1\" x:FullRows=\"1\">\n"
        "   <Column ss:Width=\"100\"/><Column ss:Index=\"3\" ss:Width=\"80\"/>\n"
        "   <Row ss:AutoFitHeight=\"0\">\n    " + str("表头") + "\n   </Row>\n"
        "   <Row>\n    <Cell ss:StyleID=\"s62\"><Data ss:Type=\"DateTime\">2024-01-31T00:00:00.000</Data></Cell>\n"
        "    <Cell ss:Index=\"3\"><Data ss:Type=\"Number\">-3E-2</Data><NamedCell ss:Name=\"Print_Area\"/></Cell>\n"
        "   </Row>\n  </Table>\n"
        "  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\"><Selected/>"
        "<Panes><Pane><Number>3</Number></Pane></Panes></WorksheetOptions>\n"
        " </Worksheet>\n</Workbook>\n";
    const Rows rows = read(doc);
    // Midnight makes the value a plain Date, ss:Index 3 leaves column 2 empty, and -3E-2 reads as
    // -0.03. NamedCell after the data adds nothing to the cell.
    const Rows expected = {{std::string("表头")}, {DateTime{45322, DateKind::Date}, kEmpty, -0.03}};
    EXPECT_EQ(rows, expected) << describe(rows);
}

// Input without any row element gives an empty list, not an exception, even when it starts with
// bytes that are no markup. The space after \xE0 ends the hex escape; a hex digit there would be
// taken into it.
TEST(SsmlReader, NoRows) {
    EXPECT_TRUE(read("").empty());
    EXPECT_TRUE(read("\xD0\xCF\x11\xE0 not a document at all <p>x</p>").empty());
}

TEST(SsmlReader, ColumnPastTheFormatFails) {
    // Caught by hand because the message matters as well as the type. Excel's last column is
    // 16384, so a value at 99999 has no place.
    try {
        read(workbook("<Row/><Row><Cell ss:Index=\"99999\"><Data ss:Type=\"String\">x</Data></Cell></Row>"));
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("“账单.xls”"), std::string::npos) << what;
        // The empty first row counts, which makes the failing one row 2.
        EXPECT_NE(what.find("第 2 行"), std::string::npos) << what;
        EXPECT_NE(what.find("99999"), std::string::npos) << what;
    }
    // A far-out index without a value harms nothing; a malformed one is ignored.
    const Rows rows = read(workbook("<Row><Cell ss:Index=\"99999999999999999999999\"/></Row>"
                                    "<Row><Cell ss:Index=\"x\" ss:MergeAcross=\"-1\"><Data>a</Data></Cell>" +
                                    str("b") + "</Row>"));
    // The first index exceeds any 64-bit integer, but its cell has no value and so leaves just an
    // empty row. In the second row "x" and -1 are dropped, so "a" starts at column 1 and "b"
    // follows directly.
    const Rows expected = {{}, {std::string("a"), std::string("b")}};
    EXPECT_EQ(rows, expected) << describe(rows);
}

TEST(SsmlValue, DateTimes) {
    struct Case {
        const char* text;
        double serial;
        DateKind kind;
    };
    // Serials count days with 1900-01-01 as 1. Excel's calendar includes a 29 February 1900, so
    // that date must be accepted as 60 and 1 March becomes 61. 1899-12-31 is day zero, leaving
    // only the time: 08:30 gives 8.5 / 24 and the kind Time.
    const Case good[] = {
        {"2024-01-31T08:30:00.000", 45322 + 8.5 / 24, DateKind::DateTime},
        {"2024-01-31T00:00:00.000", 45322, DateKind::Date},
        {"2024-01-31", 45322, DateKind::Date},
        {"2024-01-31T08:30", 45322 + 8.5 / 24, DateKind::DateTime},
        {"1899-12-31T08:30:00.000", 8.5 / 24, DateKind::Time},
        {"1900-01-01T00:00:00.000", 1, DateKind::Date},
        {"1900-02-28T00:00:00.000", 59, DateKind::Date},
        {"1900-02-29T00:00:00.000", 60, DateKind::Date},
        {"1900-03-01T00:00:00.000", 61, DateKind::Date},
        {"2000-02-29T12:00:00.500", 36585.5 + 0.5 / 86400, DateKind::DateTime},
        {"9999-12-31T23:59:59.999", 2958465 + (86399.999 / 86400), DateKind::DateTime},
    };
    for (const Case& c : good) {
        const auto v = formats::parse_ssml_datetime(c.text);
        ASSERT_TRUE(v) << c.text;
        // The tolerance is about 0.09 milliseconds, tight enough to notice a lost millisecond,
        // which is roughly 1.16e-8 of a day.
        EXPECT_NEAR(v->serial, c.serial, 1e-9) << c.text;
        EXPECT_EQ(v->kind, c.kind) << c.text;
    }
    // Besides malformed text this covers the edges: the day before day zero, hour 24, minute 60, a
    // point without digits after it, and a five-digit year. 2023-02-29 shows that the leap day
    // allowed for 1900 is not granted to other common years.
    for (const char* bad : {"", "abc", "2024-02-30T00:00:00", "2023-02-29", "2024-13-01", "1899-12-30T00:00:00",
                            "2024-01-31T24:00:00", "2024-01-31T08:60", "2024-01-31T08:30:00.", "2024-1-31",
                            "2024-01-31T08:30:00.000junk", "10000-01-01"})
        EXPECT_FALSE(formats::parse_ssml_datetime(bad)) << bad;
}

TEST(SsmlValue, TypedText) {
    struct Case {
        const char* type;
        const char* text;
        Cell expected;
    };
    // Text that does not fit its type comes back unchanged as a string, so nothing from the sheet
    // is lost. "inf" belongs here although C's strtod would accept it, and an empty Number becomes
    // empty text, not zero. Type names match regardless of case, as "number" shows, and blanks
    // around a number are ignored.
    const Case cases[] = {
        {"Number", "1E-3", 0.001},           {"number", " 12 ", 12.0},
        {"Number", "+4", 4.0},               {"Number", "inf", std::string("inf")},
        {"Number", "", std::string()},       {"Number", "1.5.2", std::string("1.5.2")},
        {"Boolean", "0", false},             {"Boolean", "yes", std::string("yes")},
        {"Error", "#N/A", formats::CellError{formats::ErrorCode::NA}},
        {"Error", "#OOPS", std::string("#OOPS")},
        {"String", "1", std::string("1")},   {"", "x", std::string("x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formats::ssml_cell_value(c.type, c.text), c.expected) << c.type << " " << c.text;
}

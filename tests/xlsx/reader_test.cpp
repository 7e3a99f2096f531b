// The .xlsx reader on small hand-made packages: one case per way real
// producers differ, and the failures users must be told about clearly.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "formats/workbook_reader.h"
#include "formats/xlsx/sheet_part.h"
#include "formats/xlsx/xlsx_reader.h"
#include "formats/xlsx/zip_package.h"
#include "package_builder.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"
#include "support/utf16_bytes.h"
#include "support/rows_text.h"

namespace {

using formats::Cell;
using formats::CellError;
using formats::DateKind;
using formats::DateTime;
using formats::ErrorCode;
using formats::Row;
using formats::Rows;
using testing_support::first_difference;
using testing_support::show;
using testing_support::failure_of;
using xlsx_test::Parts;

// Serves both as the namespace of the r:id attribute and, with an ending such as /worksheet, as
// the type of a relationship. kPkg below is the namespace of the .rels files themselves.
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kPkg = "http://schemas.openxmlformats.org/package/2006/relationships";

// Takes the whole path from parts to rows: zip, package, relationships, workbook, sheet. The name
// is the one error messages quote.
Rows read(const Parts& parts) { return formats::read_xlsx(xlsx_test::zip_parts(parts), "book.xlsx"); }

// `package` is a function so that the parts are built when the case runs, under its SCOPED_TRACE.
struct ReadCase {
    const char* name;
    std::function<Parts()> package;
    Rows expected;
};

Parts sheet(const std::string& data) { return xlsx_test::workbook_parts(data); }

// Most cases start from the minimal workbook and swap single parts. The expected rows are compared
// exactly, so they also state where rows end: cells that hold nothing at the end of a row, and
// rows without values at the end of the sheet, must not appear.
const ReadCase kReadCases[] = {
    {"every cell type; empty and styled-only cells hold nothing",
     [] {
         // There is no row 1 and no A2, so the result opens with an empty row and an empty cell.
         // Shared string 1 is "one", and the two runs of C2 join to "inline". H2, I2 and J2 hold
         // nothing, so the row ends at G2; A5 has only a style, so the sheet ends at row 2.
         return sheet(
             "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>1</v></c>"
             "<c r=\"C2\" t=\"inlineStr\"><is><t>in</t><r><rPr><b/></rPr><t>line</t></r></is></c>"
             "<c r=\"D2\" t=\"str\"><f>A1</f><v>calc</v></c><c r=\"E2\" t=\"b\"><v>1</v></c>"
             "<c r=\"F2\" t=\"e\"><v>#DIV/0!</v></c><c r=\"G2\"><v>2.5</v></c>"
             "<c r=\"H2\" t=\"n\"><v/></c><c r=\"I2\" s=\"3\"/><c r=\"J2\" t=\"str\"><f>\"\"</f><v></v></c></row>"
             "<row r=\"5\"><c r=\"A5\" s=\"3\"/></row>");
     },
     {{}, {Cell{}, "one", "inline", "calc", true, CellError{ErrorCode::DivZero}, 2.5}}},
    {"cells and rows without r continue from the last position",
     [] {
         // In the second row C2 sets the position and the cell after it becomes D2. The bare
         // <row/> still takes a row number, which puts 5 in row 4.
         return sheet(
             "<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>b</t></is></c></row>"
             "<row><c r=\"C2\"><v>3</v></c><c><v>4</v></c></row><row/><row><c><v>5</v></c></row>");
     },
     {{1.0, "b"}, {Cell{}, Cell{}, 3.0, 4.0}, {}, {5.0}}},
    {"_xHHHH_ escapes and the whitespace Excel keeps or drops",
     [] {
         // _x005F_ stands for an underscore, so _x005F_x000D_ yields the literal text _x000D_;
         // decoding the result again would wrongly turn it into a carriage return. A newline given
         // as a reference survives where literal whitespace is trimmed. The two escapes D83D and
         // DE00 are a surrogate pair and must combine to one character of four UTF-8 bytes.
         return sheet(
             "<row><c t=\"inlineStr\"><is><t>a_x000D_b_x005F_x000D_</t></is></c>"
             "<c t=\"inlineStr\"><is><t xml:space=\"preserve\"> keep </t></is></c>"
             "<c t=\"inlineStr\"><is><t>\n  trim  </t></is></c>"
             "<c t=\"inlineStr\"><is><t>&#xA;</t></is></c>"
             "<c t=\"inlineStr\"><is><t>_xD83D__xDE00_</t></is></c>"
             "<c t=\"inlineStr\"><is><t><![CDATA[<raw> & ]]>text</t></is></c></row>");
     },
     {{"a\rb_x000D_", " keep ", "trim", "\n", "\xF0\x9F\x98\x80", "<raw> & text"}}},
    {"attributes in other quoting and spacing; text that is not UTF-8; an escape written as a reference",
     [] {
         // The byte 0xFF is dropped, which leaves "ab"; the C++ literal is split there because
         // "\xFFb" would be read as one longer hex escape. &#95; is an underscore, so XML
         // references must be resolved before _xHHHH_ escapes for D1 to become "A".
         return sheet(
             "<row><c r='A1' t = \"inlineStr\" ><is><t>q</t></is></c><c\tr=\"B1\"\tt=\"n\"><v>2</v></c>"
             "<c r=\"C1\" t=\"inlineStr\"><is><t>a\xFF" "b</t></is></c>"
             "<c r=\"D1\" t=\"inlineStr\"><is><t>&#95;x0041_</t></is></c><c r=\"E1\" t=\"str\"><v>1&amp;2</v></c></row>");
     },
     {{"q", 2.0, "ab", "A", "1&2"}}},
    {"date styles, ISO dates (t=\"d\") and a plain number format",
     [] {
         // Styles 1, 2 and 3 come from workbook_parts: a date, a date with time and 0.00. An ISO
         // text becomes a serial whose kind follows the parts it has: 2021-01-01 is 44197, noon
         // adds 0.5 and 06:00:00 alone is 0.25. 1900-03-01 must give 61, not 60, because the 1900
         // system counts a 29 February 1900.
         return sheet(
             "<row><c s=\"1\"><v>45000</v></c><c s=\"2\"><v>45000.5</v></c><c s=\"3\"><v>1.5</v></c>"
             "<c t=\"d\"><v>2021-01-01</v></c><c t=\"d\"><v>2021-01-01T12:00:00Z</v></c>"
             "<c t=\"d\"><v>06:00:00</v></c><c t=\"d\" s=\"1\"><v>1900-03-01T00:00:00</v></c></row>");
     },
     {{DateTime{45000, DateKind::Date}, DateTime{45000.5, DateKind::DateTime}, 1.5, DateTime{44197, DateKind::Date},
       DateTime{44197.5, DateKind::DateTime}, DateTime{0.25, DateKind::Time}, DateTime{61, DateKind::Date}}}},
    {"a format of several sections: dates where the value's section shows one",
     [] {
         // The sections of a format apply to positive, negative and zero values in that order.
         // 45000.5 and -1 fall in sections with date codes, while 0 falls in the third, which has
         // none, and so stays a plain number.
         auto p = sheet("<row><c s=\"1\"><v>45000.5</v></c><c s=\"1\"><v>0</v></c><c s=\"1\"><v>-1</v></c></row>");
         xlsx_test::set_part(p, "xl/styles.xml",
                             "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<numFmts><numFmt numFmtId=\"170\" formatCode=\"\\ dd/mm/yy\\ hh:mm:ss;dd/mm/yy\\ "
                             "hh:mm:ss;_-* &quot;&quot;??_-;_-@_-\"/></numFmts>"
                             "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"170\"/></cellXfs></styleSheet>");
         return p;
     },
     {{DateTime{45000.5, DateKind::DateTime}, 0.0, DateTime{-1, DateKind::DateTime}}}},
    {"a 1904 workbook's dates are moved to the 1900 system",
     [] {
         // The 1904 system starts 1462 days after the 1900 one, so serial 0 with a date style
         // becomes 1462. The second cell has no date style and must not be moved.
         auto p = sheet("<row><c s=\"1\"><v>0</v></c><c><v>0</v></c></row>");
         xlsx_test::set_part(p, "xl/workbook.xml",
                             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"" + kRel + "\"><workbookPr date1904=\"true\"/>"
                             "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
         return p;
     },
     {{DateTime{1462, DateKind::Date}, 0.0}}},
    {"Strict OOXML namespaces and relationship types",
     [] {
         // Nearly all parts use these two addresses in place of the Transitional ones, so the
         // package is written out in full. The .rels files keep the namespace kPkg, which Strict
         // shares.
         const std::string rel = "http://purl.oclc.org/ooxml/officeDocument/relationships";
         const std::string sml = "http://purl.oclc.org/ooxml/spreadsheetml/main";
         return Parts{
             {"_rels/.rels", "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"r1\" Type=\"" + rel +
                                 "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
             {"xl/workbook.xml", "<workbook xmlns=\"" + sml + "\" xmlns:r=\"" + rel +
                                     "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"r1\"/></sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"r1\" Type=\"" + rel +
                  "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"r2\" Type=\"" + rel +
                  "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"r3\" Type=\"" + rel +
                  "/styles\" Target=\"styles.xml\"/></Relationships>"},
             {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + sml +
                                              "\"><sheetData><row><c t=\"s\"><v>0</v></c><c s=\"1\"><v>2</v></c>"
                                              "</row></sheetData></worksheet>"},
             {"xl/sharedStrings.xml", "<sst xmlns=\"" + sml + "\"><si><t>strict</t></si></sst>"},
             {"xl/styles.xml", "<styleSheet xmlns=\"" + sml +
                                   "\"><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
         };
     },
     {{"strict", DateTime{2, DateKind::Date}}}},
    {"r:id under another prefix, prefixed elements, absolute and dotted targets",
     [] {
         // The empty sheet is a placeholder, as the worksheet part is replaced below.
         auto p = sheet("");
         xlsx_test::set_part(p, "_rels/.rels",
                             "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"a\" Type=\"" + kRel +
                                 "/officeDocument\" Target=\"/xl/workbook.xml\"/></Relationships>");
         // The prefix r is bound to an unrelated namespace here and its id leads nowhere. Only a
         // lookup by namespace instead of by prefix finds rId9.
         xlsx_test::set_part(p, "xl/workbook.xml",
                             "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"urn:not-relationships\" xmlns:rel=\"" + kRel + "\"><x:sheets>"
                             "<x:sheet name=\"S\" sheetId=\"1\" r:id=\"wrong\" rel:id=\"rId9\"/></x:sheets></x:workbook>");
         // Resolves in three steps: the leading slash starts at the package root, data/.. and .
         // cancel out, and %31 is the digit 1. That gives xl/worksheets/sheet1.xml.
         xlsx_test::set_part(p, "xl/_rels/workbook.xml.rels",
                             "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId9\" Type=\"" + kRel +
                                 "/worksheet\" Target=\"/xl/data/../worksheets/./sheet%31.xml\"/></Relationships>");
         xlsx_test::set_part(p, "xl/worksheets/sheet1.xml",
                             "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<x:sheetData><x:row x:r=\"1\"><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>ok</x:t></x:is>"
                             "</x:c></x:row></x:sheetData></x:worksheet>");
         return p;
     },
     {{Cell{}, "ok"}}},
    {"no sharedStrings or styles part: inline text and numbers still read",
     [] {
         // Both cells still name style 1 although no styles exist any more, so 7 has to come back
         // as a plain number and not as a date.
         auto p = sheet("<row><c t=\"inlineStr\" s=\"1\"><is><t>x</t></is></c><c s=\"1\"><v>7</v></c></row>");
         xlsx_test::remove_part(p, "xl/sharedStrings.xml");
         xlsx_test::remove_part(p, "xl/styles.xml");
         // The relationships to the two removed parts go as well, so the workbook does not point
         // at parts that are gone.
         xlsx_test::set_part(p, "xl/_rels/workbook.xml.rels",
                             "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                                 "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
         return p;
     },
     {{"x", 7.0}}},
    {"package relationships that are no XML count as missing: the workbook is found where Excel puts it",
     [] {
         auto p = sheet("<row><c><v>1</v></c></row>");
         // The XML breaks off inside a tag, while xl/workbook.xml stays in its usual place.
         xlsx_test::set_part(p, "_rels/.rels", "<Relationships><Relationship Id=");
         return p;
     },
     {{1.0}}},
    {"a chart sheet listed first is passed over for the first worksheet",
     [] {
         auto p = sheet("<row><c><v>1</v></c></row>");
         // rId7 is listed first, so taking the first <sheet> without looking at the type of its
         // relationship would pick the chart.
         xlsx_test::set_part(p, "xl/workbook.xml",
                             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"" + kRel + "\"><sheets><sheet name=\"Chart\" sheetId=\"2\" r:id=\"rId7\"/>"
                             "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
         // Index 2 is xl/_rels/workbook.xml.rels in the order of workbook_parts; set_part replaced
         // the workbook in place, so the index still holds.
         auto rels = p[2].second;
         // Adds the chart's relationship just before the closing tag. No part is added for its
         // target, so the chart sheet has to be passed over without its content.
         rels.insert(rels.find("</Relationships>"),
                     "<Relationship Id=\"rId7\" Type=\"" + kRel + "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>");
         xlsx_test::set_part(p, "xl/_rels/workbook.xml.rels", rels);
         return p;
     },
     {{1.0}}},
    {"parts in UTF-16 and with a UTF-8 byte-order mark",
     [] {
         auto p = sheet("");
         // Neither this worksheet nor the string table below declares a namespace, and both must
         // still be read.
         const std::u16string sheet_xml = u"<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>\u00e9\u8868</t>"
                                          u"</is></c><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>";
         xlsx_test::set_part(p, "xl/worksheets/sheet1.xml", testing_support::utf16_bytes(sheet_xml, false));
         xlsx_test::set_part(p, "xl/sharedStrings.xml", "\xEF\xBB\xBF<sst><si><t>bom</t></si></sst>");
         return p;
     },
     {{"\u00e9\u8868", "bom"}}},
    {"shared strings: rich-text runs joined, phonetic runs left out",
     [] {
         // The first string joins its two runs to "東京" and leaves out the reading inside <rPh>.
         // The second is empty, but as a shared string it is a value, so the row keeps a second
         // cell holding "".
         auto p = sheet("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>");
         xlsx_test::set_part(p, "xl/sharedStrings.xml",
                             "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<si><r><t>東</t></r><r><rPr><sz val=\"9\"/></rPr><t>京</t></r>"
                             "<rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh><phoneticPr fontId=\"1\"/></si>"
                             "<si><t/></si></sst>");
         return p;
     },
     {{"東京", ""}}},
};

TEST(XlsxReader, ReadsWhatProducersWrite) {
    for (const auto& c : kReadCases) {
        SCOPED_TRACE(c.name);
        Rows got;
        // The message after << is evaluated only on failure. It reads the package a second time to
        // get the text of the exception, which the macro itself does not show.
        ASSERT_NO_THROW(got = read(c.package())) << failure_of([&] { read(c.package()); });
        EXPECT_EQ(got, c.expected) << "got:\n" << show(got) << "expected:\n" << show(c.expected);
    }
}

// Numbers come out as the nearest double to the decimal written, whichever
// way they are read; text that is no number stays text.
TEST(XlsxReader, NumbersAreTheNearestDoubleToTheTextWritten) {
    // Each pair is the text inside <v> and the cell it must give. 9007199254740993 is 2^53 + 1,
    // which no double holds, so it rounds to 9007199254740992. 1e400 overflows and stays text.
    // "inf" and "0x10" stay text too, though strtod would accept both, so a parser built on strtod
    // needs a check of its own.
    const std::pair<const char*, Cell> cases[] = {
        {"0.1", 0.1}, {"-1234.56", -1234.56}, {"77735.11", 77735.11}, {"00012.50", 12.5},
        {"123456789012345", 123456789012345.0}, {"0.123456789012345", 0.123456789012345},
        {"1234567890123456789", 1234567890123456789.0}, {"9007199254740993", 9007199254740993.0},
        {"0.30000000000000004", 0.30000000000000004},
        // Sixteen digits and more make an integer a double cannot hold; dividing
        // it after rounding would round twice and miss by one unit.
        {"99.63151376568955", 99.63151376568955}, {"3875334047727647.7", 3875334047727647.7}, {"1e5", 1e5}, {"-2.5E-3", -2.5e-3}, {"4.9e-324", 4.9e-324},
        {"1.", 1.0}, {".5", 0.5}, {"+5", 5.0}, {" 7 ", 7.0}, {"-0", -0.0},
        {"1e400", "1e400"}, {"inf", "inf"}, {"1-", "1-"}, {"--1", "--1"}, {"0x10", "0x10"}, {"abc", "abc"}};
    std::string data = "<worksheet><sheetData><row>";
    Row expected;
    for (const auto& [text, value] : cases) {
        data += "<c><v>" + std::string(text) + "</v></c>";
        // Cells and expectations are added in the same order, one per case, so a single index
        // serves `cases`, `expected` and the row read.
        expected.push_back(value);
    }
    data += "</row></sheetData></worksheet>";
    formats::xlsx::SharedStrings none;
    // Calls the sheet parser directly, without a zip or a workbook. An empty string table is
    // enough because no cell here has t="s".
    const Rows got = formats::xlsx::parse_sheet(data, {&none, nullptr, false});
    ASSERT_EQ(got.size(), 1u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Stops before the row is indexed past its end, should the parser have dropped a cell.
        ASSERT_LT(i, got[0].size());
        EXPECT_EQ(got[0][i], expected[i]) << cases[i].first << ": got " << formats::describe(got[0][i]);
        const auto* number = std::get_if<double>(&got[0][i]);
        if (number && std::holds_alternative<double>(expected[i])) {  // == does not tell -0 from 0
            EXPECT_EQ(std::signbit(*number), std::signbit(std::get<double>(expected[i]))) << cases[i].first;
        }
    }
}

// The sheet is scanned a window at a time; values that straddle window
// edges, and one far longer than a window, must come out as from one piece.
TEST(XlsxReader, LargeSheetReadsTheSameInWindowsAsWhole) {
    std::string data;
    Rows expected;
    for (int r = 0; r < 3000; ++r) {
        // The tail is 0 to 36 letters long, so row lengths keep changing and window edges fall at
        // many different places within the markup, the references and the numbers.
        const std::string tail = std::string(r % 37, 'x') + "|";
        // The XML has &amp; where the expected text below has a plain &, so a reference cut in two
        // by a window edge would show as a difference.
        const std::string text = "第" + std::to_string(r) + "行 &amp; more text " + tail;
        data += "<row r=\"" + std::to_string(r + 1) + "\"><c t=\"inlineStr\"><is><t>" + text +
                "</t></is></c><c><v>" + std::to_string(r) + ".25</v></c>";
        Row row;
        row.emplace_back("第" + std::to_string(r) + "行 & more text " + tail);
        // A quarter is exact in binary, so r + 0.25 equals the number read from the decimal text
        // without any tolerance.
        row.emplace_back(r + 0.25);
        // One row in the middle carries the oversized value, so ordinary rows must still read
        // correctly before and after it.
        if (r == 1500) {
            data += "<c t=\"inlineStr\"><is><t xml:space=\"preserve\">" + std::string(200000, 'y') + "</t></is></c>";
            // Builds the string inside the variant from a count and a letter, as
            // std::string(200000, 'y') would.
            row.emplace_back(std::in_place_type<std::string>, 200000, 'y');
        }
        data += "</row>";
        expected.push_back(std::move(row));
    }
    const Parts parts = sheet(data);
    // The same sheet is read twice against one expectation: here through the zipped package, and
    // below by the parser from a single string in memory.
    EXPECT_EQ(first_difference(read(parts), expected), "");
    formats::xlsx::SharedStrings none;
    // Index 3 is the worksheet in the order of workbook_parts, which `sheet` returns unchanged.
    EXPECT_EQ(first_difference(formats::xlsx::parse_sheet(parts[3].second, {&none, nullptr, false}), expected), "");
}

// Yields finished bytes rather than parts, because some cases damage the zip itself.
struct FailCase {
    const char* name;
    std::function<std::string()> bytes;
    const char* message;  // a part of the expected message
};

// Keeps the first `keep` bytes; a length beyond the end keeps the whole string.
std::string cut(std::string s, std::size_t keep) { return s.substr(0, keep); }

// Each message is specific to its cause, so a case that fails for another reason does not pass.
// The last two cases rest on limits: XFD is column 24 * 676 + 6 * 26 + 4 = 16384, the last one
// Excel has, so XFE is one too far; and the string table of workbook_parts has two entries, so
// index 7 does not exist.
const FailCase kFailCases[] = {
    {"a zip cut short", [] { auto z = xlsx_test::zip_parts(sheet("<row><c><v>1</v></c></row>")); return cut(z, z.size() / 2); },
     "不完整"},
    {"damaged compressed data",
     [] {
         auto z = xlsx_test::zip_parts(sheet("<row><c><v>1</v></c></row>" + std::string(2000, ' ')));
         // The search meets the local header first, since the central directory stands at the end
         // of the archive. The name takes 24 of the 30 bytes skipped. XOR with a value other than
         // zero is certain to change the byte.
         z[z.find("xl/worksheets/sheet1.xml") + 30] ^= 0x55;  // inside the first part's deflate stream
         return z;
     },
     "已损坏"},
    {"a Word document", [] { return xlsx_test::zip_parts({{"_rels/.rels", "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"r\" Type=\"" + kRel + "/officeDocument\" Target=\"word/document.xml\"/></Relationships>"}, {"word/document.xml", "<w:document xmlns:w=\"urn:w\"/>"}}); },
     "不是 Excel 工作簿：这是一个 Word 文档"},
    {"a plain zip", [] { return xlsx_test::zip_parts({{"readme.txt", "hello"}}); }, "里面没有工作簿"},
    {"a workbook in the namespace of Excel 2007's beta",
     [] {
         auto p = sheet("");
         // The layout of the package is the usual one; the namespace of the workbook element alone
         // marks the format.
         xlsx_test::set_part(p, "xl/workbook.xml",
                             "<workbook xmlns=\"http://schemas.microsoft.com/office/excel/2006/2\" xmlns:r=\"" + kRel +
                                 "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
         return xlsx_test::zip_parts(p);
     },
     "是 Excel 2007 测试版保存的早期非标准 .xlsx 格式"},
    {"damaged package relationships and no workbook where Excel puts it",
     [] {
         auto p = sheet("");
         xlsx_test::set_part(p, "_rels/.rels", "<Relationships");
         // With the workbook still in place the damaged relationships would be forgiven, as one of
         // the read cases above expects, so both have to go to provoke the failure.
         xlsx_test::remove_part(p, "xl/workbook.xml");
         return xlsx_test::zip_parts(p);
     },
     "已损坏：_rels/.rels 不是有效的 XML"},
    {"the worksheet part is missing",
     [] { auto p = sheet(""); xlsx_test::remove_part(p, "xl/worksheets/sheet1.xml"); return xlsx_test::zip_parts(p); },
     "缺少第一个工作表的部件 xl/worksheets/sheet1.xml"},
    {"the workbook's relationships are missing",
     [] {
         auto p = sheet("");
         xlsx_test::remove_part(p, "xl/_rels/workbook.xml.rels");
         // The worksheet is gone too, but the message must name the relationships.
         xlsx_test::remove_part(p, "xl/worksheets/sheet1.xml");
         return xlsx_test::zip_parts(p);
     },
     "缺少 xl/_rels/workbook.xml.rels"},
    {"only a chart sheet",
     [] {
         auto p = sheet("");
         // The workbook's single sheet refers to rId1, which becomes a chart sheet here and leaves
         // no worksheet to read.
         xlsx_test::set_part(p, "xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"" + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" + kRel + "/chartsheet\" Target=\"c.xml\"/></Relationships>");
         return xlsx_test::zip_parts(p);
     },
     "只有图表或宏表"},
    {"sheet XML cut off",
     [] {
         auto p = sheet("");
         // The text breaks off inside a value. The 1 seen so far must not be returned as if the
         // sheet were complete.
         xlsx_test::set_part(p, "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c><v>1");
         return xlsx_test::zip_parts(p);
     },
     "xl/worksheets/sheet1.xml 不是有效的 XML"},
    {"a document type declaration (entity expansion)",
     [] {
         auto p = sheet("");
         // Expanded, &b; would be four times eight letters. Nested further, such entities grow
         // exponentially, so the declaration is to be refused and not expanded, even at this small
         // size.
         xlsx_test::set_part(p, "xl/worksheets/sheet1.xml", "<!DOCTYPE w [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>");
         return xlsx_test::zip_parts(p);
     },
     "不是有效的 XML"},
    {"a column beyond XFD", [] { return xlsx_test::zip_parts(sheet("<row><c r=\"XFE1\"><v>1</v></c></row>")); }, "超出 Excel 范围的列"},
    {"a shared string that does not exist", [] { return xlsx_test::zip_parts(sheet("<row><c t=\"s\"><v>7</v></c></row>")); }, "不存在的共享字符串"},
};

TEST(XlsxReader, FailsWithAMessageNamingTheFile) {
    for (const auto& c : kFailCases) {
        SCOPED_TRACE(c.name);
        // The path has a directory, but the check below looks for the opening quote directly
        // before the file name, so the message has to quote the bare name.
        const std::string message = failure_of([&] { formats::read_xlsx(c.bytes(), "/some/where/账单.xlsx"); });
        EXPECT_NE(message.find("“账单.xlsx”"), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

// A few bytes of XML naming far-apart cells would otherwise make the grid
// take gigabytes; the budget counts the room rows take, not the cells given.
TEST(XlsxReader, GridBeyondTheCellBudgetIsRefused) {
    formats::xlsx::SharedStrings none;
    std::string data = "<worksheet><sheetData>";
    // A value in column XFD makes its row 16384 cells wide, so 40 short rows take 40 * 16384 =
    // 655360 cells although they hold 40 values.
    for (int r = 1; r <= 40; ++r) data += "<row><c r=\"XFD" + std::to_string(r) + "\"><v>1</v></c></row>";
    data += "</sheetData></worksheet>";
    // 2^19 is 524288 cells, which 32 such rows fill exactly; the 33rd goes over.
    formats::xlsx::SheetContext context{&none, nullptr, false, std::size_t{1} << 19};
    EXPECT_NE(failure_of([&] { formats::xlsx::parse_sheet(data, context); }).find("太大了"), std::string::npos);
    // 2^20 is 1048576 cells, more than the 655360 needed. The same data now reads, which shows
    // that the budget and nothing else caused the refusal.
    context.max_cells = std::size_t{1} << 20;
    EXPECT_EQ(formats::xlsx::parse_sheet(data, context).size(), 40u);
}

// Goes through read_first_sheet, which has to choose a reader by the content of the file, as the
// extension is misleading in both halves of the test.
TEST(XlsxReader, TextFileNamedXlsxIsToldApartByContent) {
    testing_support::TempDir dir;
    testing_support::write_file(dir / "报表.xlsx", "姓名：张三\n金额：12\n");
    const std::string message = failure_of([&] { formats::read_first_sheet(dir / "报表.xlsx"); });
    EXPECT_NE(message.find("“报表.xlsx”"), std::string::npos) << message;
    EXPECT_NE(message.find("纯文本"), std::string::npos) << message;

    // And a real package under an .xls name still reads.
    testing_support::write_file(dir / "renamed.xls", xlsx_test::zip_parts(sheet("<row><c><v>3</v></c></row>")));
    EXPECT_EQ(formats::read_first_sheet(dir / "renamed.xls"), (Rows{{3.0}}));
}

// A zip bomb: a part that inflates far beyond its size, also when its
// declared size lies. The cap is lowered here to keep the test small.
TEST(XlsxReader, PartsInflatingPastTheCapAreRefused) {
    // 3 MiB of one repeated digit: it deflates to a small fraction of its size and is three times
    // the cap of 1 MiB used below.
    const std::string zeros(3 << 20, '0');
    std::string zip = xlsx_test::zip_parts({{"big.xml", zeros}});
    {
        // The first package lives in its own block, so it is gone before the bytes of `zip` are
        // changed.
        formats::xlsx::ZipPackage package(zip, "bomb.xlsx");
        const std::string message = failure_of([&] { package.read("big.xml", 1 << 20); });
        EXPECT_NE(message.find("“bomb.xlsx” 里的 big.xml 解压后超过 1 MB"), std::string::npos) << message;
    }
    // Rewrite the declared size in the local header (offset 22) and in the
    // central directory entry (offset 24) to a harmless 100 bytes.
    const auto patch = [&](std::size_t at) { zip[at] = 100, zip[at + 1] = zip[at + 2] = zip[at + 3] = 0; };
    // find gives the start of the signature and the offsets count from there. The archive has one
    // entry, so the first match of each signature is the right one.
    patch(zip.find("PK\x03\x04") + 22);
    patch(zip.find("PK\x01\x02") + 24);
    formats::xlsx::ZipPackage package(zip, "bomb.xlsx");
    // The declared 100 bytes are far below the cap, so this fails as expected only if the cap
    // counts the bytes really inflated and not the size stated.
    EXPECT_NE(failure_of([&] { package.read("big.xml", 1 << 20); }).find("解压后超过 1 MB"), std::string::npos);
    // Without the lowered cap the 3 MiB are not too many, but they contradict the declared 100
    // bytes, so the part is to be reported as damaged.
    EXPECT_NE(failure_of([&] { package.read("big.xml"); }).find("已损坏"), std::string::npos);
}

}  // namespace

// Every sheet of a file, listed and read on its own.
#include <gtest/gtest.h>

#include <tuple>

#include "crypto/encrypt_fixture.h"
#include "formats/workbook_reader.h"
#include "formats/workbook_sheets.h"
#include "support/corpus.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

using formats::FileKind;
using formats::Rows;
using formats::SheetKind;
using formats::SheetVisibility;

namespace {

using Listed = std::tuple<std::string, SheetKind, SheetVisibility>;

// Reduces the sheets to tuples in the order sheets() gives them, so a single comparison checks
// their number, order, names, kinds and visibilities together.
std::vector<Listed> listed(const formats::WorkbookSheets& book) {
    std::vector<Listed> out;
    for (const auto& s : book.sheets()) out.emplace_back(s.name, s.kind, s.visibility);
    return out;
}

// The book pushes its rows into a collector made anew for each call, so nothing read from one
// sheet can show up in the result for another. An exception from the read passes straight through,
// which the comparison of failures below relies on.
Rows read(const formats::WorkbookSheets& book, std::size_t i) {
    formats::RowsCollector rows;
    book.read(i, rows);
    return rows.take();
}

}  // namespace

// Workbooks of Excel's own, each holding a visible, a hidden and a very
// hidden worksheet and a chart sheet.
TEST(WorkbookSheets, ListsKindAndVisibilityOfEverySheet) {
    // Both formats are held to one expected list, so a difference between the two in order, kind
    // or visibility fails here.
    for (const char* file : {"calamine/any_sheets.xls", "calamine/any_sheets.xlsx"}) {
        SCOPED_TRACE(file);
        const formats::WorkbookSheets book(testing_support::kCorpusDir + "/" + file);
        const std::vector<Listed> expected{{"Visible", SheetKind::Worksheet, SheetVisibility::Visible},
                                           {"Hidden", SheetKind::Worksheet, SheetVisibility::Hidden},
                                           {"VeryHidden", SheetKind::Worksheet, SheetVisibility::VeryHidden},
                                           {"Chart", SheetKind::Chart, SheetVisibility::Visible}};
        EXPECT_EQ(listed(book), expected);
        EXPECT_EQ(book.first_sheet(), 0u);
        EXPECT_EQ(read(book, 0), formats::read_first_sheet(testing_support::kCorpusDir + "/" + file));
    }
}

// Read as the first sheet, every real workbook gives exactly what the
// first-sheet reader gives, and fails where it fails.
TEST(WorkbookSheets, FirstSheetReadsAsTheFirstSheetReader) {
    for (const std::string& file : testing_support::corpus_files({".xls", ".xlsx", ".xlsm"})) {
        SCOPED_TRACE(file);
        const std::string path = testing_support::kCorpusDir + "/" + file;
        // Stays empty if the reader throws, as does the other result below. When both fail, the
        // final comparison is therefore of two empty tables and passes.
        Rows expected;
        const std::string failure = testing_support::failure_of([&] { expected = formats::read_first_sheet(path); });
        Rows got;
        const std::string ours = testing_support::failure_of([&] {
            const formats::WorkbookSheets book(path);
            // Turns the lack of a first sheet into a failure like the others, and keeps the next
            // line from dereferencing an empty result.
            if (!book.first_sheet()) throw std::runtime_error("no first sheet");
            got = read(book, *book.first_sheet());
        });
        // Compares only whether each side failed, not the wording: the message thrown above, for
        // one, is this test's own. Both messages are printed when the two sides disagree.
        EXPECT_EQ(ours == "(no failure)", failure == "(no failure)") << failure << " | " << ours;
        EXPECT_EQ(got, expected);
    }
}

// An XML Spreadsheet document's worksheets are sheets, each with its own
// rows; an HTML table is one sheet, named as Excel names it, after the file.
TEST(WorkbookSheets, XmlSpreadsheetWorksheetsAndHtmlTable) {
    testing_support::TempDir dir;
    // The first worksheet states no visibility and must count as visible. The other two state
    // theirs in different spellings, one by redeclaring the default namespace and one by the x:
    // prefix. With the very hidden sheet in the middle, a reader that skipped it would give the
    // third sheet's row for index 1.
    testing_support::write_file(
        dir / "账单.xls",
        "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\n"
        "<Worksheet ss:Name=\"一月\"><Table><Row><Cell><Data ss:Type=\"String\">a</Data></Cell></Row></Table></Worksheet>\n"
        "<Worksheet ss:Name=\"秘\"><Table><Row><Cell><Data ss:Type=\"Number\">2</Data></Cell></Row></Table>"
        "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\"><Visible>SheetVeryHidden</Visible>"
        "</WorksheetOptions></Worksheet>\n"
        "<Worksheet ss:Name=\"二月\"><Table><Row><Cell><Data ss:Type=\"String\">b</Data></Cell>"
        "<Cell><Data ss:Type=\"String\">c</Data></Cell></Row></Table>"
        "<x:WorksheetOptions><x:Visible>SheetHidden</x:Visible></x:WorksheetOptions></Worksheet>\n"
        "</Workbook>\n");
    const formats::WorkbookSheets ssml(dir / "账单.xls");
    EXPECT_EQ(ssml.kind(), FileKind::XmlSpreadsheet);
    const std::vector<Listed> sheets{{"一月", SheetKind::Worksheet, SheetVisibility::Visible},
                                     {"秘", SheetKind::Worksheet, SheetVisibility::VeryHidden},
                                     {"二月", SheetKind::Worksheet, SheetVisibility::Hidden}};
    EXPECT_EQ(listed(ssml), sheets);
    EXPECT_EQ(read(ssml, 0), (Rows{{std::string("a")}}));
    EXPECT_EQ(read(ssml, 1), (Rows{{2.0}}));
    EXPECT_EQ(read(ssml, 2), (Rows{{std::string("b"), std::string("c")}}));
    EXPECT_EQ(read(ssml, 0), formats::read_first_sheet(dir / "账单.xls"));

    // The name says .xlsx but the content is HTML, so the kind has to come from the content. The
    // sheet takes the file name without its extension.
    testing_support::write_file(dir / "流水.xlsx", "<html><body><table><tr><td>x</td></tr></table></body></html>");
    const formats::WorkbookSheets html(dir / "流水.xlsx");
    EXPECT_EQ(html.kind(), FileKind::Html);
    EXPECT_EQ(listed(html), (std::vector<Listed>{{"流水", SheetKind::Worksheet, SheetVisibility::Visible}}));
    EXPECT_EQ(read(html, 0), (Rows{{std::string("x")}}));
}

namespace {

// Gives its password on the first request and nothing once one has been refused, so a failed
// decryption ends the attempt instead of repeating the same answer.
class OnePassword final : public formats::PasswordSource {
public:
    Answer next_password(const std::string&, int refused) override {
        if (refused > 0) return {std::nullopt, false};
        return {formats::Password("工资"), false};
    }
};

}  // namespace

// Sheets are listed and read after decryption as in any other workbook.
TEST(WorkbookSheets, EncryptedWorkbooks) {
    SKIP_WITHOUT_PYTHON_READERS();
    testing_support::TempDir dir;
    int status = 0;
    // Sheet 一 holds 1 and sheet 二 holds 2 in both files, so the value read shows which sheet it
    // came from. Error output is merged into the captured text to explain a failed run.
    const std::string made = testing_support::run_command(
        "/usr/bin/python3 -c " +
            testing_support::shell_quote("import openpyxl, xlwt, sys\n"
                                         "b = openpyxl.Workbook(); b.active.title = '一'; b.active['A1'] = 1\n"
                                         "b.create_sheet('二')['A1'] = 2; b.save(sys.argv[1] + '/plain.xlsx')\n"
                                         "w = xlwt.Workbook(encoding='utf-8'); w.add_sheet('一').write(0, 0, 1)\n"
                                         "w.add_sheet('二').write(0, 0, 2); w.save(sys.argv[1] + '/plain.xls')\n") +
            " " + testing_support::shell_quote(dir.path()) + " 2>&1",
        &status);
    // Stops the test here, since the steps below read the files this script writes.
    ASSERT_EQ(status, 0) << made;
    // Both files are encrypted under the password OnePassword answers with; changing it in one
    // place alone makes the books unreadable.
    testing_support::write_file(
        dir / "工资.xlsx", crypto_test::encrypt_standard(testing_support::read_file(dir / "plain.xlsx"), u"工资", 128));
    testing_support::write_file(dir / "工资.xls",
                                crypto_test::encrypt_xls(testing_support::read_file(dir / "plain.xls"),
                                                         crypto_test::BiffEncryption::CryptoApiRc4, u"工资"));
    for (const auto& [file, kind] :
         {std::pair{"工资.xlsx", FileKind::EncryptedXlsx}, std::pair{"工资.xls", FileKind::EncryptedXls}}) {
        SCOPED_TRACE(file);
        // Made anew for each file and declared before the book, so it outlives the book that holds
        // its address.
        OnePassword password;
        const formats::WorkbookSheets book(dir / file, &password);
        EXPECT_EQ(book.kind(), kind);
        EXPECT_EQ(listed(book), (std::vector<Listed>{{"一", SheetKind::Worksheet, SheetVisibility::Visible},
                                                     {"二", SheetKind::Worksheet, SheetVisibility::Visible}}));
        EXPECT_EQ(read(book, 1), (Rows{{2.0}}));
    }
}

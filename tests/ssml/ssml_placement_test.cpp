// XML Spreadsheet documents as Excel saves them, read by the workbook merges
// and by the XML merge: both place every cell at the row and column Excel
// gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/excel_merge.h"
#include "engine/merge_fixture.h"
#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/ssml/ssml_reader.h"
#include "formats/workbook_reader.h"
#include "support/temp_dir.h"

using engine_test::failure_of;
using engine_test::kEmpty;
using engine_test::output_of;
using engine_test::t;
using formats::Rows;
using testing_support::TempDir;

namespace {

std::string fixture(const std::string& name) {
    return formats::read_whole_file(SOURCE_DIR "/tests/ssml/fixtures/" + name);
}

Rows empty_rows(std::size_t count) { return Rows(count); }
Rows operator+(Rows a, const Rows& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Fixture {
    const char* file;
    Rows first_sheet;  // as Excel shows it
};

// Each shows one way the rows came out wrong: foreign or empty rows above
// the data, gaps closed up, data moved to the top, or no cells at all.
const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = {
        {"external_reference_cache.xml",
         {{t("币种"), t("金额"), t("折合")}, {t("美元"), 100.0, 710.0}, {t("合计"), kEmpty, 710.0}}},
        {"row_index_gaps.xml",
         Rows{{t("日期"), t("数量")}, {}, {formats::DateTime{45352, formats::DateKind::Date}, 5.0},
              {t("合并"), kEmpty, 6.0}, {}, {}, {kEmpty, 7.0}, {}, {t("末行")}}},
        {"first_row_17.xml",
         empty_rows(16) + Rows{{t("名称"), t("单价")}, {t("苹果"), 3.5}, {t("梨"), 2.0}}},
        {"internal_subset.xml", {{t("标题")}, {t("a&e;b"), t("&ext;")}, {12.0, t("R&D")}, {t("末行")}}},
    };
    return all;
}

Rows first_sheet_of_merge(const std::string& dir, const std::function<void(excel_merge&)>& merge,
                          const MergeOptions& options = {}) {
    std::filesystem::remove(formats::to_path(engine_test::output_path(dir)));
    excel_merge m(dir, options);
    merge(m);
    return output_of(dir).at(0).rows;
}

}  // namespace

// The reader every workbook merge takes a first sheet through.
TEST(SsmlPlacement, FirstSheetAsExcelShowsIt) {
    for (const Fixture& f : fixtures()) {
        TempDir dir;
        testing_support::write_file(dir / "表.xls", fixture(f.file));
        EXPECT_EQ(formats::read_first_sheet(dir / "表.xls"), f.first_sheet) << f.file;
    }
}

// Every merge reads the same cells in the same places: the stacked and the
// sheet-per-file merges, each worksheet with --all-sheets, and the XML merge,
// which leaves out the first two rows and the last of what the others read.
TEST(SsmlPlacement, WorkbookMergesPlaceCellsAsTheXmlMerge) {
    SKIP_WITHOUT_PYTHON_READERS();
    MergeOptions every_sheet;
    every_sheet.all_sheets = true;
    for (const Fixture& f : fixtures()) {
        TempDir dir;
        testing_support::write_file(dir / "表.xls", fixture(f.file));
        EXPECT_EQ(first_sheet_of_merge(dir.path(), [](excel_merge& m) { m.workbook_merge(0); }), f.first_sheet)
            << f.file;
        EXPECT_EQ(first_sheet_of_merge(dir.path(), [](excel_merge& m) { m.workbook_sheets_merge(); }), f.first_sheet)
            << f.file;

        std::filesystem::remove(formats::to_path(engine_test::output_path(dir.path())));
        excel_merge(dir.path(), every_sheet).workbook_sheets_merge();
        Rows worksheets;
        for (const auto& sheet : output_of(dir.path())) worksheets = worksheets + sheet.rows;
        EXPECT_EQ(first_sheet_of_merge(dir.path(), [](excel_merge& m) { m.workbook_merge(0); }, every_sheet),
                  worksheets)
            << f.file;

        ASSERT_GE(worksheets.size(), 3u) << f.file;
        Rows bill(worksheets.begin() + 2, worksheets.end() - 1);
        while (!bill.empty() && bill.back().empty()) bill.pop_back();  // a sheet ends at its last value
        EXPECT_EQ(first_sheet_of_merge(dir.path(), [](excel_merge& m) { m.workbook_xml_merge(0); }), bill) << f.file;
    }
}

// Worksheets with gaps keep them, each its own.
TEST(SsmlPlacement, EachWorksheetFromItsOwnFirstRow) {
    const auto sheets = formats::read_ssml_worksheets(fixture("row_index_gaps.xml"), "表.xls");
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].rows, fixtures()[1].first_sheet);
    EXPECT_EQ(sheets[1].rows, (Rows{{}, {t("乙")}, {}, {t("丁")}}));
}

// What cannot be placed is refused, naming the file, in every merge; rows
// past Excel's last without a value harm nothing (LibreOffice writes such).
TEST(SsmlPlacement, RefusedWithTheFileNamed) {
    const std::string head =
        "<?xml version=\"1.0\"?>\n<Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"
        "<Worksheet><Table>";
    EXPECT_EQ(formats::read_ssml_rows(head + "<Row><Cell><Data>a</Data></Cell></Row><Row ss:Index=\"1048576\"/>"
                                             "<Row><Cell ss:StyleID=\"s1\"/></Row></Table></Worksheet></Workbook>",
                                      "表.xls")
                  .size(),
              1048576u);
    const struct {
        const char* what;
        std::string document;
        const char* reason;
    } cases[] = {
        {"a row past Excel's last", head + "<Row ss:Index=\"1048577\"><Cell><Data>x</Data></Cell></Row></Table>",
         "1048577"},
        {"a document type declaration that never ends",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE Workbook [<!ENTITY e \"]>\">\n" + head + "<Row/></Table>",
         "DOCTYPE"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        testing_support::write_file(dir / "表.xls", c.document);
        for (const auto& merge : {+[](excel_merge& m) { m.workbook_merge(1); },
                                  +[](excel_merge& m) { m.workbook_xml_merge(1); }}) {
            excel_merge m(dir.path());
            const std::string message = failure_of([&] { merge(m); });
            EXPECT_NE(message.find("“表.xls”"), std::string::npos) << c.what << ": " << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
        }
    }
}

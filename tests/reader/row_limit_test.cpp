// Each reader stops at the first row past the limit its caller sets, rather
// than read on through a file that cannot be placed: damage laid after the
// limit is never reached. Rows without a value count for nothing, except in
// CSV, where every record is a row.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../xlsx/package_builder.h"
#include "formats/csv_reader.h"
#include "formats/workbook_reader.h"
#include "formats/xls_writer.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

struct Case {
    const char* extension;
    std::function<void(const std::string& path)> write;
    // For each limit, "limit", "read", or a part of the message of the damage met.
    std::vector<std::pair<std::size_t, std::string>> outcomes;
};

void read(const std::string& path, const formats::ReadLimits& limits) {
    if (path.ends_with(".csv")) formats::read_csv_table(path, limits);
    else formats::read_first_sheet(path, limits);
}

const Case kCases[] = {
    // Records 1 to 4 (the third blank), then a fifth whose quote never closes.
    {".csv", [](const std::string& path) { testing_support::write_file(path, "1\n2\n\n4\n\"never closed"); },
     {{3, "limit"}, {4, "limit"}, {5, "没有结束引号"}}},
    // Values in rows 1, 2 and 4, a styled cell alone in row 5, then a row 6
    // whose cell names a shared string that does not exist.
    {".xlsx",
     [](const std::string& path) {
         testing_support::write_file(
             path, xlsx_test::zip_parts(xlsx_test::workbook_parts(
                       "<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c t=\"s\"><v>0</v></c></row>"
                       "<row r=\"4\"><c r=\"C4\"><v>4</v></c></row><row r=\"5\"><c r=\"A5\" s=\"3\"/></row>"
                       "<row r=\"6\"><c t=\"s\"><v>99</v></c></row>")));
     },
     {{3, "limit"}, {4, "不存在的共享字符串"}}},
    // Values in rows 1, 2, 4 and 6.
    {".xls",
     [](const std::string& path) {
         const auto book_owned = formats::make_xls_workbook();
         auto& book = *book_owned;
         formats::SheetWriter& sheet = book.add_sheet("S");
         for (std::uint32_t r : {0u, 1u, 3u, 5u}) sheet.write(r, r % 3, static_cast<double>(r));
         book.save(path);
     },
     {{3, "limit"}, {5, "limit"}, {6, "read"}}},
};

TEST(RowLimit, EachReaderStopsAtTheFirstRowPastIt) {
    for (const Case& c : kCases) {
        TempDir dir;
        const std::string path = dir / ("in" + std::string(c.extension));
        c.write(path);
        for (const auto& [limit, expected] : c.outcomes) {
            SCOPED_TRACE(std::string(c.extension) + " limited to " + std::to_string(limit) + " rows");
            std::string outcome = "read";
            try {
                read(path, formats::ReadLimits{limit});
            } catch (const formats::RowLimitReached&) {
                outcome = "limit";
            } catch (const std::exception& e) {
                outcome = e.what();
            }
            EXPECT_NE(outcome.find(expected), std::string::npos) << outcome;
        }
    }
}

// Whether a CSV file holds more records than the limit is told from its
// undecoded bytes before any is placed. That count must agree with the
// parser's on every quoting rule: counting one record too many would refuse
// a file that fits.
TEST(RowLimit, CsvRecordsAreCountedAsTheParserCountsThem) {
    const char* const texts[] = {
        "a,b\r\nc\n\nd",
        "\"one\nfield\",x\r\n\"\"\"\",y\n",
        "\"closed\"tail,more\rnext\r\n\r\n",
        "plain \"quote\" inside\n\"a\"\"\nb\"\n,\n",
        "\xD6\xD0\xCE\xC4,\"\xB1\xED\r\n\"\n\xD6\xD0\n",  // GBK
        "\xE4\xB8\xAD,\"\xE6\x96\x87\r\n\"\n\xE4\xB8\xAD\n",  // UTF-8
        "",
        "\n",
    };
    for (const char* text : texts) {
        TempDir dir;
        const std::string path = dir / "in.csv";
        testing_support::write_file(path, text);
        const std::size_t records = formats::parse_csv_table(text).row_count();
        for (std::size_t count = 0; count <= records + 1; ++count) {
            bool refused = false;
            try {
                formats::read_csv_table(path, formats::ReadLimits{count});
            } catch (const formats::RowLimitReached&) {
                refused = true;
            }
            EXPECT_EQ(refused, records > count)
                << "limit " << count << ", " << records << " records in " << testing::PrintToString(text);
        }
    }
}

}  // namespace

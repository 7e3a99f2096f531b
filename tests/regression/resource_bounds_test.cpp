// Inputs built to exhaust memory: each is refused with a message naming the
// file, long before the machine runs out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "formats/csv_reader.h"
#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/ssml/ssml_reader.h"
#include "formats/workbook_reader.h"
#include "formats/xlsx/zip_package.h"
#include "support/xlrd_read.h"
#include "support/temp_dir.h"
#include "support/failure_of.h"

namespace {

using testing_support::TempDir;

using testing_support::failure_of;

// A sparse file one byte over the limit: it costs no disk, and the readers
// must refuse it without reading it into memory.
TEST(InputSizeBound, FileOverTheLimitIsRefusedByEveryReader) {
    TempDir dir;
    for (const std::string name : {"big.xls", "big.xlsx", "big.csv"}) {
        const std::string path = dir / name;
        testing_support::write_file(path, "");
        std::filesystem::resize_file(formats::to_path(path), formats::kMaxInputBytes + 1);
        const auto read = [&] {
            if (name == "big.csv")
                formats::read_csv(path);
            else
                formats::read_first_sheet(path);
        };
        EXPECT_EQ(failure_of(read), "文件“" + name + "”太大：超过 512 MB 的上限");
    }
}

#if defined(__linux__)
// Files under /proc report a size of 0 and then give their bytes: whatever a
// file's recorded size, everything it gives is read, and the bound still holds.
TEST(InputSizeBound, FileLargerThanItsRecordedSizeIsReadWholeOrRefused) {
    const std::string status = formats::read_whole_file("/proc/self/status");
    EXPECT_NE(status.find("Name:"), std::string::npos);
    EXPECT_GT(status.size(), 200u);
    EXPECT_EQ(failure_of([] { formats::read_whole_file("/proc/self/status", 64); }),
              "文件“status”太大：超过 0 MB 的上限");
}
#endif

TEST(CsvCellBound, TooManyFieldsOrRecordsAreRefused) {
    const std::string limit = std::to_string(formats::kMaxCsvCells);
    // One record of commas, and one empty record per line end.
    EXPECT_EQ(failure_of([&] { formats::parse_csv(std::string(formats::kMaxCsvCells, ',')); }),
              "第 1 行：单元格超过 " + limit + " 个，太大了，无法读取");
    EXPECT_EQ(failure_of([&] { formats::parse_csv(std::string(formats::kMaxCsvCells + 1, '\n')); }),
              "第 " + std::to_string(formats::kMaxCsvCells + 1) + " 行：单元格超过 " + limit + " 个，太大了，无法读取");
}

// ss:Index lets a short tag claim the far right column, so every row costs
// 16,384 cells; without a bound 1.4 MB of such rows took more than 10 GB.
TEST(SsmlCellBound, FarRightCellsCannotExhaustMemory) {
    const std::string row = R"(<Row><Cell ss:Index="16384"><Data ss:Type="String">x</Data></Cell></Row>)";
    std::string doc = "<Workbook><Worksheet><Table>";
    for (std::size_t i = 0; i <= formats::kSsmlMaxCells / formats::kSsmlMaxColumns; ++i) doc += row;
    doc += "</Table></Worksheet></Workbook>";
    EXPECT_EQ(failure_of([&] { formats::read_ssml_rows(doc, "/somewhere/账单.xls"); }),
              "“账单.xls”的单元格超过 " + std::to_string(formats::kSsmlMaxCells) + " 个，太大了，无法读取");
}

// A zip directory of millions of entries costs memory before any part is
// read; one entry past the limit is refused by count alone.
TEST(ZipEntryBound, PackageWithTooManyEntriesIsRefused) {
    SKIP_WITHOUT_PYTHON_READERS();
    TempDir dir;
    const std::string path = dir / "many.xlsx";
    const std::string count = std::to_string(formats::xlsx::kMaxEntries + 1);
    int status = -1;
    testing_support::run_command("/usr/bin/python3 -c 'import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], \"w\") as z:\n"
                                 "    for i in range(int(sys.argv[2])): z.writestr(str(i), \"\")' " +
                                     testing_support::shell_quote(path) + " " + count,
                                 &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(failure_of([&] { formats::read_first_sheet(path); }),
              "“many.xlsx” 的 zip 目录里有 " + count + " 个条目，远超正常工作簿，不予读取");
}

// Files made to take gigabytes or to hang a reader, each with the message it
// is refused with. The text bombs repeat one long shared string in cell after cell
// (made by make_files.py); the others are fuzz findings.
TEST(RegressionFiles, EachIsRefusedWithItsMessage) {
    const std::string limit = std::to_string(formats::kMaxSheetTextBytes >> 20);
    const struct {
        std::string file, message;
    } cases[] = {
        {"shared_text_bomb.xls", "“shared_text_bomb.xls” 的第一个工作表的文字超过 " + limit + " MB，太大了"},
        {"shared_text_bomb.xlsx", "“shared_text_bomb.xlsx” 的第一个工作表的文字超过 " + limit + " MB，太大了"},
        {"lying_compressed_size.xlsx", "“lying_compressed_size.xlsx” 已损坏：xl/workbook.xml 的压缩数据有错误，无法读取"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(failure_of([&] { formats::read_first_sheet(SOURCE_DIR "/tests/regression/files/" + c.file); }),
                  c.message);
    }
}

}  // namespace

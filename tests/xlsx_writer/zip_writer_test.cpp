// The zip directory: Zip64 records appear where a size or the entry count
// passes what the plain records hold, and python3's zipfile reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "formats/xlsx_writer/deflate_piece.h"
#include "formats/xlsx_writer/zip_writer.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

namespace {

std::string listing(const std::string& path) {
    return testing_support::run_command(
        "/usr/bin/python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
        "i = z.infolist(); print(len(i), i[0].filename, i[0].file_size, i[-1].filename, i[-1].file_size)\" " +
        testing_support::shell_quote(path) + " 2>&1");
}

}  // namespace

TEST(ZipWriter, Zip64WhereSizesOrCountsPassThePlainRecords) {
    SKIP_WITHOUT_PYTHON_READERS();
    testing_support::TempDir dir;
    const std::string path = dir / "z.zip";
    formats::xlsx_writer::PieceCompressor compressor;
    std::string empty;
    compressor.compress("", true, empty);
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        formats::xlsx_writer::ZipWriter zip(f);
        // Only the directory is read: the stated size need not match the data.
        zip.begin("huge", std::uint64_t{5} << 30, empty.size(), 0);
        zip.data(empty);
        for (int i = 1; i < 70000; ++i) {
            zip.begin("e" + std::to_string(i), 0, empty.size(), 0);
            zip.data(empty);
        }
        zip.finish();
        std::fclose(f);
    }
    EXPECT_EQ(listing(path), "70000 huge 5368709120 e69999 0\n");
}

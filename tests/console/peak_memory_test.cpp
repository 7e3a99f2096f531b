// The console merging one large workbook: its peak memory stays within twice
// the output plus the input, and 16 MB for the program itself. Held whole as
// rows of cells before being written, such a sheet took three times as much.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../xlsx/package_builder.h"
#include "formats/path.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// 65,000 rows of 20 columns of the usual mix: shared and inline text, whole
// and decimal numbers, dates.
std::string wide_sheet() {
    std::string data;
    data.reserve(std::size_t{64} << 20);
    for (int r = 1; r <= 65000; ++r) {
        data += "<row r=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < 20; ++c) {
            switch (c % 5) {
                case 0: data += "<c t=\"inlineStr\"><is><t>D" + std::to_string(r * 20 + c) + "</t></is></c>"; break;
                case 1: data += "<c t=\"s\"><v>" + std::to_string(r % 2) + "</v></c>"; break;
                case 2: data += "<c><v>" + std::to_string(r * 7 % 20000) + "." + std::to_string(r % 100) + "</v></c>"; break;
                case 3: data += "<c><v>" + std::to_string(r % 300) + "</v></c>"; break;
                default: data += "<c s=\"1\"><v>" + std::to_string(45000 + r % 365) + "</v></c>"; break;
            }
        }
        data += "</row>";
    }
    return data;
}

// Runs the console on `folder`; returns its peak resident memory in bytes,
// or 0 when it failed.
std::size_t peak_of_merge(const std::string& folder) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(CONSOLE_BIN, CONSOLE_BIN, folder.c_str(), "--xls", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

TEST(PeakMemory, OneLargeWorkbookStaysWithinTwiceOutputAndInput) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's own memory would be counted";
#endif
    TempDir dir;
    const std::string input = dir / "大表.xlsx";
    testing_support::write_file(input, xlsx_test::zip_parts(xlsx_test::workbook_parts(wide_sheet())));
    const std::size_t peak = peak_of_merge(dir.path());
    ASSERT_GT(peak, 0u) << "the merge failed";
    const auto size = [](const std::string& p) { return std::filesystem::file_size(formats::to_path(p)); };
    const std::size_t budget = 2 * (size(input) + size(dir / "合并表.xls")) + (std::size_t{16} << 20);
    EXPECT_LE(peak, budget) << "peak " << (peak >> 20) << " MB, input " << (size(input) >> 20) << " MB, output "
                            << (size(dir / "合并表.xls") >> 20) << " MB";
}

}  // namespace

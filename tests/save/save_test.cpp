// Saving replaces the target in one step or not at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "formats/path.h"
#include "formats/save/atomic_save.h"
#include "formats/xls_writer.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(formats::to_path(folder)))
        names.push_back(formats::from_path(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::string save_error(const formats::WorkbookWriter& wb, const std::string& path) {
    try {
        wb.save(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(saved)";
}

void fill(formats::WorkbookWriter& wb, int rows) {
    auto& s = wb.add_sheet("合并表");
    for (int r = 0; r < rows; ++r) {
        s.write(r, 0, static_cast<double>(r) + 0.1);
        s.write(r, 1, "行" + std::to_string(r));
    }
}

TEST(Save, ReplacesAnEarlierFileAndLeavesNothingElse) {
    SKIP_WITHOUT_PYTHON_READERS();
    testing_support::TempDir dir;
    const std::string path = dir / "合并表.xls";
    testing_support::write_file(path, "an earlier result");
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    fill(wb, 3);
    wb.save(path);
    wb.save(path);  // saving is repeatable and reads the workbook only
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"合并表.xls"});
    const auto got = testing_support::read_with_xlrd(path);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rows.size(), 3u);
}

TEST(Save, TargetThatIsAFolderIsLeftAlone) {
    testing_support::TempDir dir;
    const std::string path = dir / "合并表.xls";
    fs::create_directory(formats::to_path(path));
    testing_support::write_file(path + "/inside.txt", "x");
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    fill(wb, 1);
    EXPECT_EQ(save_error(wb, path), "无法保存“合并表.xls”：这是一个文件夹，不是文件");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"合并表.xls"});
    EXPECT_EQ(names_in(path), std::vector<std::string>{"inside.txt"});
}

TEST(Save, MissingFolderIsNamed) {
    testing_support::TempDir dir;
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    fill(wb, 1);
    EXPECT_EQ(save_error(wb, dir / "no/such/合并表.xls"), "无法保存“合并表.xls”：文件夹不存在");
}

TEST(Save, ReadOnlyFolderIsNamed) {
    testing_support::TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(dir.path().c_str(), W_OK) == 0) {
        fs::permissions(dir.path(), fs::perms::owner_all);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    fill(wb, 1);
    const std::string err = save_error(wb, dir / "合并表.xls");
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(err, "无法保存“合并表.xls”：没有写入权限");
    EXPECT_TRUE(names_in(dir.path()).empty());
}

// Full disks and stopped or killed saves are made with Linux's resource
// limits, signals and fork(); the Windows save has tests of its own.
#ifndef _WIN32
// A write that fails part way (here a file-size limit standing in for a full
// disk) keeps the earlier file byte for byte and removes the temporary one.
TEST(SaveDeathTest, FailedWriteKeepsTheEarlierFile) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing_support::TempDir dir;
    const std::string path = dir / "合并表.xls";
    testing_support::write_file(path, "an earlier result");
    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    fill(wb, 20000);
    const auto save_under_size_limit = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::cerr << save_error(wb, path);
        const bool intact = testing_support::read_file(path) == "an earlier result" &&
                            names_in(dir.path()) == std::vector<std::string>{"合并表.xls"};
        std::exit(intact ? 0 : 1);
    };
    EXPECT_EXIT(save_under_size_limit(), ::testing::ExitedWithCode(0), "无法保存“合并表.xls”：");
}

// Stopped during the save (Ctrl-C, kill, a closed terminal), the program
// removes its temporary file and ends by the signal as it would have; the
// earlier result stays as it was.
TEST(Save, StopSignalDuringTheSaveLeavesNoTemporaryFile) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        testing_support::TempDir dir;
        const std::string path = dir / "合并表.xls";
        testing_support::write_file(path, "an earlier result");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(signal_number, SIG_DFL);  // as a program started from a terminal has it
            try {
                formats::save::save_atomically(path, [&](std::FILE* f) {
                    std::fputs(std::string(1 << 20, 'x').c_str(), f);
                    std::fflush(f);
                    std::raise(signal_number);
                });
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"合并表.xls"});
        EXPECT_EQ(testing_support::read_file(path), "an earlier result");
    }
}

// A killed save (kill -9) leaves its temporary file; the next save in that
// folder removes it once it has lain untouched for a minute, and touches
// nothing else: not another target's, not a running process's, not one just
// written (it may be another machine's save in a shared folder), not a
// folder or any other name.
TEST(Save, StaleTemporaryFilesOfDeadProcessesAreSwept) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getppid());

    testing_support::TempDir dir;
    const std::string stale = "合并表.xls.~" + dead + "-4711-0.tmp";
    const std::vector<std::string> kept = {
        "合并表.xls.~" + alive + "-4711-0.tmp", "合并表.xls.~" + dead + "-17-0.tmp",  // the second: just written
        "其他.xls.~" + dead + "-4711-0.tmp",    "合并表.xls.~" + dead + "-4711-0.tmp.bak",
        "合并表.xls.~" + dead + "-x-0.tmp",     "合并表.xls.~" + dead + "-4711-0.tmp.d",
    };
    const auto an_hour_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& name : std::vector<std::string>{stale, kept[0], kept[2], kept[3], kept[4]}) {
        testing_support::write_file(dir / name, "left behind");
        fs::last_write_time(formats::to_path(dir / name), an_hour_ago);
    }
    testing_support::write_file(dir / kept[1], "being written");
    fs::create_directory(formats::to_path(dir / kept[5]));
    fs::last_write_time(formats::to_path(dir / kept[5]), an_hour_ago);

    const auto wb_owned = formats::make_xls_workbook();
    auto& wb = *wb_owned;
    fill(wb, 2);
    wb.save(dir / "合并表.xls");
    std::vector<std::string> expected = kept;
    expected.push_back("合并表.xls");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir.path()), expected);
}
#endif

}  // namespace

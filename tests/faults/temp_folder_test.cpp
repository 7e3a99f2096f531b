// The system's temporary folder is no place of the merge's: with /tmp full, a
// merge into a folder that has room still succeeds. The merge runs in a child
// process with a mount table of its own, in which a small tmpfs, filled to
// the last byte, lies over /tmp and TMPDIR names it; the rest of the system
// never sees it.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/excel_merge.h"
#include "faults/fault_folder.h"
#include "faults/folder_state.h"
#include "faults/merge_outcome.h"
#include "formats/path.h"
#include "formats/workbook_reader.h"
#include "support/rows_text.h"

namespace faults {
namespace {

// Writes until the file system refuses; false if it never does.
bool fill_to_the_last_byte(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    static const std::string block(1 << 16, 'x');
    bool full = false;
    for (int i = 0; i < 4096 && !full; ++i) {
        std::size_t left = block.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, block.data(), left);
            if (n < 0 && errno == ENOSPC) {
                full = true;
                break;
            }
            if (n <= 0) break;
            left -= static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return full;
}

// Sets up the child of run_merge_staged: a mount table of its own, with a
// full /tmp, and `folder` as the working directory. "" when done, else why not.
std::string stage_full_tmp(const std::string& folder) {
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("cannot make a mount table of its own (") + std::strerror(errno) + "; needs root)";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make the mounts private (") + std::strerror(errno) + ")";
    // The folder may lie under /tmp itself: reached through the working
    // directory, it stays reachable once /tmp is covered.
    if (::chdir(folder.c_str()) != 0) return "cannot enter the folder";
    if (::mount("tmpfs", "/tmp", "tmpfs", 0, "size=256k,mode=1777") != 0)
        return std::string("cannot mount a small tmpfs on /tmp (") + std::strerror(errno) + ")";
    if (!fill_to_the_last_byte("/tmp/filler.bin")) return "cannot fill the small /tmp";
    ::setenv("TMPDIR", "/tmp", 1);
    return "";
}

class FullTemporaryFolder : public FaultFolder {};

TEST_F(FullTemporaryFolder, XlsxMergeIntoAFolderWithRoomSucceeds) {
    put_inputs(Kind::Csv, 12000);  // past the 2 MB of rows the writer holds
    // "." is the folder: stage_full_tmp enters it before it covers /tmp.
    const auto merge_here = [] {
        MergeOptions options;
        options.xlsx = true;
        excel_merge(std::string("."), options).workbook_csv_merge(1);
    };
    std::string skip;
    const Outcome outcome = run_merge_staged([&] { return stage_full_tmp(folder_); }, merge_here, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(outcome.succeeded) << outcome.message;

    // The inputs and the result, and nothing else: the spool went with the merge.
    FolderState after = folder_state(folder_);
    EXPECT_EQ(after.size(), 3u);
    EXPECT_EQ(after.count("合并表.xlsx"), 1u);
    const formats::Rows rows = formats::read_first_sheet(path("合并表.xlsx"));
    ASSERT_EQ(rows.size(), 1u + 12000 + 12000);
    const formats::Rows b = input_rows(1, 12000);
    EXPECT_EQ(testing_support::first_difference({rows.back()}, {b.back()}), "");
}

}  // namespace
}  // namespace faults

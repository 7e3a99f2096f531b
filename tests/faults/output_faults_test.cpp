// Saving can fail in many ways the user did not cause and cannot see. Each
// case checks the message, and that the folder afterwards holds exactly what
// it held before: inputs byte for byte, the earlier result untouched, and no
// temporary file left behind.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "faults/fault_folder.h"
#include "faults/folder_state.h"
#include "faults/merge_outcome.h"
#include "formats/path.h"
#include "support/xlrd_read.h"

namespace faults {
namespace {

using testing_support::write_file;

const Outcome kNoWritePermission{false, "无法保存“合并表.xls”：没有写入权限"};

class SaveFaults : public FaultFolder, public ::testing::WithParamInterface<Kind> {};

std::string param_name(const ::testing::TestParamInfo<Kind>& info) { return kind_name(info.param); }

TEST_P(SaveFaults, ReadOnlyFolderFailsAndChangesNothing) {
    put_inputs(GetParam());
    write_file(output(), kEarlierResult);
    open_up(folder_, false);
    const FolderState before = folder_state(folder_);

    std::string skip;
    const Outcome outcome = run_merge_unprivileged([&] { merge(GetParam(), folder_); }, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;

    EXPECT_EQ(outcome, kNoWritePermission);
    EXPECT_EQ(folder_state(folder_), before);
}

TEST_P(SaveFaults, FolderNamedLikeTheResultFailsAndIsKept) {
    put_inputs(GetParam());
    std::filesystem::create_directory(formats::to_path(output()));
    write_file(output() + "/inside.txt", "kept");
    const FolderState before = folder_state(folder_);

    EXPECT_EQ(run_merge([&] { merge(GetParam(), folder_); }),
              (Outcome{false, "无法保存“合并表.xls”：这是一个文件夹，不是文件"}));
    EXPECT_EQ(folder_state(folder_), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveFaults, ::testing::Values(Kind::Csv, Kind::Stacked, Kind::Sheets), param_name);

// The folder is a tiny tmpfs, filled up but for a few pages, so that the
// workbook runs out of room half-way through being written.
class FullDisk : public FaultFolder, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "; needs root), so a full disk cannot be staged";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }

    // Leaves `room` bytes free in the folder's file system.
    void fill_up(std::size_t room) {
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(folder_.c_str(), &fs), 0);
        const std::size_t free_bytes = fs.f_bavail * fs.f_frsize;
        ASSERT_GT(free_bytes, room);
        write_file(path("filler.bin"), std::string(free_bytes - room, 'x'));
    }

    bool mounted_ = false;
};

TEST_P(FullDisk, SaveFailsAndLeavesNoTrace) {
    put_inputs(GetParam(), 600);
    write_file(output(), kEarlierResult);
    fill_up(8192);
    const FolderState before = folder_state(folder_);

    EXPECT_EQ(run_merge([&] { merge(GetParam(), folder_); }), (Outcome{false, "无法保存“合并表.xls”：磁盘空间不足"}));
    EXPECT_EQ(folder_state(folder_), before);
}

// The .xlsx writer compresses rows into a file beside the result while the
// merge runs: the disk filling up then is the output's failure, whichever
// input was being read.
TEST_P(FullDisk, XlsxSpoolFailureNamesTheOutput) {
    put_inputs(GetParam(), 12000);  // past the 2 MB of rows the writer holds
    fill_up(8192);
    const FolderState before = folder_state(folder_);

    MergeOptions options;
    options.xlsx = true;
    EXPECT_EQ(run_merge([&] { merge(GetParam(), folder_, options); }),
              (Outcome{false, "无法保存“合并表.xlsx”：磁盘空间不足"}));
    EXPECT_EQ(folder_state(folder_), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FullDisk, ::testing::Values(Kind::Csv, Kind::Stacked, Kind::Sheets), param_name);

// A read-only earlier result is the user's own old output, not an input: a
// new merge replaces it as it replaces any earlier result.
class EarlierResult : public FaultFolder {};

TEST_F(EarlierResult, ReadOnlyOneIsReplaced) {
    put_inputs(Kind::Csv);
    write_file(output(), kEarlierResult);
    std::filesystem::permissions(formats::to_path(output()), std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::group_read |
                                                                 std::filesystem::perms::others_read);
    open_up(folder_, true);
    const FolderState inputs = folder_state(folder_);

    std::string skip;
    const Outcome outcome = run_merge_unprivileged([&] { merge(Kind::Csv, folder_); }, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;

    EXPECT_EQ(outcome, (Outcome{true, ""}));
    const auto sheets = testing_support::read_with_xlrd(output());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].rows.size(), 7u);  // a's header and rows, b's rows
    FolderState after = folder_state(folder_);
    after.erase("合并表.xls");
    FolderState expected = inputs;
    expected.erase("合并表.xls");
    EXPECT_EQ(after, expected);
}

// Marks a file immutable: not even root may replace or delete it.
class ImmutableEarlierResult : public FaultFolder {
protected:
    void SetUp() override {
        write_file(output(), kEarlierResult);
        if (!set_immutable(true))
            GTEST_SKIP() << "cannot mark a file immutable here (" << std::strerror(errno)
                         << "; needs root and a file system with the flag)";
        marked_ = true;
    }
    void TearDown() override {
        if (marked_) set_immutable(false);
    }
    bool set_immutable(bool on) {
        const int fd = ::open(output().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        const int err = errno;
        ::close(fd);
        errno = err;
        return ok;
    }
    bool marked_ = false;
};

TEST_F(ImmutableEarlierResult, SaveFailsAndKeepsIt) {
    put_inputs(Kind::Stacked);
    const FolderState before = folder_state(folder_);

    EXPECT_EQ(run_merge([&] { merge(Kind::Stacked, folder_); }), kNoWritePermission);
    EXPECT_EQ(folder_state(folder_), before);
}

}  // namespace
}  // namespace faults

// Inputs that cannot be read when their turn comes. The merge stops with a
// message naming the file, writes nothing, and leaves every other file as it
// was.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "faults/fault_folder.h"
#include "faults/folder_state.h"
#include "faults/merge_outcome.h"
#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/system_reason.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

class UnreadableInput : public FaultFolder, public ::testing::WithParamInterface<Kind> {
protected:
    std::string b_name() const { return "b" + input_extension(GetParam()); }
};

std::string param_name(const ::testing::TestParamInfo<Kind>& info) { return kind_name(info.param); }

TEST_P(UnreadableInput, DanglingSymlinkFailsTheMerge) {
    put_inputs(GetParam());
    fs::remove(formats::to_path(path(b_name())));
    fs::create_symlink("gone" + input_extension(GetParam()), formats::to_path(path(b_name())));
    testing_support::write_file(output(), kEarlierResult);
    const FolderState before = folder_state(folder_);

    EXPECT_EQ(run_merge([&] { merge(GetParam(), folder_); }),
              (Outcome{false, "错误的原因是：无法打开文件“" + b_name() + "”：文件不存在"}));
    EXPECT_EQ(folder_state(folder_), before);
}

TEST_P(UnreadableInput, FileWithoutReadPermissionFailsTheMerge) {
    put_inputs(GetParam());
    fs::permissions(formats::to_path(path(b_name())), fs::perms::none);
    testing_support::write_file(output(), kEarlierResult);
    open_up(folder_, true);
    const FolderState before = folder_state(folder_);

    std::string skip;
    const Outcome outcome = run_merge_unprivileged([&] { merge(GetParam(), folder_); }, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;

    EXPECT_EQ(outcome, (Outcome{false, "错误的原因是：无法打开文件“" + b_name() + "”：没有读取权限"}));
    EXPECT_EQ(folder_state(folder_), before);
}

// Opening a named pipe for reading waits for a writer that never comes; the
// merge must refuse it at once rather than hang.
TEST_P(UnreadableInput, NamedPipeFailsTheMergeWithoutWaiting) {
    put_inputs(GetParam());
    fs::remove(formats::to_path(path(b_name())));
    ASSERT_EQ(::mkfifo(path(b_name()).c_str(), 0644), 0);
    testing_support::write_file(output(), kEarlierResult);
    const FolderState before = folder_state(folder_);

    EXPECT_EQ(run_merge_with_deadline([&] { merge(GetParam(), folder_); }, 10),
              (Outcome{false, "错误的原因是：无法打开文件“" + b_name() + "”：这不是普通文件"}));
    EXPECT_EQ(folder_state(folder_), before);
}

TEST_P(UnreadableInput, SymlinkLoopFailsTheMergeInChinese) {
    put_inputs(GetParam());
    fs::remove(formats::to_path(path(b_name())));
    fs::create_symlink(b_name(), formats::to_path(path(b_name())));
    const FolderState before = folder_state(folder_);

    EXPECT_EQ(run_merge([&] { merge(GetParam(), folder_); }),
              (Outcome{false, "错误的原因是：无法打开文件“" + b_name() + "”：符号链接层数太多，或者链接指向了自己"}));
    EXPECT_EQ(folder_state(folder_), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableInput, ::testing::Values(Kind::Csv, Kind::Stacked, Kind::Sheets),
                         param_name);

// A folder the system cannot reach is named with the reason in Chinese.
TEST(UnreachableFolder, ReasonIsGivenInChinese) {
    testing_support::TempDir tmp("tamsorel-faults");
    const std::string loop = tmp / "环";
    fs::create_symlink("环", formats::to_path(loop));
    const std::string too_long = tmp / std::string(300, 'x');
    const struct {
        std::string folder, message;
    } cases[] = {
        {loop, "无法读取文件夹“" + loop + "”：符号链接层数太多，或者链接指向了自己"},
        {too_long, "无法读取文件夹“" + too_long + "”：文件名或路径太长"},
    };
    for (const auto& c : cases) EXPECT_EQ(run_merge([&] { merge(Kind::Csv, c.folder); }), (Outcome{false, c.message}));
}

// Whatever code the system gives, no English text from it reaches the user.
TEST(SystemReasons, EveryCodeReadsInChinese) {
    for (int code = 1; code < 256; ++code) {
        for (auto task : {formats::FileTask::Read, formats::FileTask::List, formats::FileTask::Save}) {
            const std::string reason = formats::system_reason(code, task);
            const bool has_letters = std::any_of(reason.begin(), reason.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
            EXPECT_FALSE(has_letters) << code << ": " << reason;
        }
    }
}

// An export still being written when the merge reads it: another program
// appends to the file the whole time. Reading it must not pass as success.
// The reader may, rarely, run between two appends and see a steady file, so
// a few tries are allowed; without the check no try ever fails.
TEST(ChangingInput, FileGrowingWhileReadIsRefused) {
    testing_support::TempDir tmp("tamsorel-faults");
    const std::string path = tmp / "导出.csv";
    testing_support::write_file(path, std::string(48 << 20, 'x'));
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) {
            if (::write(fd, "y", 1) != 1) break;
        }
    });
    std::string message;
    for (int attempt = 0; attempt < 10 && message.empty(); ++attempt) {
        try {
            formats::read_whole_file(path);
        } catch (const std::exception& e) {
            message = e.what();
        }
    }
    stop = true;
    writer.join();
    ::close(fd);
    EXPECT_EQ(message, "文件“导出.csv”在合并过程中被改动了（可能还有程序在写入它），请等它写完后再合并");
}

// Waits until the merge opens one of `names` in `folder`, then deletes the
// other; returns the deleted name, or "" when nothing was opened in time.
std::string delete_the_other_on_open(int inotify_fd, const std::string& folder, const std::string names[2]) {
    alignas(inotify_event) char buf[4096];
    pollfd p{inotify_fd, POLLIN, 0};
    while (::poll(&p, 1, 20000) > 0) {
        const ssize_t n = ::read(inotify_fd, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            if (ev->len == 0) continue;
            const std::string opened = ev->name;
            for (int i = 0; i < 2; ++i)
                if (opened == names[i]) {
                    fs::remove(formats::to_path(folder + "/" + names[1 - i]));
                    return names[1 - i];
                }
        }
    }
    return "";
}

// The folder is listed with both inputs present; the moment the merge opens
// the first of them, the other is deleted. Both inputs are large, so reading
// the first takes far longer than the deletion.
class VanishingInput : public FaultFolder {};

TEST_F(VanishingInput, DeletedAfterListingFailsTheMerge) {
    formats::Rows rows = input_rows(0);
    rows.resize(20000, {std::string(200, 'x'), std::string("1"), std::string(200, 'y')});
    write_csv(path("a.csv"), rows);
    write_csv(path("b.csv"), rows);
    testing_support::write_file(output(), kEarlierResult);
    const FolderState before = folder_state(folder_);

    const int fd = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_GE(::inotify_add_watch(fd, folder_.c_str(), IN_OPEN), 0);
    const std::string names[2] = {"a.csv", "b.csv"};
    auto deleted = std::async(std::launch::async, [&] { return delete_the_other_on_open(fd, folder_, names); });
    const Outcome outcome = run_merge([&] { merge(Kind::Csv, folder_); });
    const std::string gone = deleted.get();
    ::close(fd);

    ASSERT_FALSE(gone.empty());
    EXPECT_EQ(outcome, (Outcome{false, "错误的原因是：无法打开文件“" + gone + "”：文件不存在"}));
    FolderState expected = before;
    expected.erase(gone);
    EXPECT_EQ(folder_state(folder_), expected);
}

}  // namespace
}  // namespace faults

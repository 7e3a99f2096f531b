/*
 * Runs merges that must fail, or that fill a sheet to its last row, in temporary folders, and
 * checks both the message and what is left on disk. The helpers take a Kind, so one test body can
 * drive different merges with an input that merge can or cannot read. Failures come in two shapes:
 * a fault in one input carries the kWrapped prefix and names the file, while a folder with no
 * inputs or one that cannot be listed gives a bare message. OpenWatch must be set up after the
 * files are written and before the merge runs.
 */
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "engine/excel_merge.h"
#include "formats/path.h"
#include "merge_fixture.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"

using engine_test::failure_of;
using engine_test::output_path;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

const std::string kNoFiles = "文件夹没有文件!!!∑(ﾟДﾟノ)ノ";
const std::string kWrapped = "错误的原因是：";

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// never scanned.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
bool exists(const std::string& path) { return std::filesystem::exists(formats::to_path(path)); }

enum class Kind { Csv, Xls, Sheets };
const Kind kAllKinds[] = {Kind::Csv, Kind::Xls, Kind::Sheets};
const char* kind_name(Kind k) { return k == Kind::Csv ? "csv" : k == Kind::Xls ? "xls" : "sheets"; }
const char* extension(Kind k) { return k == Kind::Csv ? ".csv" : ".xls"; }

void merge(Kind kind, const std::string& dir) {
    excel_merge m(dir);
    if (kind == Kind::Csv) m.workbook_csv_merge(1);
    else if (kind == Kind::Xls) m.workbook_merge(1);
    else m.workbook_sheets_merge();
}

// A readable input of the kind, and one that fails to read.
std::string good_input(Kind kind, const std::string& path) {
    // CSV bytes are returned without touching the disk. A workbook has to be written at `path`
    // first and read back, so a caller that then writes the result there puts the same bytes down
    // again.
    if (kind == Kind::Csv) return "h\nv\n";
    engine_test::write_books({{path, {{{std::string("h")}, {std::string("v")}}}}});
    return read_file(path);
}
// In the CSV, 0x81 opens a two-byte GBK character but a space cannot be its second byte, and 0x81
// cannot start a UTF-8 character either, so decoding fails under both. The workbook kinds get
// plain text under an .xls name.
std::string bad_input(Kind kind) { return kind == Kind::Csv ? "h\n\x81 \n" : "这只是一段文字"; }

#ifdef _WIN32
// Windows tells no one of a file being opened. Held without sharing, the files
// make a merge that tried to open them fail on them instead.
class OpenWatch {
public:
    OpenWatch() = default;
    ~OpenWatch() {
        for (HANDLE h : held_) ::CloseHandle(h);
    }
    void watch(const std::string& path) {
        // A share mode of 0 makes other opens fail until the handle is closed, which happens in
        // the destructor.
        held_.push_back(::CreateFileW(formats::to_path(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    // Constant, because an attempted open shows up in the merge's message, which would then name
    // the held file.
    bool any_opened() const { return false; }

private:
    std::vector<HANDLE> held_;
};
#else
// Watches files for being opened.
class OpenWatch {
public:
    // Non-blocking, so that any_opened returns at once when no event is waiting; a blocking read
    // would hang exactly when the test should pass.
    OpenWatch() : fd_(inotify_init1(IN_NONBLOCK)) {}
    ~OpenWatch() { close(fd_); }
    void watch(const std::string& path) { inotify_add_watch(fd_, path.c_str(), IN_OPEN); }
    bool any_opened() const {
        char buf[4096];
        // Reading takes the events off the queue, so a second call reports only opens since the
        // first.
        return read(fd_, buf, sizeof buf) > 0;
    }

private:
    int fd_;
};
#endif

}  // namespace

// Only a successful save may replace an earlier result: after any failure it is
// byte for byte what it was.
TEST(MergeFailure, EarlierResultSurvivesEveryFailure) {
    // With no bad input this is the one file in the folder, and kNoFiles is still expected: the
    // merge must not count its own output as an input.
    const std::string earlier = "an earlier result, never read as an input";
    for (Kind kind : kAllKinds) {
        for (bool with_bad_input : {false, true}) {
            TempDir dir;
            write_file(output_path(dir.path()), earlier);
            const std::string bad = std::string("坏") + extension(kind);
            if (with_bad_input) write_file(dir / bad, bad_input(kind));
            const std::string msg = failure_of([&] { merge(kind, dir.path()); });
            if (with_bad_input) {
                EXPECT_TRUE(starts_with(msg, kWrapped) && contains(msg, "“" + bad + "”")) << kind_name(kind) << msg;
            } else {
                EXPECT_EQ(msg, kNoFiles) << kind_name(kind);
            }
            EXPECT_EQ(read_file(output_path(dir.path())), earlier) << kind_name(kind);
        }
    }
}

TEST(MergeFailure, ThirdOfFiveStopsTheMergeBeforeTheRest) {
    SKIP_WITHOUT_PYTHON_READERS();
    for (Kind kind : {Kind::Csv, Kind::Xls}) {
        TempDir dir;
        // The order a person reads them in, which neither the listing nor code
        // points give.
        std::vector<std::string> order;
        // The values are 9, 10, 11, 12 and 20. By code points 第二十期 would come second, ahead of the
        // bad 第十一期, and would be opened before the merge stopped.
        for (const char* period : {"第九期", "第十期", "第十一期", "第十二期", "第二十期"})
            order.push_back(period + std::string(extension(kind)));
        for (std::size_t i = 0; i < 5; ++i)
            write_file(dir / order[i], i == 2 ? bad_input(kind) : good_input(kind, dir / order[i]));
        // Declared after `dir`, so it is destroyed first and lets go of the files before the
        // folder is removed.
        OpenWatch watch;
        watch.watch(dir / order[3]);
        watch.watch(dir / order[4]);
        const std::string msg = failure_of([&] { merge(kind, dir.path()); });
        EXPECT_TRUE(starts_with(msg, kWrapped) && contains(msg, "“" + order[2] + "”")) << msg;
        EXPECT_FALSE(exists(output_path(dir.path())));
        EXPECT_FALSE(watch.any_opened()) << kind_name(kind);
    }
}

TEST(MergeFailure, OnlyExactLowerCaseExtensionsAreTaken) {
    TempDir dir;
    // Leading dots do not start an extension, so ".xls" and "..xlsx" have none, and "d.xls.bak"
    // counts as ".bak".
    for (const char* name : {"A.XLS", "b.Xlsx", "c.CSV", ".xls", "..xlsx", ".csv", "d.xls.bak"})
        write_file(dir / name, "not read");
    for (Kind kind : kAllKinds) EXPECT_EQ(failure_of([&] { merge(kind, dir.path()); }), kNoFiles) << kind_name(kind);
}

// Inputs are chosen by name alone. Skipping the folder would report kNoFiles and hide that
// something named like a workbook was left out.
TEST(MergeFailure, FolderNamedLikeAWorkbookIsAnInputThatFails) {
    TempDir dir;
    std::filesystem::create_directory(formats::to_path(dir / "data.xlsx"));
    const std::string msg = failure_of([&] { excel_merge(dir.path()).workbook_merge(1); });
    EXPECT_TRUE(starts_with(msg, kWrapped) && contains(msg, "“data.xlsx”")) << msg;
}

TEST(MergeFailure, FolderThatCannotBeListedIsNotWrapped) {
    TempDir dir;
    const std::string msg = failure_of([&] { excel_merge(dir / "不存在").workbook_csv_merge(1); });
    EXPECT_EQ(msg, "无法读取文件夹“" + (dir / "不存在") + "”：文件夹不存在");
}

// A name from the disk may be no UTF-8, or hold a line break or a terminal's
// escape character: messages show it as the output's source column does.
TEST(MergeFailure, NamesAreShownPrintable) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps names in UTF-16, so none holds a stray byte";
#else
    // Each stray byte becomes its own U+FFFD, so the two bytes of a cut character give two.
    // Control characters become _xHHHH_ by code point, not by byte: C2 85 is the single U+0085 and
    // gives one _x0085_.
    const struct {
        const char* on_disk;
        const char* shown;
    } cases[] = {
        {"坏\xff.csv", "坏\xEF\xBF\xBD.csv"},
        {"半个\xe5\x90.csv", "半个\xEF\xBF\xBD\xEF\xBF\xBD.csv"},
        {"两\n行.csv", "两_x000A_行.csv"},
        {"\x1b[2J清屏.csv", "_x001B_[2J清屏.csv"},
        {"制表\t符\x7f\xc2\x85.csv", "制表_x0009_符_x007F__x0085_.csv"},
        {"正常 (1).csv", "正常 (1).csv"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir / c.on_disk, bad_input(Kind::Csv));
        const std::string msg = failure_of([&] { merge(Kind::Csv, dir.path()); });
        EXPECT_TRUE(contains(msg, std::string("“") + c.shown + "”")) << msg;
    }
    TempDir dir;
    EXPECT_EQ(failure_of([&] { excel_merge(dir / "无\n此").workbook_csv_merge(1); }),
              "无法读取文件夹“" + (dir / "无_x000A_此") + "”：文件夹不存在");
#endif
}

// The .xls format holds 65,536 rows and 256 columns; a merge past either stops
// and names the file instead of cutting the sheet short.
TEST(MergeFailure, SheetLimitsStopTheMergeNamingTheFile) {
    SKIP_WITHOUT_PYTHON_READERS();
    std::string full;
    for (int i = 0; i < 65536; ++i) full += std::to_string(i) + "\n";
    {
        TempDir dir;
        write_file(dir / "满.csv", full);
        excel_merge(dir.path()).workbook_csv_merge(1);
        const auto sheets = engine_test::output_of(dir.path());
        // The first file keeps its header row even with n = 1, so 65,536 records fill the sheet
        // exactly.
        ASSERT_EQ(sheets.at(0).rows.size(), 65536u);
        EXPECT_EQ(sheets[0].rows.back().at(0), formats::Cell(std::string("65535")));
    }
    {
        TempDir dir;
        const std::string order[] = {"1月.csv", "2月.csv"};
        write_file(dir / order[0], full);
        write_file(dir / order[1], full.substr(0, 6));  // "0", "1", "2": two header rows dropped, one row too many
        const std::string msg = failure_of([&] { excel_merge(dir.path()).workbook_csv_merge(2); });
        EXPECT_EQ(msg, kWrapped + "“" + order[1] +
                           "” 合并后的行数超过 .xls 格式上限 65536 行");
        EXPECT_FALSE(exists(output_path(dir.path())));
    }
    {
        TempDir dir;
        // 256 commas separate 257 fields, one past the limit, and the short first line makes the
        // expected line number 2.
        write_file(dir / "宽.csv", "a\n" + std::string(256, ',') + "\n");
        const std::string msg = failure_of([&] { excel_merge(dir.path()).workbook_csv_merge(1); });
        EXPECT_EQ(msg, kWrapped + "“宽.csv” 第 2 行超过 .xls 格式上限 256 列");
    }
}

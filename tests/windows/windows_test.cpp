/*
 * Runs the console program on real folders under Windows and checks its exit status, its messages
 * and the merged workbook. The tests cover files held open by another handle, paths beyond the
 * classic length limit, and hidden files and sub-folders. Each builds its inputs in its own
 * TempDir, merges through run_program() and reads the result back with read_first_sheet() or byte
 * for byte.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/run_program.h"
#include "formats/file_io.h"
#include "formats/path.h"
#include "formats/workbook_reader.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using console_test::Outcome;
using formats::Rows;
using testing_support::TempDir;
using testing_support::write_file;

const std::string kDone = "合并表已经创建！";
const std::string kInUse = "正被另一个程序打开，请先在 Excel 或 WPS 中关闭它，再合并";

Outcome merge_csv(const std::string& folder) { return console_test::run_program(CONSOLE_BIN, {folder, "--csv"}, ""); }

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Makes every cell a text cell, so expected rows match only text read back from the result.
Rows rows_of(std::initializer_list<std::initializer_list<const char*>> rows) {
    Rows out;
    for (const auto& r : rows) {
        out.emplace_back();
        for (const char* c : r) out.back().push_back(std::string(c));
    }
    return out;
}

// Two small CSV files whose merge is known.
void write_inputs(const std::string& folder) {
    write_file(formats::join_path(folder, "1月.csv"), "名称,地区\n甲,华东\n");
    write_file(formats::join_path(folder, "2月.csv"), "名称,地区\n乙,华南\n");
}
// The heading the two inputs share is expected once, followed by their data rows in file order.
const Rows kMerged = rows_of({{"名称", "地区"}, {"甲", "华东"}, {"乙", "华南"}});

// The folder's file names, to see that nothing (a temporary file) was left.
std::vector<std::string> names_in(const std::string& folder) {
    std::error_code error;
    std::vector<std::string> names = formats::folder_names(folder, error);
    // Sorted so that two listings of the same folder compare equal whatever order the system
    // returns.
    std::sort(names.begin(), names.end());
    return names;
}

// Holds a file open as Excel and WPS hold a workbook they show: no sharing at
// all, for as long as it lives.
class HeldOpen {
public:
    // The share mode 0 makes other attempts to open the file fail until the handle is closed. The
    // file must already exist, because OPEN_EXISTING creates nothing.
    explicit HeldOpen(const std::string& path)
        : handle_(::CreateFileW(formats::to_path(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() {
        // A failed CreateFileW gives INVALID_HANDLE_VALUE, which must not be passed to
        // CloseHandle.
        if (held()) ::CloseHandle(handle_);
    }
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST(HeldOpenFile, ResultOpenInExcelFailsWithAdviceAndKeepsTheEarlierResult) {
    TempDir dir;
    write_inputs(dir.path());
    ASSERT_EQ(merge_csv(dir.path()).status, 0);
    const std::string result = formats::join_path(dir.path(), "合并表.xls");
    const std::string earlier = testing_support::read_file(result);
    // A third input makes the next merge differ from the earlier result, so an overwritten file
    // would show.
    write_file(formats::join_path(dir.path(), "3月.csv"), "名称,地区\n丙,华北\n");
    const auto before = names_in(dir.path());
    {
        // The inner scope releases the file before the checks below, which have to open it
        // themselves.
        HeldOpen excel(result);
        ASSERT_TRUE(excel.held());
        const Outcome o = merge_csv(dir.path());
        EXPECT_EQ(o.status, 1);
        EXPECT_TRUE(contains(o.err, "“合并表.xls”")) << o.err;
        EXPECT_TRUE(contains(o.err, kInUse)) << o.err;
        EXPECT_FALSE(contains(o.out, kDone));
    }
    EXPECT_EQ(testing_support::read_file(result), earlier);
    // The listing taken before the failed merge already holds the third input and the earlier
    // result, so a leftover temporary file would be an extra name.
    EXPECT_EQ(names_in(dir.path()), before);
    // Closed in Excel, the same merge goes through.
    ASSERT_EQ(merge_csv(dir.path()).status, 0);
    // One heading and three data rows.
    EXPECT_EQ(formats::read_first_sheet(result).size(), 4u);
}

TEST(HeldOpenFile, InputOpenWithoutSharingIsNamedWithTheSameAdvice) {
    TempDir dir;
    write_inputs(dir.path());
    // Stays open to the end of the test. It is declared after `dir`, so it is destroyed first and
    // the folder can then be removed.
    HeldOpen other(formats::join_path(dir.path(), "2月.csv"));
    ASSERT_TRUE(other.held());
    const Outcome o = merge_csv(dir.path());
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(contains(o.err, "“2月.csv”")) << o.err;
    EXPECT_TRUE(contains(o.err, kInUse)) << o.err;
    // Only the inputs remain: the failed merge leaves neither a result nor a temporary file.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"1月.csv", "2月.csv"}));
}

TEST(HeldOpenFile, InputOpenInExcelWithReadSharingIsMerged) {
    TempDir dir;
    write_inputs(dir.path());
    // Excel lets others read what it shows.
    const HANDLE h = ::CreateFileW(formats::to_path(formats::join_path(dir.path(), "2月.csv")).c_str(),
                                   GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    // FILE_SHARE_READ lets the program open the file for reading although this handle also has
    // write access.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Merged while the handle is still open; it is closed before the checks, none of which returns
    // early.
    const Outcome o = merge_csv(dir.path());
    ::CloseHandle(h);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(formats::read_first_sheet(formats::join_path(dir.path(), "合并表.xls")), kMerged);
}

// A folder path of over 300 characters, made of Chinese names and of names
// that no Chinese (GBK) or other ANSI code page spells, given on the command
// line and merged in place; the result is the same file as from a short path.
TEST(LongPath, FolderOfThreeHundredCharactersMergesAsAShortOne) {
    TempDir dir;
    std::string folder = dir.path();
    const std::string pieces[] = {"销售报表汇总资料", "𠮷野家の한국어", "Ελληνικά-ñ"};
    // Each round adds one level whose name has 28 or 30 UTF-16 units, the 20 repeated letters
    // included, until the native path reaches 320. The letter changes with each round.
    for (int i = 0; formats::to_path(folder).native().size() < 320; ++i) {
        folder = formats::join_path(folder, pieces[i % 3] + std::string(20, static_cast<char>('a' + i)));
        // One level at a time is enough, since the round before made the parent.
        fs::create_directory(formats::to_path(folder));
    }
    ASSERT_GT(fs::path(formats::to_path(folder)).native().size(), 300u);
    write_inputs(folder);
    // The same inputs in the short folder give a result to compare with.
    write_inputs(dir.path());

    const Outcome o = merge_csv(folder);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(contains(o.out, kDone));
    ASSERT_EQ(merge_csv(dir.path()).status, 0);
    const std::string result = formats::join_path(folder, "合并表.xls");
    EXPECT_EQ(formats::read_first_sheet(result), kMerged);
    // Equal bytes show that nothing in the workbook depends on the folder's path.
    EXPECT_EQ(testing_support::read_file(result),
              testing_support::read_file(formats::join_path(dir.path(), "合并表.xls")));
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"1月.csv", "2月.csv", "合并表.xls"}));
}

TEST(LongPath, TooLongForThePlainApiButGivenRelative) {
    // Relative to the working folder, the path still gets its prefix.
    TempDir dir;
    const std::string name(120, 'x');
    // Three names of 120 characters and two separators make 362 characters, more than the 260 of
    // MAX_PATH even before the working folder is added.
    const std::string relative = name + "\\" + name + "\\" + name;
    const fs::path previous = fs::current_path();
    fs::current_path(formats::to_path(dir.path()));
    fs::create_directories(formats::to_path(relative));
    write_inputs(relative);
    const Outcome o = merge_csv(relative);
    // Restored before the assertions, because ASSERT_EQ returns on failure. The process would then
    // remain inside the temporary folder, and Windows does not remove a folder that is a process's
    // current directory.
    fs::current_path(previous);
    ASSERT_EQ(o.status, 0) << o.err;
    // Read back by its full path, as the working folder has changed again.
    EXPECT_EQ(formats::read_first_sheet(formats::join_path(dir.path() + "\\" + relative, "合并表.xls")), kMerged);
}

TEST(FolderListing, HiddenAndSystemFilesAreMergedInNaturalOrder) {
    TempDir dir;
    // Plain character order would give 10, 12, 2, while the rows expected below follow the numbers
    // 2, 10, 12. The file that must come first is also the hidden one.
    write_file(formats::join_path(dir.path(), "10月.csv"), "名称\n十\n");
    write_file(formats::join_path(dir.path(), "2月.csv"), "名称\n二\n");
    write_file(formats::join_path(dir.path(), "12月.csv"), "名称\n十二\n");
    ASSERT_TRUE(::SetFileAttributesW(formats::to_path(formats::join_path(dir.path(), "2月.csv")).c_str(),
                                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_EQ(merge_csv(dir.path()).status, 0);
    EXPECT_EQ(formats::read_first_sheet(formats::join_path(dir.path(), "合并表.xls")),
              rows_of({{"名称"}, {"二"}, {"十"}, {"十二"}}));
}

// Sub-folders are walked through the same listing as the folder itself: a
// hidden sub-folder counts, and a tree deeper than 260 characters merges like
// a shallow one.
TEST(FolderListing, SubFoldersAtAnyDepthThroughTheWideApi) {
    TempDir dir;
    // The two names alone take 241 characters with their separator, before the temporary folder's
    // path and the file name are added.
    const std::string deep = formats::join_path(dir.path(), std::string(120, 'a') + "\\" + std::string(120, 'b'));
    fs::create_directories(formats::to_path(deep));
    fs::create_directories(formats::to_path(formats::join_path(dir.path(), "10月")));
    write_file(formats::join_path(deep, "深.csv"), "名称\n深\n");
    write_file(formats::join_path(dir.path(), "10月\\十.csv"), "名称\n十\n");
    write_file(formats::join_path(dir.path(), "总.csv"), "名称\n总\n");
    ASSERT_TRUE(::SetFileAttributesW(formats::to_path(formats::join_path(dir.path(), "10月")).c_str(),
                                     FILE_ATTRIBUTE_HIDDEN));
    // Called directly because merge_csv() does not pass --recursive.
    const Outcome o = console_test::run_program(CONSOLE_BIN, {dir.path(), "--csv", "--recursive"}, "");
    ASSERT_EQ(o.status, 0) << o.err;
    // The expected order puts both sub-folders before the folder's own file: 10月 first, then the
    // deep one, then 总.csv.
    EXPECT_EQ(formats::read_first_sheet(formats::join_path(dir.path(), "合并表.xls")),
              rows_of({{"名称"}, {"十"}, {"深"}, {"总"}}));
}

}  // namespace

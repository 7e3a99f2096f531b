// Folder and file names as users make them: Chinese, spaces, both kinds of
// quotes, and characters a shell would act on. Nothing may be split, quoted
// twice or mangled on the way from the folder name to the saved workbook.
#include <filesystem>

#include "engine/excel_merge.h"
#include "faults/fault_folder.h"
#include "faults/folder_state.h"
#include "faults/merge_outcome.h"
#include "formats/path.h"
#include "support/xlrd_read.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using testing_support::read_with_xlrd;

class AwkwardPath : public FaultFolder {
protected:
    AwkwardPath() : awkward_(tmp_ / "报表 2024 \"一季度\" 'x' $(id) “汇总”") {
        fs::create_directory(formats::to_path(awkward_));
    }
    std::string in(const std::string& name) const { return awkward_ + "/" + name; }
    std::string awkward_;
};

formats::Rows stacked(const formats::Rows& first, const formats::Rows& second) {
    formats::Rows rows = first;
    rows.insert(rows.end(), second.begin() + 1, second.end());
    return rows;
}

TEST_F(AwkwardPath, EveryMergeSavesBesideTheInputs) {
    write_csv(in("销售 “一月”.csv"), input_rows(0));
    write_csv(in("it's b.csv"), input_rows(1));
    write_xls(in("销售 “一月”.xls"), input_rows(0));
    write_xls(in("it's b.xls"), input_rows(1));
    const formats::Rows both = stacked(input_rows(0), input_rows(1));
    const formats::Rows both_reversed = stacked(input_rows(1), input_rows(0));
    const std::string result = in("合并表.xls");

    for (Kind kind : {Kind::Csv, Kind::Stacked}) {
        SCOPED_TRACE(kind_name(kind));
        ASSERT_EQ(run_merge([&] { merge(kind, awkward_); }), (Outcome{true, ""}));
        const auto sheets = read_with_xlrd(result);
        ASSERT_EQ(sheets.size(), 1u);
        // The folder's listing order decides which file comes first.
        EXPECT_TRUE(sheets[0].rows == both || sheets[0].rows == both_reversed);
    }
    ASSERT_EQ(run_merge([&] { merge(Kind::Sheets, awkward_); }), (Outcome{true, ""}));
    EXPECT_EQ(read_with_xlrd(result).size(), 2u);
}

TEST_F(AwkwardPath, FailureNamesTheFileAndChangesNothing) {
    write_csv(in("a.csv"), input_rows(0));
    testing_support::write_file(in("坏的 “文件”.csv"), "a,\xFF\xFF\n");
    const FolderState before = folder_state(awkward_);

    EXPECT_EQ(run_merge([&] { merge(Kind::Csv, awkward_); }),
              (Outcome{false, "错误的原因是：“坏的 “文件”.csv” 第 1 行含有 GBK 无法解码的字节"}));
    EXPECT_EQ(folder_state(awkward_), before);
}

TEST_F(AwkwardPath, ConsoleTakesTheFolderAsTypedOrAsAnArgument) {
    write_csv(in("a.csv"), input_rows(0));
    write_csv(in("b.csv"), input_rows(1));
    const std::string console = testing_support::shell_quote(CONSOLE_BIN);
    const std::string result = in("合并表.xls");
    const std::string commands[] = {
        "printf '%s\\n1\\n' " + testing_support::shell_quote(awkward_) + " | " + console,
        console + " " + testing_support::shell_quote(awkward_) + " --csv --header-rows 1",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        fs::remove(formats::to_path(result));
        int status = -1;
        const std::string out = testing_support::run_command(command + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_NE(out.find("合并表已经创建！"), std::string::npos) << out;
        const auto sheets = read_with_xlrd(result);
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].rows.size(), 7u);
    }
}

}  // namespace
}  // namespace faults

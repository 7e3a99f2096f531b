#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

#include "app/process.h"
#include "engine/excel_merge.h"
#include "fixtures.h"
#include "formats/path.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"
#include "window_driver.h"
#include "support/failure_of.h"

using formats::Rows;
using testing_support::read_with_xlrd;
using window_driver::choose_folder;
using window_driver::press;
using window_driver::seen_dialog;

namespace {

const QString kSuccess = QString::fromUtf8("合并状况：合并成功（づ￣3￣）づ╭❤～");
const QString kFailure = QString::fromUtf8("合并状况：合并失败┭┮﹏┭┮");
const Rows kJanuary = {{"名称", "数量"}, {"苹果", 3.0}, {"梨", 1.5}};
const Rows kFebruary = {{"名称", "数量"}, {"桃", 7.0}};

using testing_support::failure_of;

std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The header once, then the data rows; files come in listing order, so the
// data rows are compared as a set.
void expect_stacked(const Rows& got, const Rows& header_and_data) {
    const auto got_lines = fixtures::row_texts(got), want_lines = fixtures::row_texts(header_and_data);
    ASSERT_FALSE(got_lines.empty());
    EXPECT_EQ(got_lines.front(), want_lines.front());
    EXPECT_EQ(sorted({got_lines.begin() + 1, got_lines.end()}), sorted({want_lines.begin() + 1, want_lines.end()}));
}

class Window : public ::testing::Test {
protected:
    testing_support::TempDir dir{"tamsorel-window"};
    process window{process::without_event_loop};

    std::string output() const { return dir / "合并表.xls"; }

    // Two workbooks and two GBK .csv files, so each button's output shows
    // which merge ran.
    void fill_folder() {
        fixtures::write_workbooks({{dir / "一月.xlsx", kJanuary}, {dir / "二月.xls", kFebruary}});
        fixtures::write_gbk(dir / "甲.csv", "名称,数量\r\n张三,007\r\n");
        fixtures::write_gbk(dir / "乙.csv", "名称,数量\n李四,5\n");
    }

    void expect_warning(const std::vector<seen_dialog>& seen, const std::string& message) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, "QMessageBox");
        EXPECT_EQ(seen[0].title, QString::fromUtf8("错误提醒"));
        EXPECT_EQ(seen[0].text.toStdString(), "打开文件失败!" + message);
        EXPECT_FALSE(seen[0].busy_cursor) << "busy cursor left on over the warning";
        EXPECT_EQ(window.status.get(), kFailure);
        EXPECT_EQ(window.label_status->text(), kFailure);
    }

    void expect_success(const std::vector<seen_dialog>& seen) {
        EXPECT_TRUE(seen.empty()) << seen.front().text.toStdString();
        EXPECT_EQ(window.status.get(), kSuccess);
        EXPECT_EQ(window.label_status->text(), kSuccess);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
};

TEST_F(Window, EachButtonRunsItsMerge) {
    fill_folder();
    const auto chooser = choose_folder(window, dir.path());
    ASSERT_EQ(chooser.size(), 1u);
    EXPECT_EQ(chooser[0].title, QString::fromUtf8("选择路径"));
    EXPECT_EQ(window.file_path, dir.path());
    EXPECT_EQ(window.label_file_path->text().toStdString(), "操作路径：" + dir.path());

    {
        SCOPED_TRACE("csv格式合并");
        expect_success(press(window.button_csv_merge));
        const auto sheets = read_with_xlrd(output());
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].name, "合并表");
        expect_stacked(sheets[0].rows, {{"名称", "数量"}, {"张三", "007"}, {"李四", "5"}});
    }
    {
        SCOPED_TRACE("xls格式合并");
        expect_success(press(window.button_merge));
        const auto sheets = read_with_xlrd(output());
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].name, "合并表");
        expect_stacked(sheets[0].rows, {{"名称", "数量"}, {"苹果", 3.0}, {"梨", 1.5}, {"桃", 7.0}});
    }
    {
        SCOPED_TRACE("xls分页合并");
        expect_success(press(window.button_sheets_merge));
        const auto sheets = read_with_xlrd(output());
        ASSERT_EQ(sheets.size(), 2u);
        EXPECT_EQ(sheets[0].name, "0");
        EXPECT_EQ(sheets[1].name, "1");
        std::vector<std::vector<std::string>> got = {fixtures::row_texts(sheets[0].rows),
                                                     fixtures::row_texts(sheets[1].rows)};
        std::vector<std::vector<std::string>> want = {fixtures::row_texts(kJanuary), fixtures::row_texts(kFebruary)};
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST_F(Window, MergeBeforeAnyFolderWarns) {
    const std::string no_folder = failure_of([] { excel_merge job(std::nullopt); });
    for (QPushButton* button : {window.button_csv_merge, window.button_merge, window.button_sheets_merge}) {
        SCOPED_TRACE(button->text().toStdString());
        expect_warning(press(button), no_folder);
    }
    EXPECT_FALSE(window.file_path.has_value());
}

// A cancelled chooser forgets the folder: the next merge fails on the empty
// path and leaves the old folder alone. The status keeps the last outcome.
TEST_F(Window, CancelledChooserForgetsTheFolder) {
    fill_folder();
    choose_folder(window, dir.path());
    expect_success(press(window.button_merge));
    const auto before = fixtures::folder_contents(dir.path());

    const auto chooser = choose_folder(window, "");
    ASSERT_EQ(chooser.size(), 1u);
    EXPECT_EQ(window.file_path, std::string());
    EXPECT_EQ(window.var_file_path.get(), QString::fromUtf8("操作路径：∑(っ°Д°;)っ卧槽，目录路径不见了"));
    EXPECT_EQ(window.label_file_path->text(), window.var_file_path.get());
    EXPECT_EQ(window.status.get(), kSuccess);

    const std::string empty_path = failure_of([] { excel_merge(std::string()).workbook_merge(1); });
    expect_warning(press(window.button_merge), empty_path);
    EXPECT_EQ(fixtures::folder_contents(dir.path()), before);
}

// The two stacked merges refuse a count that is no number before touching the
// folder; the sheet-per-workbook merge never reads it.
TEST_F(Window, EntryThatIsNoNumber) {
    fill_folder();
    choose_folder(window, dir.path());
    expect_success(press(window.button_sheets_merge));  // leaves an earlier result in place

    struct step {
        const char* entry;
        QPushButton* button;
        const char* failure;  // null when the merge succeeds
    };
    const step steps[] = {
        {"abc", window.button_csv_merge, "标题行数“abc”不是整数"},
        {"abc", window.button_merge, "标题行数“abc”不是整数"},
        {"abc", window.button_sheets_merge, nullptr},
        {"", window.button_merge, "标题行数为空，请输入一个整数"},
        {"", window.button_sheets_merge, nullptr},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(std::string(s.entry) + " / " + s.button->text().toStdString());
        window_driver::type_header_count(window, QString::fromUtf8(s.entry));
        EXPECT_EQ(window.nums.get(), QString::fromUtf8(s.entry));
        const auto before = fixtures::folder_contents(dir.path());
        const auto seen = press(s.button);
        if (s.failure) {
            expect_warning(seen, s.failure);
            EXPECT_EQ(fixtures::folder_contents(dir.path()), before);
        } else {
            expect_success(seen);
            EXPECT_EQ(read_with_xlrd(output()).size(), 2u);
        }
        EXPECT_EQ(window.numsEntry->text(), QString::fromUtf8(s.entry));
        EXPECT_EQ(window.file_path, dir.path());
    }
}

// Three equal files of a header and three data rows: which rows survive shows
// the count that reached the engine, for both stacked merges.
TEST_F(Window, HeaderCountReachesTheEngine) {
    const Rows book = {{"名称", "数量"}, {"甲", 1.0}, {"乙", 2.0}, {"丙", 3.0}};
    const Rows csv_rows = {{"名称", "数量"}, {"甲", "1"}, {"乙", "2"}, {"丙", "3"}};
    const std::string csv = "名称,数量\n甲,1\n乙,2\n丙,3\n";
    fixtures::write_workbooks({{dir / "a.xlsx", book}, {dir / "b.xlsx", book}, {dir / "c.xls", book}});
    for (const char* name : {"a.csv", "b.csv", "c.csv"}) fixtures::write_gbk(dir / name, csv);
    choose_folder(window, dir.path());

    struct count_case {
        const char* entry;
        std::vector<int> later_rows;  // rows that each later file keeps
    };
    const count_case cases[] = {
        {"0", {0, 1, 2, 3}},
        {"-1", {3}},
        {"\uff12", {2, 3}},           // full-width 2
        {" -\uff12 ", {2, 3}},        // signed, with spaces
        {"99999999999", {}},          // beyond int: every row of later files dropped
        {"-99999999999", {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        for (const bool csv_button : {false, true}) {
            SCOPED_TRACE(std::string(c.entry) + (csv_button ? " csv" : " xls"));
            window_driver::type_header_count(window, QString::fromUtf8(c.entry));
            expect_success(press(csv_button ? window.button_csv_merge : window.button_merge));
            const Rows& source = csv_button ? csv_rows : book;
            Rows want = source;
            for (int later = 0; later < 2; ++later)
                for (int i : c.later_rows) want.push_back(source[i]);
            const auto sheets = read_with_xlrd(output());
            ASSERT_EQ(sheets.size(), 1u);
            EXPECT_EQ(fixtures::row_texts(sheets[0].rows), fixtures::row_texts(want));
        }
    }
}

TEST_F(Window, FailureAfterSuccessShowsFailure) {
    fixtures::write_workbooks({{dir / "一月.xlsx", kJanuary}});
    choose_folder(window, dir.path());
    expect_success(press(window.button_merge));

    testing_support::write_file(dir / "坏.xls", "这不是工作簿");
    const auto seen = press(window.button_merge);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].text.startsWith(QString::fromUtf8("打开文件失败!错误的原因是："))) << seen[0].text.toStdString();
    EXPECT_EQ(window.status.get(), kFailure);
    EXPECT_EQ(window.label_status->text(), kFailure);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The window goes on: removing the bad file lets the next merge succeed.
    std::filesystem::remove(formats::to_path(dir / "坏.xls"));
    expect_success(press(window.button_merge));
}

}  // namespace

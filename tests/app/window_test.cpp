#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/options_dialog.h"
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

// The dialog's check boxes reach the merges, each the merges it applies to,
// and a window made afterwards, as after a restart, starts with them ticked.
TEST_F(Window, OptionsDialogSetsTheMergesAndIsRemembered) {
    fixtures::write_gbk(dir / "甲.csv", "名称,数量\r\n张三,\"1,234\"\r\n");
    fixtures::write_gbk(dir / "乙.csv", "数量,名称\n5,李四\n");
    fixtures::write_workbooks({{dir / "一月.xlsx", kJanuary}});
    choose_folder(window, dir.path());

    const auto tick = [&](std::initializer_list<QCheckBox* options_dialog::*> boxes, bool accept) {
        return window_driver::answering_dialogs([&] { QTest::mouseClick(window.button_options, Qt::LeftButton); },
                                 [&](QWidget* shown) {
                                     auto* dialog = dynamic_cast<options_dialog*>(shown);
                                     ASSERT_NE(dialog, nullptr);
                                     for (auto box : boxes) QTest::mouseClick(dialog->*box, Qt::LeftButton);
                                     accept ? dialog->accept() : dialog->reject();
                                 });
    };
    const auto seen = tick({&options_dialog::source_column, &options_dialog::align_headers, &options_dialog::numbers,
                            &options_dialog::sheet_names},
                           true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QString::fromUtf8("选项"));
    EXPECT_TRUE(seen[0].shown.contains(QString::fromUtf8("确定"))) << seen[0].shown.join("|").toStdString();

    expect_success(press(window.button_csv_merge));
    // Whichever file the folder lists first sets the order of the columns.
    const Rows csv = read_with_xlrd(output()).at(0).rows;
    ASSERT_EQ(csv.size(), 3u);
    const formats::Row names_first_header{"来源文件", "名称", "数量"}, counts_first_header{"来源文件", "数量", "名称"};
    const bool names_first = csv[0] == names_first_header;
    EXPECT_TRUE(names_first || csv[0] == counts_first_header) << fixtures::row_texts(csv)[0];
    const auto in_order = [&](const char* file, const char* name, double count) {
        return names_first ? formats::Row{file, name, count} : formats::Row{file, count, name};
    };
    expect_stacked(csv, {csv[0], in_order("甲.csv", "张三", 1234), in_order("乙.csv", "李四", 5)});
    expect_success(press(window.button_sheets_merge));
    EXPECT_EQ(read_with_xlrd(output()).at(0).name, "一月");

    // Cancelling keeps what was chosen before.
    tick({&options_dialog::source_column}, false);
    EXPECT_TRUE(window.chosen_options.source_column);

    process restarted{process::without_event_loop};
    EXPECT_TRUE(restarted.chosen_options.source_column);
    EXPECT_TRUE(restarted.chosen_options.align_headers);
    EXPECT_TRUE(restarted.chosen_options.numbers);
    EXPECT_TRUE(restarted.chosen_options.sheet_names);
    EXPECT_FALSE(restarted.chosen_options.keep_formats);
    // Unticking them all is remembered too; the merges are then those of no option.
    tick({&options_dialog::source_column, &options_dialog::align_headers, &options_dialog::numbers,
          &options_dialog::sheet_names},
         true);
    EXPECT_FALSE(process{process::without_event_loop}.chosen_options.sheet_names);
    expect_success(press(window.button_sheets_merge));
    EXPECT_EQ(read_with_xlrd(output()).at(0).name, "0");
}

// The sheet name is typed only while its box is ticked, and OK waits for a
// name; it is remembered, with the sheet and folder boxes, across a restart,
// and kept when the box is unticked.
TEST_F(Window, SheetNameFieldFollowsItsBoxAndIsRemembered) {
    const auto in_dialog = [&](const std::function<void(options_dialog&)>& act) {
        window_driver::answering_dialogs([&] { QTest::mouseClick(window.button_options, Qt::LeftButton); },
                                         [&](QWidget* shown) {
                                             auto* dialog = dynamic_cast<options_dialog*>(shown);
                                             ASSERT_NE(dialog, nullptr);
                                             act(*dialog);
                                         });
    };
    // On the box itself: a short label ends before the middle of its row.
    const auto click = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2)); };
    const auto ok = [](options_dialog& d) { return d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok); };
    in_dialog([&](options_dialog& d) {
        EXPECT_FALSE(d.sheet_name->isEnabled());
        EXPECT_FALSE(d.skip_missing_sheet->isEnabled());
        click(d.sheet_by_name);
        EXPECT_TRUE(d.sheet_name->isEnabled());
        EXPECT_FALSE(d.all_sheets->isEnabled());  // one way of choosing sheets at a time
        EXPECT_FALSE(ok(d)->isEnabled());
        d.sheet_name->setText(QString::fromUtf8(" 明细 "));  // QTest types ASCII only
        EXPECT_TRUE(ok(d)->isEnabled());
        click(d.skip_missing_sheet);
        click(d.recursive);
        QTest::mouseClick(ok(d), Qt::LeftButton);
    });
    EXPECT_TRUE(window.chosen_options.sheet_by_name);
    EXPECT_EQ(window.chosen_options.sheet_name, "明细");
    {
        const MergeOptions restarted = process{process::without_event_loop}.chosen_options;
        EXPECT_TRUE(restarted.sheet_by_name);
        EXPECT_EQ(restarted.sheet_name, "明细");
        EXPECT_TRUE(restarted.skip_missing_sheet);
        EXPECT_TRUE(restarted.recursive);
        EXPECT_FALSE(restarted.all_sheets);
    }
    in_dialog([&](options_dialog& d) {
        EXPECT_EQ(d.sheet_name->text(), QString::fromUtf8("明细"));
        click(d.sheet_by_name);
        click(d.recursive);
        EXPECT_FALSE(d.sheet_name->isEnabled());
        EXPECT_TRUE(d.all_sheets->isEnabled());
        EXPECT_TRUE(ok(d)->isEnabled());
        d.accept();
    });
    const MergeOptions restarted = process{process::without_event_loop}.chosen_options;
    EXPECT_FALSE(restarted.sheet_by_name);
    EXPECT_FALSE(restarted.recursive);
    EXPECT_EQ(restarted.sheet_name, "明细");
}

// With the report ticked, the status line tells how many files and rows the
// report counts; the boxes for total and repeated rows reach the merge too.
TEST_F(Window, ReportOptionTellsFilesAndRowsInTheStatusLine) {
    fixtures::write_workbooks({{dir / "一月.xlsx", {{"名称", "数量"}, {"苹果", 3.0}, {"合计", 3.0}}},
                               {dir / "二月.xls", {{"名称", "数量"}, {"苹果", 3.0}, {"桃", 7.0}}}});
    choose_folder(window, dir.path());
    window_driver::answering_dialogs([&] { QTest::mouseClick(window.button_options, Qt::LeftButton); },
                                     [&](QWidget* shown) {
                                         auto* dialog = dynamic_cast<options_dialog*>(shown);
                                         ASSERT_NE(dialog, nullptr);
                                         for (QCheckBox* box : {dialog->drop_totals, dialog->dedupe, dialog->report})
                                             QTest::mouseClick(box, Qt::LeftButton);
                                         dialog->accept();
                                     });
    press(window.button_merge);
    EXPECT_EQ(window.status.get(), kSuccess + QString::fromUtf8(" 共 2 个文件，3 行"));
    const auto sheets = read_with_xlrd(output());
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].rows, (Rows{{"名称", "数量"}, {"苹果", 3.0}, {"桃", 7.0}}));
    EXPECT_EQ(sheets[1].name, "合并说明");

    process restarted{process::without_event_loop};
    EXPECT_TRUE(restarted.chosen_options.drop_totals && restarted.chosen_options.dedupe &&
                restarted.chosen_options.report);
}

}  // namespace


namespace {

// Clicks `button` and runs `inside` as soon as the window handles events
// again, which is during the merge that the click starts.
std::vector<seen_dialog> during_merge(QPushButton* button, const std::function<void()>& inside) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        inside();
    });
    const auto seen = window_driver::answering_dialogs([&] {
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    });
    EXPECT_TRUE(ran);
    return seen;
}

// A folder dragged from the file manager, as it arrives at the window.
struct dragged {
    QMimeData data;
    explicit dragged(const QList<QUrl>& urls) { data.setUrls(urls); }
    QDropEvent* event(QEvent::Type type, QPointF at) {
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        if (type == QEvent::DragEnter)
            return new QDragEnterEvent(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
        return new QDropEvent(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    }
};

}  // namespace

// Clicks, a dropped folder and a request to close that reach the window during
// a merge are dropped, not kept to run after it, even when they arrive as the
// merge ends. The same input afterwards does run.
TEST_F(Window, InputDuringAMergeIsDropped) {
    fill_folder();
    choose_folder(window, dir.path());
    testing_support::TempDir other("tamsorel-other");
    dragged drag({QUrl::fromLocalFile(QString::fromStdString(other.path()))});
    QWindow* const handle = window.root->windowHandle();
    QPushButton* const buttons[] = {window.button_file_path, window.button_csv_merge, window.button_merge,
                                    window.button_sheets_merge};
    const auto post_clicks_and_close = [&] {
        for (QPushButton* b : buttons) window_driver::post_click(b);
        QApplication::postEvent(handle, new QCloseEvent);
    };

    window.root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.root.get()));
    // The folder was dragged in before the merge started and is let go during it.
    std::unique_ptr<QDropEvent> enter(drag.event(QEvent::DragEnter, {20, 20}));
    QApplication::sendEvent(handle, enter.get());
    ASSERT_TRUE(enter->isAccepted());
    const auto seen = during_merge(window.button_merge, [&] {
        for (QPushButton* b : buttons) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        EXPECT_NE(QApplication::focusWidget(), window.numsEntry);
        QApplication::postEvent(handle, drag.event(QEvent::Drop, {20, 20}));
        post_clicks_and_close();
        // Once more when the merge has surely ended but the window has not yet taken it in.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.label_status->text().endsWith(QString::fromUtf8("（2/2）")); }));
        post_clicks_and_close();
    });
    expect_success(seen);  // a chooser opened afterwards would be seen here
    const auto sheets = read_with_xlrd(output());
    ASSERT_EQ(sheets.size(), 1u) << "a sheet-per-workbook merge ran after the one asked for";
    EXPECT_EQ(sheets[0].name, "合并表");
    expect_stacked(sheets[0].rows, {{"名称", "数量"}, {"苹果", 3.0}, {"梨", 1.5}, {"桃", 7.0}});
    EXPECT_EQ(window.file_path, dir.path());
    EXPECT_TRUE(window.root->isVisible());
    // Focus is back on the button pressed; the entry, where the next key would
    // replace the count, never took it.
    EXPECT_EQ(QApplication::focusWidget(), window.button_merge);

    for (QPushButton* b : buttons) EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    window_driver::answering_dialogs([&] {
        window_driver::post_click(window.button_sheets_merge);
        QApplication::processEvents();
    });
    EXPECT_EQ(read_with_xlrd(output()).size(), 2u);
    QApplication::postEvent(handle, drag.event(QEvent::DragEnter, {20, 20}));
    QApplication::postEvent(handle, drag.event(QEvent::Drop, {20, 20}));
    QApplication::postEvent(handle, new QCloseEvent);
    QApplication::processEvents();
    EXPECT_EQ(window.file_path, other.path());
    EXPECT_FALSE(window.root->isVisible());
}

// From the moment a merge starts the status says so, then counts the files
// done up to the total, while the window goes on handling events.
TEST_F(Window, StatusShowsProgressWhileMerging) {
    for (int i = 0; i < 6; ++i) fixtures::write_gbk(dir / ("第" + std::to_string(i) + "期.csv"), "名称\n张三\n");
    choose_folder(window, dir.path());
    QStringList shown;
    const auto seen = during_merge(window.button_csv_merge, [&] {
        shown << window.label_status->text();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            if (shown.back() != window.label_status->text()) shown << window.label_status->text();
            return shown.back().endsWith(QString::fromUtf8("（6/6）"));
        }));
    });
    expect_success(seen);
    ASSERT_GE(shown.size(), 2) << shown.join('|').toStdString();
    EXPECT_EQ(shown.front(), QString::fromUtf8("合并状况：合并中…"));
    const QRegularExpression counted(QString::fromUtf8("^合并状况：合并中…（(\\d)/6）$"));
    int last = -1;
    for (qsizetype i = 1; i < shown.size(); ++i) {
        const QRegularExpressionMatch match = counted.match(shown[i]);
        ASSERT_TRUE(match.hasMatch()) << shown[i].toStdString();
        EXPECT_GT(match.captured(1).toInt(), last);
        last = match.captured(1).toInt();
    }
    EXPECT_EQ(last, 6);
}

// Qt's own chooser and warning box: every label and button in Chinese.
TEST_F(Window, StandardDialogsSpeakChinese) {
    const auto chooser = choose_folder(window, "");
    const auto warning = press(window.button_merge);
    ASSERT_EQ(chooser.size(), 1u);
    ASSERT_EQ(warning.size(), 1u);
    EXPECT_TRUE(chooser[0].shown.contains(QString::fromUtf8("取消"))) << chooser[0].shown.join('|').toStdString();
    EXPECT_TRUE(warning[0].shown.contains(QString::fromUtf8("确定"))) << warning[0].shown.join('|').toStdString();
    // An access key stays a Latin letter in brackets: 选择(&C).
    const QRegularExpression access_key(QStringLiteral("\\(&[A-Z]\\)")), latin(QStringLiteral("[A-Za-z]"));
    for (const auto* dialog : {&chooser[0], &warning[0]})
        for (QString text : dialog->shown)
            if (text != dialog->text) {
                EXPECT_FALSE(text.remove(access_key).contains(latin)) << text.toStdString();
            }
    // The chooser's type column names a folder as its icon provider does.
    EXPECT_FALSE(QApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms").contains(latin));
}

// A long path gives up characters from its middle; the folder's own name stays
// whole, and the whole path is in the tooltip.
TEST_F(Window, LongPathKeepsTheFolderNameWhole) {
    const std::string deep = dir / "会计部门共享资料/历年银行流水与对账单/2026年度/第四季度";
    const struct {
        std::string folder;
        bool shortened;
        std::string kept_end;  // what a shortened path still ends with
    } cases[] = {
        {dir / "短", false, ""},
        {deep + "/十二月份银行对账单明细", true, "/十二月份银行对账单明细"},
        // A last name too wide for the label by itself loses its own middle.
        {deep + "/" + std::string(20, 'W') + "十二月份银行对账单明细和附件清单及说明", true, "附件清单及说明"},
    };
    const QString prefix = QString::fromUtf8("操作路径：");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::create_directories(formats::to_path(c.folder));
        choose_folder(window, c.folder);
        const QString path = QString::fromStdString(c.folder), shown = window.label_file_path->text();
        EXPECT_EQ(window.var_file_path.get(), prefix + path);
        EXPECT_EQ(window.label_file_path->toolTip(), path);
        EXPECT_LE(window.label_file_path->geometry().right(), window.root->width() - 10);
        EXPECT_GE(window.label_file_path->width(), window.label_file_path->sizeHint().width());
        if (!c.shortened) {
            EXPECT_EQ(shown, prefix + path);
            continue;
        }
        EXPECT_TRUE(shown.startsWith(prefix + "/")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QString::fromStdString(c.kept_end))) << shown.toStdString();
    }
}

// A folder dropped anywhere on the window, the entry included, is chosen as
// the chooser would; anything else is turned away. The drop never asks the
// file manager to move the folder.
TEST_F(Window, DroppedFolderIsChosen) {
    std::filesystem::create_directory(formats::to_path(dir / "账单"));
    testing_support::write_file(dir / "a.csv", "h\n");
    const QString folder = QString::fromStdString(dir / "账单");
    const struct {
        const char* what;
        QList<QUrl> urls;
        bool taken;
    } cases[] = {
        {"a folder", {QUrl::fromLocalFile(folder)}, true},
        {"a folder with a trailing slash", {QUrl::fromLocalFile(folder + "/")}, true},
        {"a file", {QUrl::fromLocalFile(QString::fromStdString(dir / "a.csv"))}, false},
        {"two folders", {QUrl::fromLocalFile(folder), QUrl::fromLocalFile(QString::fromStdString(dir.path()))}, false},
        {"a web address", {QUrl("https://example.com/账单")}, false},
    };
    for (const auto& c : cases) {
        for (QWidget* target : {static_cast<QWidget*>(window.label_status), static_cast<QWidget*>(window.numsEntry)}) {
            SCOPED_TRACE(std::string(c.what) + " on " + target->metaObject()->className());
            window.file_path.reset();
            window.var_file_path.set(QString::fromUtf8("操作路径："));
            dragged drag(c.urls);
            const QPointF at = target->mapTo(window.root.get(), QRectF(target->rect()).center());
            std::unique_ptr<QDropEvent> enter(drag.event(QEvent::DragEnter, at));
            QApplication::sendEvent(window.root->windowHandle(), enter.get());
            EXPECT_EQ(enter->isAccepted(), c.taken);
            std::unique_ptr<QDropEvent> drop(drag.event(QEvent::Drop, at));
            QApplication::sendEvent(window.root->windowHandle(), drop.get());
            if (!c.taken) {
                EXPECT_FALSE(window.file_path.has_value());
                continue;
            }
            EXPECT_NE(drop->dropAction(), Qt::MoveAction);
            EXPECT_EQ(window.file_path, dir / "账单");
            EXPECT_EQ(window.label_file_path->text(), QString::fromUtf8("操作路径：") + folder);
            EXPECT_EQ(window.numsEntry->text(), "1");
        }
    }
}

namespace {

// Answers a message box with the button of that text.
std::function<void(QWidget*)> answer_with(const char* button) {
    return [button](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QString::fromUtf8(button)) return QTest::mouseClick(b, Qt::LeftButton);
        ADD_FAILURE() << "no button " << button;
        box->close();
    };
}

}  // namespace

// The question at the .xls limits asks in the window's words: the limit met
// and where, once; an earlier "合并表.xls" only when there is one; no flag of
// the console.
TEST_F(Window, QuestionAtTheXlsLimitsSaysWhatWasMet) {
    std::string tall = "名称\n";
    for (int r = 0; r < 65536; ++r) tall += "1\n";
    const struct {
        const char* what;
        std::string rows;
        bool earlier;
        std::string question;
    } cases[] = {
        {"rows, no earlier result", tall, false,
         "合并结果超过 .xls 的 65536 行（合并到“全年.csv”时）。\n要保存为“合并表.xlsx”吗？"},
        {"columns, an earlier result", "a\n" + std::string(256, ',') + "\n", true,
         "合并结果超过 .xls 的 256 列（“全年.csv”第 2 行）。\n要保存为“合并表.xlsx”吗？\n原有的“合并表.xls”不会改动。"},
    };
    window.file_path = dir.path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::write_file(dir / "全年.csv", c.rows);
        if (c.earlier) testing_support::write_file(dir / "合并表.xls", "earlier xls");
        const auto seen = window_driver::answering_dialogs(
            [&] { QTest::mouseClick(window.button_csv_merge, Qt::LeftButton); }, answer_with("不保存"));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text.toStdString(), c.question);
        EXPECT_FALSE(seen[0].text.contains("--")) << seen[0].text.toStdString();
        EXPECT_EQ(std::filesystem::exists(formats::to_path(dir / "合并表.xls")), c.earlier);
    }
}

// A merge past the .xls limits asks whether to save as "合并表.xlsx" and, on
// yes, merges again into it; the option saves there at once. Neither earlier
// result is an input, and each is replaced only by a successful save.
TEST_F(Window, PastTheXlsLimitsOffersXlsx) {
    std::string rows = "名称\n";
    for (int r = 0; r < 70000; ++r) rows += std::to_string(r) + "\n";
    testing_support::write_file(dir / "全年.csv", rows);
    testing_support::write_file(dir / "合并表.xls", "earlier xls");
    testing_support::write_file(dir / "合并表.xlsx", "earlier xlsx");
    choose_folder(window, dir.path());

    auto seen = window_driver::answering_dialogs([&] { QTest::mouseClick(window.button_csv_merge, Qt::LeftButton); },
                                                 answer_with("不保存"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QString::fromUtf8("超过 .xls 格式上限"));
    EXPECT_EQ(seen[0].text.toStdString(),
              "合并结果超过 .xls 的 65536 行（合并到“全年.csv”时）。\n要保存为“合并表.xlsx”吗？\n"
              "原有的“合并表.xls”不会改动。");
    EXPECT_EQ(window.status.get(), kFailure);
    EXPECT_EQ(testing_support::read_file(dir / "合并表.xls"), "earlier xls");
    EXPECT_EQ(testing_support::read_file(dir / "合并表.xlsx"), "earlier xlsx");

    seen = window_driver::answering_dialogs([&] { QTest::mouseClick(window.button_csv_merge, Qt::LeftButton); },
                                            answer_with("保存为 .xlsx"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(window.status.get(), kSuccess);
    EXPECT_EQ(testing_support::read_file(dir / "合并表.xls"), "earlier xls");
    auto sheets = testing_support::read_with_openpyxl(dir / "合并表.xlsx", false);
    ASSERT_EQ(sheets.at(0).rows.size(), 70001u);
    EXPECT_EQ(sheets[0].rows[70000], (formats::Row{std::string("69999")}));
    EXPECT_FALSE(window.chosen_options.xlsx);  // that one merge only

    // Ticked in the options, the merge saves as .xlsx without asking; a failed
    // one leaves both results as they were.
    window_driver::answering_dialogs([&] { QTest::mouseClick(window.button_options, Qt::LeftButton); },
                                     [&](QWidget* shown) {
                                         auto* dialog = dynamic_cast<options_dialog*>(shown);
                                         ASSERT_NE(dialog, nullptr);
                                         EXPECT_EQ(dialog->xlsx->text(),
                                                   QString::fromUtf8("保存为 .xlsx（不受 65536 行、256 列限制）"));
                                         // On the box itself: a box's middle lies past its text
                                         // once a longer label widens the dialog.
                                         QTest::mouseClick(dialog->xlsx, Qt::LeftButton, {},
                                                           QPoint(6, dialog->xlsx->height() / 2));
                                         dialog->accept();
                                     });
    EXPECT_TRUE(process{process::without_event_loop}.chosen_options.xlsx);
    testing_support::write_file(dir / "合并表.xlsx", "earlier xlsx");
    testing_support::write_file(dir / "坏.csv", "\"never closed\n");
    seen = press(window.button_csv_merge);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QString::fromUtf8("错误提醒"));
    EXPECT_EQ(testing_support::read_file(dir / "合并表.xls"), "earlier xls");
    EXPECT_EQ(testing_support::read_file(dir / "合并表.xlsx"), "earlier xlsx");
    std::filesystem::remove(formats::to_path(dir / "坏.csv"));
    expect_success(press(window.button_csv_merge));
    EXPECT_EQ(testing_support::read_with_openpyxl(dir / "合并表.xlsx", false).at(0).rows.size(), 70001u);
    EXPECT_EQ(testing_support::read_file(dir / "合并表.xls"), "earlier xls");
}

/*
 * Checks the main window's geometry, texts and font on real widgets. Most tests build the window
 * without its event loop, so the constructor returns at once and the widgets can be measured
 * directly. The first test fixes the order, class, text and position of the direct children, the
 * next puts long texts into the two labels and looks for clipping and overlap, and the last lets
 * the constructor run its loop until the window closes.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include "app/process.h"

namespace {

// Tries the label, entry and button types in turn, since these classes share no common text
// accessor. Any other widget gives an empty string.
QString shown_text(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (const auto* entry = qobject_cast<const QLineEdit*>(widget)) return entry->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return {};
}

}  // namespace

TEST(Layout, WidgetsInOrderWithTextsAndPositions) {
    process window{process::without_event_loop};
    EXPECT_EQ(window.root->windowTitle(), "TamsorelV1.0");
    EXPECT_EQ(window.root->size(), QSize(467, 149));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window.root->minimumSize(), window.root->maximumSize());

    struct expected {
        const char* kind;
        const char* text;
        int x, y;
    };
    const expected table[] = {
        {"QLabel", "操作路径：", 10, 10},
        {"QLabel", "输入要删除的标题行（数字0-9）:", 10, 35},
        {"QLineEdit", "1", 195, 35},
        {"QLabel", "合并状况：合并还未开始─━ _ ─━✧", 10, 100},
        {"QPushButton", "选择目标文件", 10, 65},
        {"QPushButton", "csv格式合并", 107, 65},
        {"QPushButton", "xls格式合并", 201, 65},
        {"QPushButton", "xls分页合并", 291, 65},
        {"QPushButton", "选项…", 381, 65},
    };
    // Children keep the order in which they were made.
    const QList<QWidget*> widgets = window.root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // This must be fatal: the loop and the checks below index both lists up to the table's size.
    ASSERT_EQ(widgets.size(), std::size(table));
    for (std::size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(table[i].text);
        EXPECT_STREQ(widgets[i]->metaObject()->className(), table[i].kind);
        EXPECT_EQ(shown_text(widgets[i]), QString::fromUtf8(table[i].text));
        EXPECT_EQ(widgets[i]->pos(), QPoint(table[i].x, table[i].y));
    }
    // Ties the window's members to the table rows by pointer, so that two members swapped by
    // mistake fail even when the widgets themselves look right.
    EXPECT_EQ(widgets[0], static_cast<QWidget*>(window.label_file_path));
    EXPECT_EQ(widgets[2], static_cast<QWidget*>(window.numsEntry));
    EXPECT_EQ(widgets[3], static_cast<QWidget*>(window.label_status));
    EXPECT_EQ(widgets[4], static_cast<QWidget*>(window.button_file_path));
    EXPECT_EQ(widgets[5], static_cast<QWidget*>(window.button_csv_merge));
    EXPECT_EQ(widgets[6], static_cast<QWidget*>(window.button_merge));
    EXPECT_EQ(widgets[7], static_cast<QWidget*>(window.button_sheets_merge));
    EXPECT_EQ(widgets[8], static_cast<QWidget*>(window.button_options));
    // The options button keeps to the room right of the merge buttons.
    EXPECT_LE(window.button_options->geometry().right() + 1, 457);
    // The variables behind the widgets must start with the same texts that the widgets show.
    EXPECT_EQ(window.var_file_path.get(), QString::fromUtf8(table[0].text));
    EXPECT_EQ(window.nums.get(), "1");
    EXPECT_EQ(window.status.get(), QString::fromUtf8(table[3].text));
    EXPECT_FALSE(window.file_path.has_value());
}

// Nothing clipped, nothing overlapping, inside the window's fixed size, with
// every text the labels take. Also run at 125% and 150% display scaling.
TEST(Layout, EveryTextFitsAndNothingOverlaps) {
    process window{process::without_event_loop};
    const char* const paths[] = {
        "操作路径：",
        "操作路径：∑(っ°Д°;)っ卧槽，目录路径不见了",
        "操作路径：D:/会计部门共享资料/历年银行流水与对账单/2026年度/第四季度/十二月份银行对账单明细",
    };
    const char* const statuses[] = {
        "合并状况：合并还未开始─━ _ ─━✧", "合并状况：合并中…", "合并状况：合并中…（9999/9999）",
        "合并状况：合并成功（づ￣3￣）づ╭❤～", "合并状况：合并失败┭┮﹏┭┮",
        "合并状况：合并成功（づ￣3￣）づ╭❤～ 共 9999 个文件，1048576 行",
        "合并状况：合并中…（9999/9999） 正在打开加密的“2026年度第四季度十二月份银行对账单明细.xlsx”，它的密码要算几秒钟",
    };
    // The list is fetched once, but each geometry is read afresh after the texts change. Three
    // paths with seven statuses make 21 combinations.
    const QList<QWidget*> widgets = window.root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const char* path : paths) {
        for (const char* status : statuses) {
            window.var_file_path.set(QString::fromUtf8(path));
            window.status.set(QString::fromUtf8(status));
            for (qsizetype i = 0; i < widgets.size(); ++i) {
                const QWidget* w = widgets[i];
                SCOPED_TRACE(shown_text(w).toStdString());
                EXPECT_TRUE(window.root->rect().contains(w->geometry()));
                if (w == window.button_options) {
                    // The style asks 80 pixels of any button with text, more than the
                    // room right of the merge buttons; its short text must show whole.
                    const int margins = 2 * w->style()->pixelMetric(QStyle::PM_ButtonMargin);
                    // The text's own width plus the style's button margin on both sides is the
                    // least that shows it whole.
                    EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(shown_text(w)) + margins);
                    EXPECT_GE(w->height(), w->sizeHint().height());
                } else if (w != window.numsEntry) {
                    // The entry is left out because it is kept narrower than its hint would be;
                    // the next test checks its width.
                    EXPECT_GE(w->width(), w->sizeHint().width());
                    EXPECT_GE(w->height(), w->sizeHint().height());
                }
                // Starting at i + 1 compares each pair once: nine widgets make 36 pairs.
                for (qsizetype j = i + 1; j < widgets.size(); ++j)
                    EXPECT_FALSE(w->geometry().intersects(widgets[j]->geometry()))
                        << shown_text(widgets[j]).toStdString();
            }
        }
    }
}

// Two digits wide: room for "00", far from room for four.
TEST(Layout, EntryIsTwoCharactersWide) {
    process window{process::without_event_loop};
    const QFontMetrics metrics(window.numsEntry->font());
    const int two = metrics.horizontalAdvance("00"), four = metrics.horizontalAdvance("0000");
    // The contents rectangle leaves out the widget's contents margins, so the bounds apply to the
    // space inside them.
    EXPECT_GE(window.numsEntry->contentsRect().width(), two);
    EXPECT_LT(window.numsEntry->contentsRect().width(), four);
}

TEST(Layout, ChineseFontWhereOneIsInstalled) {
    if (!QFontDatabase::families().contains("Noto Sans CJK SC")) GTEST_SKIP() << "no CJK font installed";
    process window{process::without_event_loop};
    const QFont font = window.button_file_path->font();
    EXPECT_EQ(font.family(), "Noto Sans CJK SC");
    const QFontMetrics metrics(font);
    // Ranging over a string literal also visits its terminating null, which is not a character to
    // look up; hence the test of c.
    for (const char32_t c : U"操作路径输入要删除的标题行数字合并状况还未开始选择目标文件格式分页错误提醒打开失败成功")
        if (c) {
            EXPECT_TRUE(metrics.inFontUcs4(c)) << static_cast<unsigned>(c);
        }
}

// The program's entry relies on the constructor returning once the window is closed.
TEST(Layout, ConstructorRunsUntilTheWindowCloses) {
    // Closing the last window has to end the event loop here, while the test program turns that
    // off for the other tests.
    QApplication::setQuitOnLastWindowClosed(true);
    // Queued before the window exists, because the constructor below blocks. The timer fires once
    // its event loop runs and closes the window from inside.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "TamsorelV1.0") w->close();
    });
    process window;
    // Put back before the next test, whose dialogs would otherwise lose their loop when a window
    // closes.
    QApplication::setQuitOnLastWindowClosed(false);
    EXPECT_FALSE(window.root->isVisible());
}

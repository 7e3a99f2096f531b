// The window asks for the password of an encrypted workbook in a box that
// names the file and hides what is typed: three tries, Cancel gives up, and a
// password typed once opens the other files of the merge that take it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/process.h"
#include "crypto/encrypt_fixture.h"
#include "formats/path.h"
#include "support/temp_dir.h"
#include "support/xlrd_read.h"
#include "window_driver.h"
#include "xlsx/package_builder.h"

namespace {

using window_driver::seen_dialog;

const QString kSuccess = QString::fromUtf8("合并状况：合并成功（づ￣3￣）づ╭❤～");

class PasswordBox : public ::testing::Test {
protected:
    testing_support::TempDir dir{"tamsorel-password"};
    process window{process::without_event_loop};

    void SetUp() override {
        // Two files under one password, so the second must not be asked for.
        const std::string zip = xlsx_test::one_number_package();
        for (const char* name : {"工资表.xlsx", "奖金.xlsx"})
            testing_support::write_file(dir / name, crypto_test::encrypt_standard(zip, u"工资2024", 128));
        window.file_path = dir.path();
    }

    // Presses "xls格式合并" and types each of `typed` into the password boxes
    // that open, in turn; past the list, it presses Cancel.
    std::vector<seen_dialog> merge_typing(const std::vector<QString>& typed) {
        std::size_t next = 0;
        return window_driver::answering_dialogs([&] { QTest::mouseClick(window.button_merge, Qt::LeftButton); },
                                                [&](QWidget* dialog) {
                                                    auto* box = qobject_cast<QInputDialog*>(dialog);
                                                    if (!box) {
                                                        dialog->close();
                                                        return;
                                                    }
                                                    EXPECT_EQ(box->textEchoMode(), QLineEdit::Password);
                                                    const QCursor* cursor = QApplication::overrideCursor();
                                                    EXPECT_TRUE(!cursor || cursor->shape() != Qt::WaitCursor)
                                                        << "the merge's wait cursor over the password box";
                                                    if (next == typed.size()) {
                                                        box->reject();
                                                        return;
                                                    }
                                                    auto* edit = box->findChild<QLineEdit*>();
                                                    edit->insert(typed[next++]);  // QTest types ASCII only
                                                    box->accept();
                                                });
    }

    static int password_boxes(const std::vector<seen_dialog>& seen) {
        int n = 0;
        for (const auto& d : seen) n += d.kind == "QInputDialog";
        return n;
    }
};

TEST_F(PasswordBox, RightPasswordAfterAWrongOneMergesEveryFileItOpens) {
    const auto seen = merge_typing({QString::fromUtf8("错的"), QString::fromUtf8("工资2024")});
    ASSERT_EQ(password_boxes(seen), 2);
    EXPECT_EQ(seen[0].title, QString::fromUtf8("输入密码"));
    const QString first = seen[0].shown.join('|');
    EXPECT_TRUE(first.contains(QString::fromUtf8("请输入“工资表.xlsx”的打开密码：")) ||
                first.contains(QString::fromUtf8("请输入“奖金.xlsx”的打开密码：")))
        << first.toStdString();
    EXPECT_TRUE(seen[1].shown.join('|').contains(QString::fromUtf8("密码不正确")));
    EXPECT_EQ(seen.size(), 2u);  // no warning box
    EXPECT_EQ(window.status.get(), kSuccess);
    EXPECT_EQ(testing_support::read_with_xlrd(dir / "合并表.xls").at(0).rows.size(), 1u);
}

TEST_F(PasswordBox, ThreeWrongTriesOrCancelFailTheMerge) {
    struct Case {
        const char* what;
        std::vector<QString> typed;
        int boxes;
        const char* start;  // of the warning, before the file's name
        const char* reason;
    };
    const Case cases[] = {
        {"three wrong passwords", {"a", "b", "c"}, 3, "打开文件失败!错误的原因是：“", "的打开密码不正确，无法读取"},
        // Cancel is the person's choice, not a file that cannot be read.
        {"Cancel", {}, 1, "打开文件失败!没有输入“", "”的打开密码，合并已停止"},
        {"Cancel after a wrong one", {"a"}, 2, "打开文件失败!没有输入“", "”的打开密码，合并已停止"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto seen = merge_typing(c.typed);
        ASSERT_EQ(password_boxes(seen), c.boxes);
        ASSERT_EQ(seen.back().kind, "QMessageBox");
        const std::string warning = seen.back().text.toStdString();
        EXPECT_EQ(warning.rfind(c.start, 0), 0u) << warning;
        EXPECT_NE(warning.find(c.reason), std::string::npos) << warning;
        EXPECT_EQ(warning.find("已加密"), std::string::npos) << warning;
        EXPECT_FALSE(std::filesystem::exists(formats::to_path(dir / "合并表.xls")));
    }
}

// A workbook whose password takes seconds to check is named in the status
// line while it is opened, in the engine's words.
TEST(SlowPassword, StatusLineNamesTheFileBeingOpened) {
    testing_support::TempDir dir{"tamsorel-password"};
    process window{process::without_event_loop};
    const std::string zip = xlsx_test::one_number_package();
    testing_support::write_file(
        dir / "慢.xlsx", crypto_test::encrypt_agile(zip, u"VelvetSweatshop", crypto_test::AgileHash::Sha1, 2'000'000));
    window.file_path = dir.path();
    QStringList shown;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QString now = window.label_status->text();
                if (shown.isEmpty() || shown.back() != now) shown << now;
                return now.endsWith(QString::fromUtf8("（1/1）"));
            },
            60000));
    });
    const auto seen = window_driver::answering_dialogs([&] {
        QTest::mouseClick(window.button_merge, Qt::LeftButton);
        QApplication::processEvents();
    });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(window.status.get(), kSuccess);
    EXPECT_TRUE(
        shown.contains(QString::fromUtf8("合并状况：合并中…（0/1） 正在打开加密的“慢.xlsx”，它的密码要算几秒钟")))
        << shown.join('|').toStdString();
}

}  // namespace

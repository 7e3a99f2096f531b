/*
 * Gets a password from the user on the window's thread, whichever thread asks. next_password
 * checks the number of refusals, then calls ask directly or posts it to the window's thread and
 * waits; ask runs the modal box and turns its outcome into an Answer.
 */
#include "app/password_box.h"

#include <QApplication>
#include <QByteArray>
#include <QInputDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <QWidget>

#include "engine/front_end.h"

password_box::Answer password_box::next_password(const std::string& path, int refused) {
    // With kTries at 3, refused values 0, 1 and 2 show the box; 3 returns a default Answer without
    // asking.
    if (refused >= kTries) return {};
    // A blocking queued call to the caller's own thread would deadlock, so this case goes direct.
    if (QThread::currentThread() == parent_->thread()) return ask(path, refused);
    Answer answer;
    // The wait keeps the captured locals alive; it ends only if the window's thread handles its
    // events, as merge_thread::run does.
    QMetaObject::invokeMethod(
        parent_, [&] { answer = ask(path, refused); }, Qt::BlockingQueuedConnection);
    return answer;
}

password_box::Answer password_box::ask(const std::string& path, int refused) {
    const std::string prompt = "请输入" + quoted_name(path) + "的打开密码：";
    QInputDialog box(parent_);
    box.setObjectName("password_box");
    box.setWindowTitle(QString::fromStdString("输入密码"));
    box.setLabelText(QString::fromStdString(refused > 0 ? "密码不正确，请重试。\n" + prompt : prompt));
    box.setTextEchoMode(QLineEdit::Password);
    box.setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    box.setOkButtonText(QString::fromStdString("确定"));
    box.setCancelButtonText(QString::fromStdString("取消"));
    // The merge's wait cursor would say the box cannot be typed in.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int outcome = box.exec();
    QApplication::restoreOverrideCursor();
    if (outcome != QDialog::Accepted) return {std::nullopt, true};

    QString typed = box.textValue();
    box.setTextValue(QString());
    QByteArray utf8 = typed.toUtf8();
    Answer answer{Password(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))),
                  false};
    // Our own copies are zeroed; what Qt's line edit kept is freed with it.
    utf8.fill('\0');
    typed.fill(QChar(u'\0'));
    return answer;
}

/*
 * Plays the user for the window tests by sending clicks and keys to the real widgets. A click that
 * opens a modal dialog does not return until the dialog closes, so a polling timer, which keeps
 * firing inside the dialog's own event loop, records the dialog and answers it. Choosing a folder
 * and pressing a button both go through that function, while posted clicks only wait in the event
 * queue.
 */
#include "window_driver.h"

#include <QApplication>
#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/process.h"

namespace window_driver {

std::vector<seen_dialog> answering_dialogs(const std::function<void()>& action,
                                           const std::function<void(QWidget*)>& answer) {
    std::vector<seen_dialog> seen;
    QTimer poll;
    poll.setInterval(5);
    // The callback refers to locals of this function, which is sound because the timer is one of
    // them and cannot outlive the call.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) return;
        seen_dialog record{QString::fromUtf8(dialog->metaObject()->className()), dialog->windowTitle(), {},
                           QApplication::overrideCursor() != nullptr, {}};
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) record.text = box->text();
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()) record.shown << label->text();
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->isVisible() && !button->text().isEmpty()) record.shown << button->text();
        // Recorded before it is answered, since the answer may change or destroy the dialog. A
        // dialog left open would be recorded again at the next tick, which is why the answer must
        // close it.
        seen.push_back(record);
        if (answer)
            answer(dialog);
        else
            dialog->close();
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

std::vector<seen_dialog> choose_folder(process& window, const std::string& folder) {
    const QString wanted = QString::fromStdString(folder);
    return answering_dialogs([&] { QTest::mouseClick(window.button_file_path, Qt::LeftButton); },
                             [&](QWidget* dialog) {
                                 auto* chooser = qobject_cast<QFileDialog*>(dialog);
                                 // Closing the chooser counts as Cancel. A dialog of another kind
                                 // is closed too, so that the click can return.
                                 if (!chooser || wanted.isEmpty()) {
                                     dialog->close();
                                     return;
                                 }
                                 chooser->setDirectory(wanted);
                                 // accept is protected in QFileDialog but public in QDialog. The
                                 // call is virtual, so the chooser's own version still runs.
                                 static_cast<QDialog*>(chooser)->accept();  // QFileDialog::accept
                             });
}

std::vector<seen_dialog> press(QPushButton* button) {
    return answering_dialogs([&] { QTest::mouseClick(button, Qt::LeftButton); });
}

void post_click(QWidget* widget) {
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons held include the left one at the press and no longer at the release.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        // The event queue takes ownership of a posted event, so it must be on the heap and is not
        // deleted here.
        QCoreApplication::postEvent(widget, new QMouseEvent(type, at, global, Qt::LeftButton, held, Qt::NoModifier));
    }
}

void type_header_count(process& window, const QString& text) {
    window.numsEntry->setFocus();
    // With everything selected, a single Backspace empties the entry.
    window.numsEntry->selectAll();
    QTest::keyClick(window.numsEntry, Qt::Key_Backspace);
    // Keys for ASCII; anything else arrives the way an input method commits it.
    QString committed;
    const auto commit = [&] {
        if (committed.isEmpty()) return;
        QInputMethodEvent event;
        event.setCommitString(committed);
        QApplication::sendEvent(window.numsEntry, &event);
        committed.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            // Text gathered so far goes in before the next key, to keep the order. In " -２ " the
            // full-width 2 is committed just before the last space is typed.
            commit();
            QTest::keyClick(window.numsEntry, c.toLatin1());
        } else {
            committed += c;
        }
    }
    // Text ending in non-ASCII characters has no later key to commit it.
    commit();
}

}  // namespace window_driver

#pragma once
// Drives the real window the way a user would: clicks, typing, and answers to
// the modal dialogs that the window opens and waits on.
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QWidget;
class process;

namespace window_driver {

struct seen_dialog {
    QString kind;   // the dialog's class name
    QString title;
    QString text;   // a message box's message
    bool busy_cursor = false;
    QStringList shown;  // every visible label and button text, as the user reads them
};

// Runs `action`; every modal dialog it opens is recorded, then handed to
// `answer`, which must close it. Closes message boxes unless told otherwise.
std::vector<seen_dialog> answering_dialogs(const std::function<void()>& action,
                                           const std::function<void(QWidget*)>& answer = {});

// Presses the folder button and picks `folder` in the real chooser, or
// cancels it when `folder` is empty.
std::vector<seen_dialog> choose_folder(process& window, const std::string& folder);

// Clicks a button and answers any warning box.
std::vector<seen_dialog> press(QPushButton* button);

// Queues a left click on `widget`, as the window system hands one over: it is
// handled whenever the application next handles its events.
void post_click(QWidget* widget);

// Replaces the entry's text by typing, as a user would.
void type_header_count(process& window, const QString& text);

}  // namespace window_driver

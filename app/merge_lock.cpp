#include "app/merge_lock.h"

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

merge_lock::merge_lock(QWidget* window)
    : window_(window), accepted_drops_(window->acceptDrops()), focused_(window->focusWidget()) {
    // A disabled button would hand its focus on to the entry, which would
    // select its text for the next key to replace; the window holds it instead.
    window_->setFocus(Qt::OtherFocusReason);
    // Every button starts something that must not overlap a merge: another
    // merge, or a change of the folder under it.
    for (QAbstractButton* button : window_->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        if (!button->isEnabled()) continue;
        button->setEnabled(false);
        disabled_.emplace_back(button);
    }
    window_->setAcceptDrops(false);
    window_->installEventFilter(this);
}

merge_lock::~merge_lock() {
    window_->removeEventFilter(this);
    window_->setAcceptDrops(accepted_drops_);
    for (const auto& button : disabled_)
        if (button) button->setEnabled(true);
    if (focused_) focused_->setFocus(Qt::OtherFocusReason);
}

bool merge_lock::eventFilter(QObject* watched, QEvent* event) {
    // Closing would end the program under a merge that is still writing.
    if (watched == window_ && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return false;
}

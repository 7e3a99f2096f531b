#pragma once
// What the window refuses while a merge runs: its buttons are disabled,
// folders dropped on it and requests to close it are turned away, and the
// busy cursor shows. All of it comes back when the lock ends.
#include <QObject>
#include <QPointer>
#include <vector>

#include "app/busy_cursor.h"

class QAbstractButton;
class QWidget;

class merge_lock : public QObject {
public:
    explicit merge_lock(QWidget* window);
    ~merge_lock() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    bool accepted_drops_;
    std::vector<QPointer<QAbstractButton>> disabled_;
    QPointer<QWidget> focused_;
    busy_cursor cursor_;
};

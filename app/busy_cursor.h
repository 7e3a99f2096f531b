#pragma once
// Shows the busy cursor for as long as the guard lives, so that it comes back
// however a merge ends.
#include <QApplication>

class busy_cursor {
public:
    busy_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~busy_cursor() { QApplication::restoreOverrideCursor(); }
    busy_cursor(const busy_cursor&) = delete;
    busy_cursor& operator=(const busy_cursor&) = delete;
};

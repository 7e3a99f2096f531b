#pragma once
// A text value tied to one widget: setting it changes what the widget shows
// at once, and typing into a bound entry changes the value.
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;

class observable_text {
public:
    explicit observable_text(QString initial = {}) : value_(std::move(initial)) {}
    observable_text(const observable_text&) = delete;
    observable_text& operator=(const observable_text&) = delete;

    // The label shows the value as plain text, passed through `shown` when
    // given, and grows to fit it, since nothing else sizes widgets that sit
    // at fixed positions.
    void bind(QLabel* label, std::function<QString(const QString&)> shown = {});
    // The entry shows the value; the user's typing flows back into it.
    void bind(QLineEdit* entry);

    void set(const QString& text);
    const QString& get() const { return value_; }

private:
    QString value_;
    std::function<void(const QString&)> show_;
};

/*
 * Ties a stored string to a widget through show_, which bind sets and calls once, so that a value
 * set earlier appears at once. Later calls of set store first, then show.
 */
#include "app/observable_text.h"

#include <QLabel>
#include <QLineEdit>

void observable_text::bind(QLabel* label, std::function<QString(const QString&)> shown) {
    // File and folder names are user data: never let one be taken for markup.
    label->setTextFormat(Qt::PlainText);
    show_ = [label, shown = std::move(shown)](const QString& text) {
        label->setText(shown ? shown(text) : text);
        label->adjustSize();
    };
    show_(value_);
}

void observable_text::bind(QLineEdit* entry) {
    show_ = [entry](const QString& text) {
        // Setting equal text again would move the cursor to the end.
        if (entry->text() != text) entry->setText(text);
    };
    // Captures this, so the object must outlive the entry.
    QObject::connect(entry, &QLineEdit::textChanged, entry, [this](const QString& text) { value_ = text; });
    show_(value_);
}

void observable_text::set(const QString& text) {
    value_ = text;
    if (show_) show_(value_);
}

#pragma once
// Asks the person at the window for the password of an encrypted workbook: a
// Chinese box that names the file and hides what is typed, three tries for a
// file; Cancel gives up on it.
#include <string>

#include "engine/front_end.h"

class QWidget;

class password_box : public PasswordSource {
public:
    // The box is modal over `parent`, and shown on `parent`'s thread whatever
    // thread the merge asks from.
    explicit password_box(QWidget* parent) : parent_(parent) {}

    Answer next_password(const std::string& path, int refused) override;

    static constexpr int kTries = 3;

private:
    Answer ask(const std::string& path, int refused);
    QWidget* parent_;
};

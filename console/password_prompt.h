#pragma once
// Where the console finds passwords for encrypted workbooks: those given with
// --password, tried in turn on every encrypted file, then, when a person sits
// at the terminal, a prompt that does not show what is typed.
#include <optional>
#include <string>
#include <vector>

#include "formats/password.h"

namespace console {

class ConsolePasswords : public formats::PasswordSource {
public:
    // `ask_terminal`: prompt on the terminal once the given passwords are used up.
    ConsolePasswords(std::vector<formats::Password> given, bool ask_terminal)
        : given_(std::move(given)), ask_terminal_(ask_terminal) {}

    Answer next_password(const std::string& path, int refused) override;

    // Tries at the prompt for one file before it fails as having a wrong password.
    static constexpr int kPromptTries = 3;

private:
    std::vector<formats::Password> given_;
    bool ask_terminal_;
};

// Whether standard input is a terminal a person types at.
bool stdin_is_terminal();

// One line from standard input, not echoed while it is typed; none at the
// end of input.
std::optional<formats::Password> read_hidden_line();

}  // namespace console

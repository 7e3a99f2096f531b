#pragma once
// Where the console finds passwords for encrypted workbooks: those given with
// --password, tried in turn on every encrypted file, then, when a person sits
// at the terminal, a prompt that does not show what is typed.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/front_end.h"

namespace console {

class EchoOff;

class ConsolePasswords : public PasswordSource {
public:
    // `ask_terminal`: prompt on the terminal once the given passwords are used up.
    ConsolePasswords(std::vector<Password> given, bool ask_terminal);
    ~ConsolePasswords() override;
    ConsolePasswords(const ConsolePasswords&) = delete;
    ConsolePasswords& operator=(const ConsolePasswords&) = delete;

    Answer next_password(const std::string& path, int refused) override;
    void opened(const std::string& path, const Password& password) override;
    bool answers_unasked(const std::string& path, int refused) const override;

    // Tries at the prompt for one file before it fails as having a wrong password.
    static constexpr int kPromptTries = 3;

private:
    std::vector<Password> given_;
    bool ask_terminal_;
    // Echo stays off from before a file's first prompt until the file opens
    // or is given up, so that an answer typed ahead while a wrong one is
    // being hashed never shows, and is kept for the next prompt.
    std::unique_ptr<EchoOff> quiet_;
};

// Whether standard input is a terminal a person types at.
bool stdin_is_terminal();

// One line from standard input, not echoed while it is typed; none at the
// end of input. However long the line, no copy of it is left in freed memory.
std::optional<Password> read_hidden_line();

}  // namespace console

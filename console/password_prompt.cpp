#include "console/password_prompt.h"

#include <cstdio>
#include <cstring>
#include <iostream>

#include "engine/front_end.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace console {

// Turns the terminal's echo off for as long as it lives. Neither switch
// drops what was typed ahead: that is the next answer.
class EchoOff {
public:
    EchoOff() {
#ifdef _WIN32
        handle_ = GetStdHandle(STD_INPUT_HANDLE);
        active_ = GetConsoleMode(handle_, &saved_) && SetConsoleMode(handle_, saved_ & ~ENABLE_ECHO_INPUT);
#else
        if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        }
#endif
    }
    ~EchoOff() {
        if (!active_) return;
#ifdef _WIN32
        SetConsoleMode(handle_, saved_);
#else
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    bool active_ = false;
#ifdef _WIN32
    HANDLE handle_;
    DWORD saved_ = 0;
#else
    termios saved_{};
#endif
};

bool stdin_is_terminal() {
#ifdef _WIN32
    // _isatty() also says yes for the NUL device, where no one types.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

std::optional<Password> read_hidden_line() {
    // Grown by hand rather than by the string itself, so that each smaller
    // buffer is wiped before it is freed.
    std::string line(256, '\0');
    std::size_t size = 0;
    bool got = false;
    {
        EchoOff quiet;
        char c;
        while (std::cin.get(c)) {
            got = true;
            if (c == '\n') break;
            if (size == line.size()) {
                std::string bigger(line.size() * 2, '\0');
                std::memcpy(bigger.data(), line.data(), size);
                wipe_memory(line.data(), line.size());
                line.swap(bigger);
            }
            line[size++] = c;
            c = '\0';
        }
    }
    std::cout << std::endl;  // the Enter the terminal did not echo
    if (size > 0 && line[size - 1] == '\r') --size;
    std::optional<Password> out;
    if (got) out.emplace(std::string_view(line.data(), size));
    wipe_memory(line.data(), line.size());
    return out;
}

ConsolePasswords::ConsolePasswords(std::vector<Password> given, bool ask_terminal)
    : given_(std::move(given)), ask_terminal_(ask_terminal) {}

ConsolePasswords::~ConsolePasswords() = default;

ConsolePasswords::Answer ConsolePasswords::next_password(const std::string& path, int refused) {
    const auto index = static_cast<std::size_t>(refused);
    if (index < given_.size()) return {given_[index].copy(), false};
    if (answers_unasked(path, refused)) {
        quiet_.reset();
        return {};
    }
    const int prompts = refused - static_cast<int>(given_.size());
    if (!quiet_) quiet_ = std::make_unique<EchoOff>();
    if (prompts > 0) std::cout << "密码不正确。" << std::endl;
    std::cout << "请输入" << quoted_name(path) << "的打开密码：" << std::flush;
    auto password = read_hidden_line();
    // End of input counts as declining, like Cancel in the window.
    if (!password) {
        quiet_.reset();
        return {std::nullopt, true};
    }
    return {std::move(password), false};
}

void ConsolePasswords::opened(const std::string&, const Password&) { quiet_.reset(); }

bool ConsolePasswords::answers_unasked(const std::string&, int refused) const {
    return static_cast<std::size_t>(refused) < given_.size() || !ask_terminal_ ||
           refused - static_cast<int>(given_.size()) >= kPromptTries;
}

}  // namespace console

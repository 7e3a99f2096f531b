#include "console/password_prompt.h"

#include <cstdio>
#include <iostream>

#include "formats/file_io.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace console {

namespace {

// Turns the terminal's echo off for as long as it lives.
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
            active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
#endif
    }
    ~EchoOff() {
        if (!active_) return;
#ifdef _WIN32
        SetConsoleMode(handle_, saved_);
#else
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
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

}  // namespace

bool stdin_is_terminal() {
#ifdef _WIN32
    // _isatty() also says yes for the NUL device, where no one types.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

std::optional<formats::Password> read_hidden_line() {
    std::string line;
    line.reserve(256);  // a typed password never reallocates, so no copy is left behind
    bool got = false;
    {
        EchoOff quiet;
        got = static_cast<bool>(std::getline(std::cin, line)) || !line.empty();
    }
    std::cout << std::endl;  // the Enter the terminal did not echo
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::optional<formats::Password> out;
    if (got) out.emplace(line);
    formats::wipe_memory(line.data(), line.capacity());
    return out;
}

ConsolePasswords::Answer ConsolePasswords::next_password(const std::string& path, int refused) {
    const auto index = static_cast<std::size_t>(refused);
    if (index < given_.size()) return {given_[index].copy(), false};
    const int prompts = refused - static_cast<int>(given_.size());
    if (!ask_terminal_ || prompts >= kPromptTries) return {};
    if (prompts > 0) std::cout << "密码不正确。" << std::endl;
    std::cout << "请输入" << formats::quoted_name(path) << "的打开密码：" << std::flush;
    auto password = read_hidden_line();
    // End of input counts as declining, like Cancel in the window.
    if (!password) return {std::nullopt, true};
    return {std::move(password), false};
}

}  // namespace console

/*
 * Starts a program, writes the given input to its standard input, and collects its two output
 * streams and its exit status. There is one implementation for Windows and one for POSIX, and both
 * keep the same order: make three pipes, start the child on their far ends, close those ends here,
 * send the input and close it, read both outputs to their ends, then wait for the exit. Closing
 * matters, because a reader sees the end of a pipe only when no write end is left open.
 */
#include "run_program.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <thread>

namespace console_test {

namespace {

std::wstring wide(const std::string& utf8) {
    // The first call only measures and the second fills. The length is passed explicitly, so no
    // terminator is counted, and empty text gives an empty string.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// One argument as CommandLineToArgvW takes it apart again.
std::wstring quoted(const std::wstring& arg) {
    // An empty argument needs its quotes, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only before a quote: there each is doubled and one more escapes
        // the quote, so one backslash and a quote become three backslashes and the quote. Before
        // other characters they stay as they are.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // Doubled because the closing quote follows: a folder ending in a backslash would otherwise
    // escape it and swallow the next argument.
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// Has no destructor: run_program and drain close the ends.
struct Pipe {
    HANDLE read = nullptr, write = nullptr;
    explicit Pipe(bool child_reads) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (!::CreatePipe(&read, &write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
        // Only the child's end is inherited.
        ::SetHandleInformation(child_reads ? write : read, HANDLE_FLAG_INHERIT, 0);
    }
};

// Reads until the last write end is closed, then closes its own handle, so the caller must not
// close it again.
void drain(HANDLE from, std::string& into) {
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(from, buf, sizeof buf, &got, nullptr) && got > 0) into.append(buf, got);
    ::CloseHandle(from);
}

}  // namespace

Outcome run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
    Pipe in(true), out(false), err(false);
    std::wstring command = quoted(wide(program));
    for (const auto& a : args) command += L" " + quoted(wide(a));
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = in.read;
    start.hStdOutput = out.write;
    start.hStdError = err.write;
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                          nullptr, &start, &process);
    ::CloseHandle(in.read);
    ::CloseHandle(out.write);
    ::CloseHandle(err.write);
    if (!started) throw std::runtime_error("cannot start " + program);
    Outcome o;
    // Standard error is read on its own thread. Read one after the other, a child blocked on a
    // full error pipe would never finish its standard output, and both sides would wait forever.
    std::thread err_reader(drain, err.read, std::ref(o.err));
    DWORD written = 0;
    // The program may have ended before reading; its outcome tells why.
    if (!input.empty()) ::WriteFile(in.write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    ::CloseHandle(in.write);
    drain(out.read, o.out);
    // o.err is complete only after the join.
    err_reader.join();
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    o.status = static_cast<int>(code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return o;
}

}  // namespace console_test
#else
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace console_test {

namespace {

struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        if (pipe(fd) != 0) throw std::runtime_error("pipe failed");
    }
};

// Reads both pipes to their ends without letting either fill up.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) throw std::runtime_error("poll failed");
        for (int i = 0; i < 2; ++i) {
            // A closed entry has fd -1, which poll passes over. POLLHUP counts as readable because
            // a pipe closed with nothing left in it may report only that; ignoring it would make
            // the loop spin.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t got = read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

Outcome run_program(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
    Pipe in, out, err;
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in.fd[0], 0);
        dup2(out.fd[1], 1);
        dup2(err.fd[1], 2);
        // The child drops the original descriptors after copying them. Were it to keep in.fd[1],
        // it would hold its own standard input open and never see its end.
        for (int fd : {in.fd[0], in.fd[1], out.fd[0], out.fd[1], err.fd[0], err.fd[1]}) close(fd);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves the parent's exit handlers and buffered
        // output alone in the forked copy.
        _exit(127);
    }
    // While the parent held these write ends, drain would never see the outputs end.
    close(in.fd[0]);
    close(out.fd[1]);
    close(err.fd[1]);
    // The answers are short, well inside a pipe's buffer; a program that stops
    // reading early must not kill us with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && write(in.fd[1], input.data(), input.size()) < 0) {
        // The program may have ended before reading; its outcome tells why.
    }
    close(in.fd[1]);
    Outcome o;
    drain(out.fd[0], err.fd[0], o.out, o.err);
    int rc = 0;
    waitpid(pid, &rc, 0);
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return o;
}

}  // namespace console_test
#endif

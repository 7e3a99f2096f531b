#include "formats/save/temp_files.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "formats/path.h"

#ifdef _WIN32
#include <process.h>
#include <windows.h>

#include <cwchar>
#else
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#endif

namespace formats::save {

namespace {

constexpr std::string_view kTempTail = ".tmp";

#ifdef _WIN32
std::uint64_t own_pid() { return static_cast<std::uint64_t>(_getpid()); }

bool process_running(std::uint64_t pid) {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // No such process; any other refusal means one is there.
    if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}
#else
std::uint64_t own_pid() { return static_cast<std::uint64_t>(::getpid()); }

// A process that exists but belongs to someone else still counts.
bool process_running(std::uint64_t pid) {
    if (pid == 0 || pid > static_cast<std::uint64_t>(INT_MAX)) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}
#endif

// Digits up to `stop`, at least one; moves `s` past them and the stop.
bool take_number(std::string_view& s, char stop, std::uint64_t& value) {
    std::size_t i = 0;
    value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && i < 18; ++i) value = value * 10 + (s[i] - '0');
    if (i == 0 || i == s.size() || s[i] != stop) return false;
    s.remove_prefix(i + 1);
    return true;
}

// The process id in a name made by temp_name_for() for a target named `target_name`.
bool temp_pid(std::string_view name, std::string_view target_name, std::uint64_t& pid) {
    if (name.size() <= target_name.size() + 2 || name.substr(0, target_name.size()) != target_name) return false;
    name.remove_prefix(target_name.size());
    if (name.substr(0, 2) != ".~") return false;
    name.remove_prefix(2);
    std::uint64_t random = 0, attempt = 0;
    if (!take_number(name, '-', pid) || !take_number(name, '-', random)) return false;
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || name.substr(dot) != kTempTail) return false;
    std::string_view digits = name.substr(0, dot + 1);
    return take_number(digits, '.', attempt) && digits.empty();
}

}  // namespace

std::filesystem::path temp_name_for(const std::filesystem::path& target, unsigned attempt) {
    static std::mt19937 rng{std::random_device{}()};
    auto name = target.filename();
    name += ".~" + std::to_string(own_pid()) + "-" + std::to_string(rng() % 1000000) + "-" + std::to_string(attempt) +
            std::string(kTempTail);
    return target.parent_path() / name;
}

void remove_stale_temps(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    const std::string target_name = from_path(target.filename());
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (const std::string& name : folder_names(from_path(folder), ec)) {
        std::uint64_t pid = 0;
        if (!temp_pid(name, target_name, pid)) continue;
        if (pid == own_pid() || process_running(pid)) continue;
        const fs::path entry = folder / to_path(name);
        std::error_code entry_ec;
        if (!fs::is_regular_file(fs::symlink_status(entry, entry_ec))) continue;
        const auto written = fs::last_write_time(entry, entry_ec);
        if (entry_ec || now - written < std::chrono::minutes(1)) continue;
        fs::remove(entry, entry_ec);
    }
}

#ifdef _WIN32
namespace {

// What the handler reads, from the thread Windows starts for it. Set before
// the file is created and cleared once it is renamed or gone.
std::atomic<bool> guard_taken{false};
std::atomic<bool> armed{false};
wchar_t temp_path[32768];

// Ctrl-C, Ctrl-Break, a closed console window, logging off and shutting down
// all come here. The save holds the file open, shared for deletion, so the
// delete marks it and the system removes it as the process ends. Returning
// FALSE passes the event on, to end the program as it would have.
BOOL WINAPI remove_temp_and_stop(DWORD) {
    if (armed.load()) ::DeleteFileW(temp_path);
    return FALSE;
}

}  // namespace

TempFileGuard::TempFileGuard() {
    bool expected = false;
    owner_ = guard_taken.compare_exchange_strong(expected, true);
    if (owner_ && !::SetConsoleCtrlHandler(remove_temp_and_stop, TRUE)) {
        owner_ = false;
        guard_taken = false;
    }
}

TempFileGuard::~TempFileGuard() {
    if (!owner_) return;
    release();
    ::SetConsoleCtrlHandler(remove_temp_and_stop, FALSE);
    guard_taken = false;
}

void TempFileGuard::cover(const std::filesystem::path& temp) {
    if (!owner_) return;
    armed = false;
    const std::wstring& native = temp.native();
    if (native.size() >= std::size(temp_path)) return;  // longer than any path the system opens
    std::wmemcpy(temp_path, native.c_str(), native.size() + 1);
    armed = true;
}

void TempFileGuard::release() {
    if (owner_) armed = false;
}
#else
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler reads. Set before a file is created and cleared after it
// is gone; lock-free atomics are safe to read in a signal handler.
std::atomic<bool> guard_taken{false};
std::atomic<bool> armed{false};
char temp_path[PATH_MAX];
struct sigaction previous[std::size(kStopSignals)];
bool installed[std::size(kStopSignals)];

// unlink() and raise() are async-signal-safe. SA_RESETHAND put the default
// action back on entry; the signal raised again takes it once this returns.
extern "C" void remove_temp_and_stop(int signal_number) {
    if (armed.load()) ::unlink(temp_path);
    ::raise(signal_number);
}

}  // namespace

TempFileGuard::TempFileGuard() {
    bool expected = false;
    owner_ = guard_taken.compare_exchange_strong(expected, true);
    if (!owner_) return;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        installed[i] = false;
        struct sigaction current {};
        if (::sigaction(kStopSignals[i], nullptr, &current) != 0) continue;
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction ours {};
        ours.sa_handler = remove_temp_and_stop;
        sigemptyset(&ours.sa_mask);
        for (int s : kStopSignals) sigaddset(&ours.sa_mask, s);
        ours.sa_flags = SA_RESETHAND;
        installed[i] = ::sigaction(kStopSignals[i], &ours, &previous[i]) == 0;
    }
}

TempFileGuard::~TempFileGuard() {
    if (!owner_) return;
    release();
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        if (installed[i]) ::sigaction(kStopSignals[i], &previous[i], nullptr);
    guard_taken = false;
}

void TempFileGuard::cover(const std::filesystem::path& temp) {
    if (!owner_) return;
    armed = false;
    const std::string& native = temp.native();
    if (native.size() >= sizeof temp_path) return;  // longer than any path the system opens
    std::memcpy(temp_path, native.c_str(), native.size() + 1);
    armed = true;
}

void TempFileGuard::release() {
    if (owner_) armed = false;
}
#endif

}  // namespace formats::save

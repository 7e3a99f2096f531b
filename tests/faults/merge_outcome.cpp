/*
 * Runs a merge and turns the way it ends into an Outcome, either in this process or in a forked
 * child whose exit status and a pipe carry the result back. The callers that need a child share
 * run_in_child and differ in the stage and the time limit they hand it. Trouble in setting the
 * child up travels apart from the Outcome, as a skip reason, so a test can tell a merge that
 * failed from one that never ran; the deadline variant reports it as a failure instead.
 */
#include "faults/merge_outcome.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "formats/path.h"

namespace faults {

bool running_as_root() { return ::geteuid() == 0; }

// Only a std::exception becomes a failed Outcome; anything else thrown passes through to the
// caller.
Outcome run_merge(const std::function<void()>& merge) {
    try {
        merge();
        return {true, ""};
    } catch (const std::exception& e) {
        return {false, e.what()};
    }
}

namespace {

constexpr uid_t kNobody = 65534;
// Must differ from 0 and 1, the exit codes that report the merge's own success and failure.
constexpr int kCannotStage = 3;

void write_all(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::string read_all(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    return text;
}

// Runs `merge` in a child process and reads its outcome back through a pipe.
// The child first runs `stage`, which returns why it could not set itself up
// (then `skip_reason` says so and the merge is not run) or "" when it could;
// `seconds`, when not 0, ends a child that runs longer.
Outcome run_in_child(const std::function<std::string()>& stage, const std::function<void()>& merge,
                     unsigned seconds, std::string& skip_reason) {
    // Each early return below gives a failed Outcome with no message, so callers must look at
    // skip_reason first.
    skip_reason.clear();
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        skip_reason = "pipe() failed";
        return {};
    }
    // Text still buffered at the fork would be copied into the child and printed a second time by
    // its own flush.
    std::cout.flush();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        if (stage) {
            const std::string cannot = stage();
            if (!cannot.empty()) {
                write_all(pipe_fds[1], cannot);
                ::_exit(kCannotStage);
            }
        }
        // Set after the stage, so only the merge counts against the limit; SIGALRM, left at its
        // default, ends the child.
        if (seconds) ::alarm(seconds);
        const Outcome outcome = run_merge(merge);
        write_all(pipe_fds[1], outcome.message);
        std::cout.flush();
        ::_exit(outcome.succeeded ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    if (child < 0) {
        ::close(pipe_fds[0]);
        skip_reason = "fork() failed";
        return {};
    }
    // Read before waiting: a child whose message overfills the pipe blocks in write, and waitpid
    // would then never return. The read ends once no write end is open, hence the parent's close
    // above.
    const std::string message = read_all(pipe_fds[0]);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotStage) {
        skip_reason = message;
        return {};
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return {false, "the merge did not end within " + std::to_string(seconds) + " s"};
    if (!WIFEXITED(status)) return {false, "the merge process died with status " + std::to_string(status)};
    return {WEXITSTATUS(status) == 0, message};
}

}  // namespace

Outcome run_merge_unprivileged(const std::function<void()>& merge, std::string& skip_reason) {
    if (!running_as_root()) {
        skip_reason.clear();
        return run_merge(merge);
    }
    const auto drop_root = []() -> std::string {
        // The user goes last: after setuid the process no longer has the right to change its
        // groups.
        if (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) return "";
        return "running as root and cannot switch to the user nobody, so file modes cannot be tested";
    };
    return run_in_child(drop_root, merge, 0, skip_reason);
}

Outcome run_merge_with_deadline(const std::function<void()>& merge, unsigned seconds) {
    std::string skip_reason;
    Outcome outcome = run_in_child(nullptr, merge, seconds, skip_reason);
    if (!skip_reason.empty()) return {false, skip_reason};
    return outcome;
}

Outcome run_merge_staged(const std::function<std::string()>& stage, const std::function<void()>& merge,
                         std::string& skip_reason) {
    return run_in_child(stage, merge, 0, skip_reason);
}

void open_up(const std::string& folder, bool writable) {
    namespace fs = std::filesystem;
    const fs::path p = formats::to_path(folder);
    // Every folder above must be searchable for the other user too; those
    // that already are (such as /tmp) are left alone.
    for (fs::path up = p.parent_path(); !up.empty() && up != up.root_path(); up = up.parent_path())
        if ((fs::status(up).permissions() & fs::perms::others_exec) == fs::perms::none)
            fs::permissions(up, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    // Read-only means read-only for the folder's owner too.
    using fs::perms;
    const perms read_only = perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                            perms::others_read | perms::others_exec;
    // Replaces the whole mode: 0777 when writable, else 0555.
    fs::permissions(p, writable ? perms::all : read_only);
}

}  // namespace faults

#pragma once
// Runs a merge and reports how it ended, optionally as an ordinary user: the
// tests run as root here and in CI, and root ignores file modes, so the
// permission cases run the merge in a child process that has given up root.
#include <functional>
#include <ostream>
#include <string>

namespace faults {

struct Outcome {
    bool succeeded = false;
    std::string message;  // the failure's message; empty on success
    bool operator==(const Outcome&) const = default;
};

inline void PrintTo(const Outcome& o, std::ostream* os) {
    *os << (o.succeeded ? "success" : "failure") << " \"" << o.message << "\"";
}

Outcome run_merge(const std::function<void()>& merge);

// As run_merge, but without root's right to ignore file modes. `skip_reason`
// is set (and the merge not run) when that cannot be arranged.
Outcome run_merge_unprivileged(const std::function<void()>& merge, std::string& skip_reason);

// As run_merge, in a child process that is stopped after `seconds`, so that a
// merge that hangs fails the test instead of blocking it.
Outcome run_merge_with_deadline(const std::function<void()>& merge, unsigned seconds);

// As run_merge, in a child process that first runs `stage` to set itself up
// (a mount table of its own, say), which returns "" or why it cannot; then
// `skip_reason` is that reason and the merge is not run.
Outcome run_merge_staged(const std::function<std::string()>& stage, const std::function<void()>& merge,
                         std::string& skip_reason);

// Lets the unprivileged user reach `folder` (and write into it when asked).
void open_up(const std::string& folder, bool writable);

bool running_as_root();

}  // namespace faults

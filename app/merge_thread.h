#pragma once
// Runs a merge on a thread of its own while the window's thread goes on
// handling its events, so that the window paints, shows progress and never
// looks hung, however long one file takes.
#include <QObject>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "engine/merge_options.h"

class merge_thread {
public:
    // `show` is called on the window's thread with the latest progress.
    explicit merge_thread(std::function<void(std::size_t done, std::size_t total, const std::string& note)> show);
    merge_thread(const merge_thread&) = delete;
    merge_thread& operator=(const merge_thread&) = delete;

    // Options for the merge whose progress reaches `show`. Reports that come
    // faster than the window takes them are folded into the latest one.
    MergeOptions options();

    // Runs `merge` on a worker thread and handles this thread's events until
    // it has ended, then once more, so that input which reached the window
    // meanwhile meets the controls the caller has disabled, and is dropped,
    // instead of waiting to run after the merge. Rethrows the merge's failure.
    void run(const std::function<void()>& merge);

private:
    std::function<void(std::size_t, std::size_t, const std::string&)> show_;
    // Lives on the window's thread: what the worker posts runs there.
    QObject receiver_;
    struct Progress {
        std::size_t done = 0, total = 0;
        std::string note;
    };
    std::mutex latest_mutex_;
    Progress latest_;  // the last report, which a posted call shows
    std::atomic<bool> shown_pending_{false};
};

#include "app/merge_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <exception>
#include <thread>

merge_thread::merge_thread(std::function<void(std::size_t, std::size_t, const std::string&)> show)
    : show_(std::move(show)) {}

MergeOptions merge_thread::options() {
    MergeOptions options;
    options.progress = [this](std::size_t done, std::size_t total, const std::string& note) {
        {
            const std::lock_guard lock(latest_mutex_);
            latest_ = {done, total, note};
        }
        if (shown_pending_.exchange(true)) return;
        QMetaObject::invokeMethod(
            &receiver_,
            [this] {
                shown_pending_ = false;
                Progress now;
                {
                    const std::lock_guard lock(latest_mutex_);
                    now = latest_;
                }
                show_(now.done, now.total, now.note);
            },
            Qt::QueuedConnection);
    };
    return options;
}

void merge_thread::run(const std::function<void()>& merge) {
    std::exception_ptr failure;
    // Set by the worker's last posted call: everything it posted before has
    // been handled by then, since posted calls run in order.
    bool ended = false;
    std::thread worker([&] {
        try {
            merge();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&receiver_, [&ended] { ended = true; }, Qt::QueuedConnection);
    });
    // Not a QEventLoop: a request to quit the application would end that one
    // early, and the merge's own posts must all be handled before returning.
    while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker.join();
    QCoreApplication::processEvents();
    if (failure) std::rethrow_exception(failure);
}

#pragma once

// Runs work on the main thread and waits for it, from another thread.
// Unlike a blocking queued call, the wait can always be cancelled: the main
// thread stopping the reader while the reader waits for a handler must not
// deadlock, and a call that has not started yet is then dropped.

#include <QObject>

#include <functional>
#include <memory>

namespace kovira {

class SyncHandOver {
public:
    // Construct on the thread that is to run the work (the main thread).
    SyncHandOver();
    ~SyncHandOver();
    SyncHandOver(const SyncHandOver&) = delete;
    SyncHandOver& operator=(const SyncHandOver&) = delete;

    // Called from a worker thread. Returns true when the work ran to its end
    // (exceptions it threw are swallowed), false when cancelled first.
    bool Run(std::function<void()> work);
    // From any thread: wakes every waiting Run and drops work not yet started.
    void Cancel();

    struct State;

private:
    std::shared_ptr<State> state_;
    std::unique_ptr<QObject> target_;
};

} // namespace kovira

// The queue's lock is held only to take one action out, so an action may enqueue more; the phase
// stays installed while any ExecuteOnMainThread is still enabled.
#include "src/app_shell/execute_on_main_thread.h"

#include "engine/core/world.h"

namespace orvana {

void MainThreadQueue::Enqueue(std::function<void()> action) {
    // Calling an empty std::function would throw in Drain.
    if (!action)
        return;
    std::lock_guard guard(lock_);
    actions_.push_back(std::move(action));
}

void MainThreadQueue::Drain() {
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard guard(lock_);
            if (actions_.empty())
                return;
            action = std::move(actions_.front());
            actions_.pop_front();
        }
        // Runs with the lock released, so an action may call Enqueue without deadlock.
        action();
    }
}

bool MainThreadQueue::Empty() const {
    std::lock_guard guard(lock_);
    return actions_.empty();
}

void ExecuteOnMainThread::OnEnable() {
    GetWorld().SetMainThreadPhase([] { RunOnMainThread().Drain(); });
}

void ExecuteOnMainThread::OnDisable() {
    // Another active one keeps the phase.
    for (const ExecuteOnMainThread* other : GetWorld().FindObjectsOfType<ExecuteOnMainThread>()) {
        if (other != this)
            return;
    }
    GetWorld().SetMainThreadPhase({});
}

MainThreadQueue& ExecuteOnMainThread::RunOnMainThread() {
    static MainThreadQueue queue;
    return queue;
}

}  // namespace orvana

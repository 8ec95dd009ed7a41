// Hands actions from other threads to the main thread: one process-wide first-in first-out
// queue, drained in the main-thread phase of every frame while an ExecuteOnMainThread component
// is active in the world.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "engine/core/component.h"

namespace orvana {

class MainThreadQueue {
public:
    void Enqueue(std::function<void()> action);
    // Runs every queued action, including those enqueued while it runs; each outside the lock.
    void Drain();
    bool Empty() const;

private:
    mutable std::mutex lock_;
    std::deque<std::function<void()>> actions_;
};

class ExecuteOnMainThread : public engine::Component {
public:
    // The process-wide queue; created on first use.
    static MainThreadQueue& RunOnMainThread();
    // While one is active, the world's main-thread phase drains the queue.
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace orvana

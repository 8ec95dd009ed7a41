// Resuming walks the tasks present when the phase began, so a task started meanwhile waits for
// the next phase; finished tasks are removed only outside a resume.
#include "engine/core/task_scheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"

namespace engine {

// Runs coroutines up to their next wait and resumes each from the handle it last suspended on. An
// awaitable hands its wait and handle to SuspendCurrentTask, which stores them in the entry that
// Run has made current on this thread; the two resume phases later test that wait and call Run
// again. Finish frees the coroutine of a task that ended or was stopped, while its entry stays
// listed until Compact. Entries are held by pointer, so a reference to one survives the list
// growing when a task starts another.
struct TaskScheduler::Entry {
    TaskId id = 0;
    const void* owner = nullptr;
    Task root;
    std::coroutine_handle<> leaf;
    TaskWait wait;
    bool running = false;
    bool stop_requested = false;
    bool finished = false;
};

namespace {

// The task being resumed right now (innermost when tasks start tasks).
struct Running {
    TaskWait* wait = nullptr;
    std::coroutine_handle<>* leaf = nullptr;
    const Clock* clock = nullptr;
};
thread_local Running current;

// Time comparisons tolerate the rounding of a fixed step summed over many frames.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

namespace detail {

void SuspendCurrentTask(std::coroutine_handle<> leaf, TaskWait wait) {
    // Set only while Run is resuming a task; without it no entry could keep the wait and nothing
    // would resume the coroutine.
    if (!current.wait) {
        std::fputs("engine: a task waited outside the task scheduler\n", stderr);
        std::abort();
    }
    *current.leaf = leaf;
    *current.wait = std::move(wait);
}

std::int64_t CurrentFrame() {
    return current.clock ? current.clock->FrameCount() : 0;
}
double CurrentScaledTime() {
    return current.clock ? current.clock->Time() : 0;
}
double CurrentRealTime() {
    return current.clock ? current.clock->RealtimeSinceStartup() : 0;
}

}  // namespace detail

TaskScheduler::TaskScheduler(const Clock& clock) : clock_(&clock) {}

TaskScheduler::~TaskScheduler() {
    StopAll();
}

TaskId TaskScheduler::Start(Task task, const void* owner) {
    if (!task.Valid() || task.Done())
        return 0;
    auto entry = std::make_unique<Entry>();
    entry->id = ++last_id_;
    entry->owner = owner;
    entry->leaf = task.handle_;
    entry->root = std::move(task);
    Entry& ref = *entry;
    entries_.push_back(std::move(entry));
    // The task runs to its first wait before Start returns, so one that never waits is already
    // finished and yields 0.
    Run(ref);
    return ref.finished ? 0 : ref.id;
}

TaskScheduler::Entry* TaskScheduler::Find(TaskId id) const {
    for (const auto& entry : entries_) {
        if (entry->id == id && !entry->finished)
            return entry.get();
    }
    return nullptr;
}

void TaskScheduler::Run(Entry& entry) {
    // A task may start another from its own body, so the outer task's record is put back once the
    // inner one suspends.
    Running saved = current;
    current = Running{&entry.wait, &entry.leaf, clock_};
    // Cleared so that a kind still None after the resume shows that the task suspended on
    // something other than SuspendCurrentTask.
    entry.wait = TaskWait{};
    entry.running = true;
    ++depth_;
    entry.leaf.resume();
    --depth_;
    entry.running = false;
    current = saved;

    auto& root = entry.root;
    if (root.Done()) {
        if (auto error = root.handle_.promise().exception) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error(std::string("Task ended by an exception: ") + e.what());
            } catch (...) {
                Log::Error("Task ended by an unknown exception");
            }
        }
        Finish(entry);
    } else if (entry.stop_requested) {
        Finish(entry);
    } else if (entry.wait.kind == TaskWait::Kind::None) {
        Log::Error("Task suspended on a wait the scheduler does not know; it is stopped");
        Finish(entry);
    }
}

void TaskScheduler::Finish(Entry& entry) {
    // Set before the frame is destroyed: destructors of the coroutine's locals may call back into
    // Stop, and Find must no longer return this entry.
    entry.finished = true;
    entry.wait = TaskWait{};
    // Destroying the root frame destroys awaited child tasks with it.
    Task dead = std::move(entry.root);
}

void TaskScheduler::Stop(TaskId id) {
    Entry* entry = Find(id);
    if (!entry)
        return;
    // A coroutine must not be destroyed while it executes, so a task stopping itself goes on to
    // its next suspension, where Run finishes it.
    if (entry->running) {
        entry->stop_requested = true;
        return;
    }
    Finish(*entry);
}

void TaskScheduler::StopAllOwnedBy(const void* owner) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = *entries_[i];
        if (entry.owner == owner && !entry.finished)
            Stop(entry.id);
    }
}

void TaskScheduler::StopAll() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = *entries_[i];
        if (!entry.finished)
            Stop(entry.id);
    }
    if (depth_ == 0)
        Compact();
}

bool TaskScheduler::IsRunning(TaskId id) const {
    return Find(id) != nullptr;
}

std::size_t TaskScheduler::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const auto& e) { return !e->finished; }));
}

bool TaskScheduler::ConditionHolds(Entry& entry) {
    if (!entry.wait.condition)
        return true;
    try {
        return entry.wait.condition();
    } catch (const std::exception& e) {
        Log::Error(std::string("Task ended by an exception in its wait condition: ") + e.what());
    } catch (...) {
        Log::Error("Task ended by an unknown exception in its wait condition");
    }
    Finish(entry);
    return false;
}

void TaskScheduler::ResumeReady() {
    // Fixed up front, so tasks started during the loop, which have already run to their first
    // wait, are left for a later phase.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = *entries_[i];
        if (entry.finished || entry.running)
            continue;
        bool ready = false;
        switch (entry.wait.kind) {
            case TaskWait::Kind::Frame:
                // A wait begun in frame 10 stores 10 and is ready from frame 11, however often
                // this runs in frame 10.
                ready = clock_->FrameCount() > entry.wait.after_frame;
                break;
            case TaskWait::Kind::ScaledSeconds:
                // Ten steps of 0.1 add up to slightly less than 1.0; the tolerance keeps a
                // one-second wait from taking an eleventh.
                ready = clock_->Time() + kTimeEpsilon >= entry.wait.until;
                break;
            case TaskWait::Kind::RealSeconds:
                ready = clock_->RealtimeSinceStartup() + kTimeEpsilon >= entry.wait.until;
                break;
            case TaskWait::Kind::Condition:
                ready = ConditionHolds(entry);
                break;
            case TaskWait::Kind::EndOfFrame:
            case TaskWait::Kind::None:
                break;
        }
        // The condition may have stopped this very task.
        if (ready && !entry.finished)
            Run(entry);
    }
    // Inside a resumed task, the outer loop still indexes the list and Run still holds its entry,
    // so nothing may be erased.
    if (depth_ == 0)
        Compact();
}

void TaskScheduler::ResumeEndOfFrame() {
    // Each entry is visited once, so a task that waits for the end of the frame again resumes at
    // the next call.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = *entries_[i];
        if (entry.finished || entry.running)
            continue;
        if (entry.wait.kind == TaskWait::Kind::EndOfFrame)
            Run(entry);
    }
    if (depth_ == 0)
        Compact();
}

void TaskScheduler::Compact() {
    std::erase_if(entries_, [](const auto& e) { return e->finished && !e->running; });
}

}  // namespace engine

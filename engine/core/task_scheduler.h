// Owns and pumps running tasks. Started tasks run at once until their first wait; the frame loop
// then resumes each one whose wait is over, once per phase, in start order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/task.h"
#include "engine/core/time.h"

namespace engine {

using TaskId = std::uint64_t;

class TaskScheduler {
public:
    explicit TaskScheduler(const Clock& clock);
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    // Starts the task for `owner` and runs it until its first wait. Returns 0 for an empty task.
    TaskId Start(Task task, const void* owner);
    // Ends the task and runs its destructors; a task stopping itself ends at its next wait.
    void Stop(TaskId id);
    void StopAllOwnedBy(const void* owner);
    void StopAll();
    bool IsRunning(TaskId id) const;
    std::size_t RunningCount() const;

    // Resumes tasks waiting for a frame, seconds or a condition.
    void ResumeReady();
    // Resumes tasks waiting for the end of the frame.
    void ResumeEndOfFrame();

    const Clock& GetClock() const { return *clock_; }

private:
    struct Entry;
    Entry* Find(TaskId id) const;
    void Run(Entry& entry);
    // Evaluates a condition wait; a condition that throws ends its task (logged).
    bool ConditionHolds(Entry& entry);
    void Finish(Entry& entry);
    void Compact();

    const Clock* clock_;
    std::vector<std::unique_ptr<Entry>> entries_;
    TaskId last_id_ = 0;
    int depth_ = 0;
};

}  // namespace engine

// Resumable tasks on C++20 coroutines. A task is lazy: it runs when started on a component
// (Component::StartTask) or when another task awaits it. The frame loop owns running tasks and
// resumes them when their wait is over: one frame, scaled or real seconds, the end of the frame,
// a condition, or a nested task (which runs to its end; stopping the parent stops the child).
//
// Index of this file:
//  1. Task: the coroutine type, and awaiting one task from another
//  2. TaskWait: what a suspended task waits for, as the scheduler reads it
//  3. waits: the next frame, scaled or real seconds, the end of the frame, a condition
//  4. waits on operations: an HTTP request or anything else with IsDone()
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class TaskScheduler;

// --- 1. Task
class [[nodiscard]] Task {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(
                std::coroutine_handle<promise_type> self) noexcept {
                auto next = self.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Destroy(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }

    // Awaiting a task runs it as a child until its end; its exception reaches the awaiter.
    auto operator co_await() & noexcept { return Awaiter{handle_}; }
    auto operator co_await() && noexcept { return Awaiter{handle_}; }

private:
    friend class TaskScheduler;
    explicit Task(Handle handle) : handle_(handle) {}
    void Destroy() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle Release() { return std::exchange(handle_, {}); }

    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().exception)
                std::rethrow_exception(child.promise().exception);
        }
    };

    Handle handle_;
};

// --- 2. TaskWait
// What a suspended task waits for. Filled by the awaitables below.
struct TaskWait {
    enum class Kind { None, Frame, ScaledSeconds, RealSeconds, EndOfFrame, Condition };
    Kind kind = Kind::None;
    std::int64_t after_frame = 0;  // Frame: resume in a frame later than this one
    double until = 0;              // ScaledSeconds / RealSeconds: resume when time >= until
    std::function<bool()> condition;
};

namespace detail {
// Records the wait of the task that is running now; called by awaitables.
void SuspendCurrentTask(std::coroutine_handle<> leaf, TaskWait wait);
std::int64_t CurrentFrame();
double CurrentScaledTime();
double CurrentRealTime();
}  // namespace detail

// --- 3. waits
// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        TaskWait wait;
        wait.kind = TaskWait::Kind::Frame;
        wait.after_frame = detail::CurrentFrame();
        detail::SuspendCurrentTask(h, std::move(wait));
    }
    void await_resume() const noexcept {}
};

// Waits a number of seconds of scaled game time.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        TaskWait wait;
        wait.kind = TaskWait::Kind::ScaledSeconds;
        wait.until = detail::CurrentScaledTime() + seconds;
        detail::SuspendCurrentTask(h, std::move(wait));
    }
    void await_resume() const noexcept {}
};

// Waits a number of unscaled (real) seconds of the run's clock.
struct WaitRealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        TaskWait wait;
        wait.kind = TaskWait::Kind::RealSeconds;
        wait.until = detail::CurrentRealTime() + seconds;
        detail::SuspendCurrentTask(h, std::move(wait));
    }
    void await_resume() const noexcept {}
};

// Waits until the end of the current frame (after LateUpdate).
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        TaskWait wait;
        wait.kind = TaskWait::Kind::EndOfFrame;
        detail::SuspendCurrentTask(h, std::move(wait));
    }
    void await_resume() const noexcept {}
};

// Waits until the condition holds; checked at once, then once per frame.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<> h) {
        TaskWait wait;
        wait.kind = TaskWait::Kind::Condition;
        wait.condition = std::move(condition);
        detail::SuspendCurrentTask(h, std::move(wait));
    }
    void await_resume() const noexcept {}
};

// Waits while the condition holds.
inline WaitUntil WaitWhile(std::function<bool()> condition) {
    return WaitUntil{[c = std::move(condition)] { return !c(); }};
}

// --- 4. waits on operations
// Waits until an asynchronous operation (anything with IsDone(), such as an HTTP request) ends.
template <typename Operation>
WaitUntil WaitFor(std::shared_ptr<Operation> operation) {
    return WaitUntil{[op = std::move(operation)] { return !op || op->IsDone(); }};
}

}  // namespace engine

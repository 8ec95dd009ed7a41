// Resumable tasks: every wait, nesting, stopping and failures.
#include "engine/core/task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

// Coroutine lambdas are named locals: a coroutine keeps referring to its closure object, which
// must outlive the task.

namespace {

using engine::Component;
using engine::Task;
using engine::World;

// Adds nothing to Component; the tests need one because tasks are started and stopped through a
// component.
class Host : public Component {};

// Gives each test its own world with one active host. The steps vector is declared after the world
// and so is destroyed before it: a task whose destructors write to steps has to end within the
// test.
struct TaskTest : ::testing::Test {
    World world;
    Host* host = world.CreateGameObject("Host")->AddComponent<Host>();
    std::vector<std::string> steps;

    // One Step is 1/60 s of clock time, so the tests state waits as exact frame counts.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step();
    }
};

TEST_F(TaskTest, TaskDoesNotStartUntilStartedOrAwaited) {
    bool ran = false;
    auto body = [&]() -> Task {
        ran = true;
        co_return;
    };
    // Calling the lambda only creates the suspended coroutine; its body has not been entered yet.
    Task task = body();
    EXPECT_FALSE(ran);
    host->StartTask(std::move(task));
    EXPECT_TRUE(ran) << "a started task runs at once until its first wait";
}

TEST_F(TaskTest, FrameAndSecondWaits) {
    auto body = [&]() -> Task {
        steps.push_back("begin");
        co_await engine::NextFrame{};
        steps.push_back("frame");
        co_await engine::WaitSeconds{0.5};
        steps.push_back("seconds");
        co_await engine::WaitRealSeconds{0.25};
        steps.push_back("real");
    };
    host->StartTask(body());
    EXPECT_EQ(steps.size(), 1u);
    Frames(1);
    EXPECT_EQ(steps.back(), "frame");
    // The half-second wait begins inside frame 1 and is due 30 frames later, in frame 31. These 29
    // frames end one short of it.
    Frames(29);
    EXPECT_EQ(steps.back(), "frame") << "0.5 s at 60 steps per second is 30 frames";
    Frames(1);
    EXPECT_EQ(steps.back(), "seconds");
    // 0.25 s is 15 frames, so 14 are not enough. Real seconds are counted in steps too, not by the
    // wall clock.
    Frames(14);
    EXPECT_EQ(steps.back(), "seconds");
    Frames(1);
    EXPECT_EQ(steps.back(), "real");
}

TEST_F(TaskTest, ScaledSecondsFollowTimeScaleAndRealSecondsDoNot) {
    world.GetClock().SetTimeScale(0.5);
    bool scaled = false, real = false;
    auto wait_scaled = [&]() -> Task {
        co_await engine::WaitSeconds{1};
        scaled = true;
    };
    host->StartTask(wait_scaled());
    auto wait_real = [&]() -> Task {
        co_await engine::WaitRealSeconds{1};
        real = true;
    };
    host->StartTask(wait_real());
    // At time scale 0.5 a frame adds 1/120 s of scaled time: 60 frames make 1 real second but only
    // 0.5 scaled, and the scaled wait needs 120.
    Frames(60);
    EXPECT_TRUE(real);
    EXPECT_FALSE(scaled);
    Frames(60);
    EXPECT_TRUE(scaled);
}

TEST_F(TaskTest, ConditionAndEndOfFrame) {
    bool flag = false;
    int late_updates = 0;
    struct Late : Component {
        int* count;
        explicit Late(int* c) : count(c) {}
        void LateUpdate() override { ++*count; }
    };
    world.CreateGameObject("L")->AddComponent<Late>(&late_updates);
    int seen_at_end = -1;
    auto body = [&]() -> Task {
        // The condition is checked again on later frames, so it must read flag by reference to see
        // the change.
        co_await engine::WaitUntil{[&] { return flag; }};
        steps.push_back("condition");
        co_await engine::EndOfFrame{};
        seen_at_end = late_updates;
    };
    host->StartTask(body());
    Frames(3);
    EXPECT_TRUE(steps.empty());
    flag = true;
    Frames(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"condition"}));
    // Both waits finish in the same frame: the condition is met first, then the task resumes once
    // LateUpdate has raised the count for that frame.
    EXPECT_EQ(seen_at_end, late_updates) << "end-of-frame waits run after LateUpdate";
}

TEST_F(TaskTest, NestedTaskRunsToItsEndBeforeTheParentGoesOn) {
    auto child = [&]() -> Task {
        steps.push_back("child begin");
        co_await engine::NextFrame{};
        steps.push_back("child end");
    };
    auto parent = [&]() -> Task {
        // Awaiting a child starts it at once, and its end resumes the parent in the same frame,
        // with no extra frame between them.
        co_await child();
        steps.push_back("parent");
    };
    host->StartTask(parent());
    EXPECT_EQ(steps, (std::vector<std::string>{"child begin"}));
    Frames(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"child begin", "child end", "parent"}));
}

// Records when a coroutine's locals are destroyed. The vector it points to must outlive the
// coroutine.
struct Guard {
    std::vector<std::string>* steps;
    std::string name;
    ~Guard() { steps->push_back(name + " destroyed"); }
};

TEST_F(TaskTest, StoppingTheParentStopsTheChildAndRunsDestructors) {
    auto child = [&]() -> Task {
        Guard g{&steps, "child"};
        for (;;)
            co_await engine::NextFrame{};
    };
    auto parent = [&]() -> Task {
        Guard g{&steps, "parent"};
        co_await child();
    };
    engine::TaskId id = host->StartTask(parent());
    Frames(2);
    // The child loops forever, so only this stop can destroy the guards. It does so before
    // returning, the innermost coroutine first.
    host->StopTask(id);
    EXPECT_EQ(steps, (std::vector<std::string>{"child destroyed", "parent destroyed"}));
    EXPECT_FALSE(host->IsTaskRunning(id));
}

TEST_F(TaskTest, DeactivationAndDestructionEndTasks) {
    int ticks = 0;
    auto loop = [&]() -> Task {
        Guard g{&steps, "loop"};
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    };
    host->StartTask(loop());
    Frames(2);
    host->GetGameObject().SetActive(false);
    // No frame has run since SetActive, so deactivation itself destroyed the task.
    EXPECT_EQ(steps, (std::vector<std::string>{"loop destroyed"}));
    int frozen = ticks;
    Frames(2);
    EXPECT_EQ(ticks, frozen);
    // Id 0 means nothing was started. The body is never entered, so no guard is created and steps
    // gains no entry.
    EXPECT_EQ(host->StartTask(loop()), 0u) << "an inactive component starts no task";

    host->GetGameObject().SetActive(true);
    // Reactivation does not bring the old task back; a new one has to be started.
    host->StartTask(loop());
    world.Destroy(&host->GetGameObject());
    Frames(1);
    EXPECT_EQ(world.Tasks().RunningCount(), 0u);
}

TEST_F(TaskTest, ExceptionEndsOnlyItsTask) {
    std::vector<std::string> errors;
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error)
            errors.emplace_back(text);
    });
    int survivor = 0;
    auto failing = [&]() -> Task {
        co_await engine::NextFrame{};
        throw std::runtime_error("boom");
    };
    host->StartTask(failing());
    auto looping = [&]() -> Task {
        for (;;) {
            ++survivor;
            co_await engine::NextFrame{};
        }
    };
    host->StartTask(looping());
    Frames(3);
    // The sink is global and writes to a local vector, so it is removed before the ASSERT, which
    // can leave the test early.
    engine::Log::SetSink({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    // One count when the task started and one for each of the three frames.
    EXPECT_EQ(survivor, 4);
    EXPECT_EQ(world.Tasks().RunningCount(), 1u);
}

TEST_F(TaskTest, ChildExceptionReachesTheAwaitingParent) {
    auto child = []() -> Task {
        co_await engine::NextFrame{};
        throw std::runtime_error("child failed");
    };
    auto parent = [&]() -> Task {
        try {
            // The exception is rethrown here, at the await, a frame after the child started, so an
            // ordinary try block can handle it.
            co_await child();
        } catch (const std::runtime_error& e) {
            steps.push_back(e.what());
        }
    };
    host->StartTask(parent());
    Frames(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"child failed"}));
}

TEST_F(TaskTest, TaskMayStopItselfAndStartOthers) {
    engine::TaskId self = 0;
    auto body = [&]() -> Task {
        // This wait also lets StartTask return and fill in self, which is still 0 during the first
        // run of the body.
        co_await engine::NextFrame{};
        // Stopping the running task does not cut it off here: the body goes on to its next wait
        // and is not resumed after that.
        host->StopTask(self);
        // This closure is a temporary that dies with the statement. That works because the body
        // has no wait and finishes inside StartTask.
        host->StartTask([&]() -> Task {
            steps.push_back("started from a task");
            co_return;
        }());
        co_await engine::NextFrame{};
        steps.push_back("must not run");
    };
    self = host->StartTask(body());
    Frames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"started from a task"}));
}

}  // namespace

namespace {

TEST_F(TaskTest, ThrowingWaitConditionEndsOnlyItsTask) {
    std::vector<std::string> errors;
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Error)
            errors.emplace_back(text);
    });
    int checks = 0;
    auto waiting = [&]() -> Task {
        co_await engine::WaitUntil{[&]() -> bool {
            // The first check returns false, so the task is already waiting when the second one
            // throws. The error is then logged as if the body had thrown, and the body does not
            // resume.
            if (++checks > 1)
                throw std::runtime_error("condition broke");
            return false;
        }};
        steps.push_back("must not run");
    };
    host->StartTask(waiting());
    Frames(3);
    engine::Log::SetSink({});
    EXPECT_TRUE(steps.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("condition broke"), std::string::npos);
    EXPECT_EQ(world.Tasks().RunningCount(), 0u);
}

}  // namespace

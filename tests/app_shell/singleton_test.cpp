// Single-instance components and the main-thread queue.
#include "src/app_shell/singleton_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "src/app_shell/execute_on_main_thread.h"

namespace orvana {
namespace {

// Exercises three ways to reach shared components: a SingletonPattern base that the class derives
// from, the Singleton wrapper around a plain component, and the static queue of
// ExecuteOnMainThread. The single instance is tied to the running world, so each test makes a
// world before asking for one. Creation, screen changes, destruction and teardown are each
// followed by another Instance() call, whose result shows whether the old object, a new one or
// none is given. The queue tests then add actions and step the world to see when and where they
// run.
class Registry : public SingletonPattern<Registry> {
public:
    int value = 0;
};

// A type of its own, because Instance() is kept per type: Registry has no template in these tests,
// while this one is given one.
class Templated : public SingletonPattern<Templated> {
public:
    int value = 0;
};

// Has no singleton base; the Singleton wrapper makes it single from outside.
class Lazy : public engine::Component {};

class SingletonTest : public ::testing::Test {
protected:
    engine::World world;
};

TEST_F(SingletonTest, SecondScreenCopyRemovesItselfAndTheFirstStays) {
    world.RegisterScreen("First", [](engine::World& w) {
        w.CreateGameObject("FirstRegistry")->AddComponent<Registry>()->value = 1;
    });
    world.RegisterScreen("Second", [](engine::World& w) {
        w.CreateGameObject("SecondRegistry")->AddComponent<Registry>()->value = 2;
    });
    world.LoadScene("First");
    world.Step();
    world.LoadScene("Second");
    world.Step();
    // One more frame, so that the second copy's removal of itself is complete before the objects
    // are counted.
    world.Step();
    ASSERT_NE(Registry::Instance(), nullptr);
    // The value tells the two copies apart: 1 is the first screen's object, 2 would be the
    // second's.
    EXPECT_EQ(Registry::Instance()->value, 1);
    EXPECT_EQ(world.FindObjectsOfType<Registry>().size(), 1u);
    EXPECT_EQ(world.Find("SecondRegistry"), nullptr);
}

TEST_F(SingletonTest, InstanceIsBuiltFromTheTemplateOrFromNothing) {
    // No template is registered for Registry, so a bare object named after the type is made, and
    // it is marked to survive screen changes.
    Registry* built = Registry::Instance();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetGameObject().Name(), "Registry");
    EXPECT_TRUE(built->GetGameObject().SurvivesScreenChanges());
    EXPECT_EQ(Registry::Instance(), built);

    // The template name is "Singleton/" followed by the type name. It has to be registered before
    // the first Instance() call, which would otherwise build a bare object with value 0 instead of
    // 7.
    world.RegisterTemplate("Singleton/Templated", [](engine::World& w) {
        auto* object = w.CreateGameObject("Templated");
        object->AddComponent<Templated>()->value = 7;
        return object;
    });
    ASSERT_NE(Templated::Instance(), nullptr);
    EXPECT_EQ(Templated::Instance()->value, 7);
    EXPECT_EQ(Templated::Instance()->GetGameObject().Name(), "Templated");
}

TEST_F(SingletonTest, DestroyedInstanceReadsAsNoneWithAWarningButForceDestroyDoesNot) {
    std::vector<std::string> warnings;
    // The sink holds a reference to the local warnings, so it is reset before the test returns.
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Warning)
            warnings.emplace_back(text);
    });
    Registry::Instance()->ForceDestroy();
    world.Step();
    EXPECT_NE(Registry::Instance(), nullptr) << "a forced destroy allows a new instance";
    // An ordinary destroy, unlike ForceDestroy above, leaves the type marked as destroyed, and
    // Instance() then refuses to build another.
    world.Destroy(&Registry::Instance()->GetGameObject());
    world.Step();
    // This call logs the one expected warning; neither the forced destroy nor the rebuild after it
    // adds any.
    EXPECT_EQ(Registry::Instance(), nullptr);
    engine::Log::SetSink({});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "[SingletonPattern] orvana::(anonymous namespace)::Registry instance is "
              "already destroyed.");
}

// A component torn down after the single instance asks for it: it gets none and the warning,
// never a new object built while the world is going away.
TEST_F(SingletonTest, InstanceDuringTeardownGivesNoneInsteadOfANewObject) {
    struct LateAsker : engine::Component {
        // The results go out through pointers to the test's locals, since the component no longer
        // exists when they are checked.
        bool* asked = nullptr;
        Registry** got = nullptr;
        void OnDestroy() override {
            *asked = true;
            *got = Registry::Instance();
        }
    };
    std::vector<std::string> warnings;
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Warning)
            warnings.emplace_back(text);
    });
    bool asked = false;
    Registry* got = nullptr;
    {
        // A second world beside the fixture's. The single instance is built in this one and is
        // torn down with it at the end of the block.
        engine::World run;
        ASSERT_NE(Registry::Instance(), nullptr);  // created first, so torn down first
        auto* asker = run.CreateGameObject("Asker")->AddComponent<LateAsker>();
        asker->asked = &asked;
        asker->got = &got;
        run.Step();
    }
    EXPECT_TRUE(asked);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "[SingletonPattern] orvana::(anonymous namespace)::Registry instance "
                            "is already destroyed."}));

    EXPECT_EQ(Registry::Instance(), nullptr);  // no world runs now
    {
        engine::World next;
        EXPECT_NE(Registry::Instance(), nullptr) << "a new run starts with no destroyed flag";
    }
    // The count is still 1: asking while no world runs gives null without a warning, and the new
    // world builds its instance without one.
    EXPECT_EQ(warnings.size(), 1u);
    engine::Log::SetSink({});
}

TEST_F(SingletonTest, LazySingletonLivesOnItsOwnSurvivingObject) {
    Lazy* lazy = Singleton<Lazy>::Instance();
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(lazy->GetGameObject().Name(), "Lazy (Singleton)");
    EXPECT_EQ(Singleton<Lazy>::Instance(), lazy);
    // The pointer is compared again after a screen change, because an instance rebuilt by the
    // switch would also be non-null.
    world.LoadScene("Elsewhere");
    world.Step();
    EXPECT_EQ(Singleton<Lazy>::Instance(), lazy);
}

TEST(MainThreadQueue, ActionsFromOtherThreadsRunInOrderOnTheMainThreadInOneFrame) {
    engine::World world;
    world.CreateGameObject("Queue")->AddComponent<ExecuteOnMainThread>();
    std::vector<int> order;
    std::thread::id main_id = std::this_thread::get_id();
    bool all_on_main = true;
    std::thread producer([&] {
        for (int i = 0; i < 3; ++i) {
            // The loop variable i is captured by value, because the actions run after the loop has
            // ended.
            ExecuteOnMainThread::RunOnMainThread().Enqueue([&, i] {
                all_on_main = all_on_main && std::this_thread::get_id() == main_id;
                order.push_back(i);
                if (i == 2) {
                    // Enqueued from inside a running action. This would deadlock if the queue held
                    // a plain mutex while it runs its actions.
                    ExecuteOnMainThread::RunOnMainThread().Enqueue([&] { order.push_back(3); });
                }
            });
        }
    });
    // Joining first guarantees that all three actions are queued before the frame, and that the
    // producer no longer touches anything the actions use.
    producer.join();
    world.Step();
    world.Step();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(all_on_main);
}

TEST(MainThreadQueue, ActionsRunBeforeUpdatesOnlyWhileAQueueComponentIsActive) {
    struct Reader : engine::Component {
        std::vector<std::string>* seen = nullptr;
        void Update() override { seen->push_back("update"); }
    };
    engine::World world;
    std::vector<std::string> seen;
    // Created before the queue component: the actions still run first, in their own phase.
    world.CreateGameObject("Reader")->AddComponent<Reader>()->seen = &seen;
    engine::GameObject* queue = world.CreateGameObject("Queue");
    queue->AddComponent<ExecuteOnMainThread>();
    world.Step();
    // Drops the entries of the first frame, so the next comparison covers exactly one frame.
    seen.clear();
    ExecuteOnMainThread::RunOnMainThread().Enqueue([&] { seen.push_back("action"); });
    world.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"action", "update"}));

    queue->SetActive(false);
    seen.clear();
    // With the queue component inactive this action is kept, not dropped. It runs in the first
    // frame after the component is active again.
    ExecuteOnMainThread::RunOnMainThread().Enqueue([&] { seen.push_back("action"); });
    world.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"update"})) << "no active queue component";
    queue->SetActive(true);
    world.Step();
    // The list was not cleared in between: the first "update" is from the inactive frame, then
    // come the kept action and that frame's own update.
    EXPECT_EQ(seen, (std::vector<std::string>{"update", "action", "update"}));
}

}  // namespace
}  // namespace orvana

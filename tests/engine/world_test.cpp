// Object lifecycle, activation propagation, deferred destruction, screens and templates.
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/run_event.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::World;

// Drives a World through small object trees and checks which component hooks run, in what order
// and in which frame. Recorder components append their label and the hook's name to the list that
// journal points at; the WorldTest fixture points it at its own list, and Take hands over the
// lines and empties the list, so an expectation covers what happened since the last Take.
// Activation and adding a component act at once, while destruction and screen switches wait for
// the end of world.Step(). The tests near the end use worlds of their own to watch what a world's
// destructor does.
std::vector<std::string>* journal = nullptr;

class Recorder : public Component {
public:
    explicit Recorder(std::string label) : label_(std::move(label)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    void Note(const std::string& what) {
        // The fixture sets journal to null in TearDown, before its members go. The world's
        // destructor still destroys the objects left in it, and the hooks that run then find null
        // here and write nothing.
        if (journal)
            journal->push_back(label_ + "." + what);
    }
    std::string label_;
};

// Overrides no hook, so it can be looked up and counted without adding lines to the journal.
class Quiet : public Component {};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &lines; }
    void TearDown() override { journal = nullptr; }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    // Declared before the world, so it outlives it: members are destroyed in reverse order.
    std::vector<std::string> lines;
    World world;
};

TEST_F(WorldTest, LifecycleRunsInFrameOrder) {
    GameObject* a = world.CreateGameObject("A");
    a->AddComponent<Recorder>("a");
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
    engine::Handle<GameObject> handle = a;
    // An object whose destruction was asked for still gets its Update and LateUpdate in that
    // frame; OnDisable and OnDestroy follow after them. After the step the plain pointer a
    // dangles, and the handle is what can still be tested.
    world.Destroy(a);
    EXPECT_TRUE(handle) << "destroy waits for the end of the frame";
    world.Step();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(handle);
}

TEST_F(WorldTest, FramePhasesRunInTheDocumentedOrder) {
    world.SetInputPhase([this] { lines.push_back("input"); });
    world.SetNetworkPhase([this] { lines.push_back("network"); });
    world.SetMainThreadPhase([this] { lines.push_back("main thread"); });
    world.CreateGameObject("A")->AddComponent<Recorder>("a");
    Take();
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"input", "network", "main thread", "a.Start",
                                                "a.Update", "a.LateUpdate"}));
}

TEST(WorldPacing, FramesStartNoSoonerThanThePeriodApart) {
    World world(0.0);
    world.SetFramePeriod(0.02);
    const auto begin = std::chrono::steady_clock::now();
    // Three steps at 20 ms must take 60 ms, so the first frame waits its full period like the
    // others.
    for (int i = 0; i < 3; ++i)
        world.Step();
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(60));
    world.SetFramePeriod(0);
    const auto unpaced = std::chrono::steady_clock::now();
    world.Step();
    EXPECT_LT(std::chrono::steady_clock::now() - unpaced, std::chrono::milliseconds(20));
}

TEST_F(WorldTest, ActivationEnablesParentsFirstAndDisablesChildrenFirst) {
    GameObject* parent = world.CreateGameObject("P");
    GameObject* child = world.CreateGameObject("C", &parent->GetTransform());
    parent->AddComponent<Recorder>("p");
    child->AddComponent<Recorder>("c");
    Take();
    parent->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.OnDisable", "p.OnDisable"}));
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));
    world.Destroy(parent);
    world.Step();
    auto tail = Take();
    // Lines from the frame's own updates come first, so the last four are the ones about
    // destruction: the child goes before its parent, and each OnDisable comes right before its own
    // OnDestroy.
    std::vector<std::string> destroyed(tail.end() - 4, tail.end());
    EXPECT_EQ(destroyed, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy", "p.OnDisable",
                                                   "p.OnDestroy"}));
}

TEST_F(WorldTest, InactiveObjectWakesOnFirstActivation) {
    GameObject* a = world.CreateGameObject("A");
    a->SetActive(false);
    // On an inactive object even Awake is put off, unlike in the first test, where adding the
    // component ran it at once.
    a->AddComponent<Recorder>("a");
    world.Step();
    EXPECT_TRUE(Take().empty());
    a->SetActive(true);
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update",
                                                "a.LateUpdate"}));
}

TEST_F(WorldTest, BuildWakesComponentsAfterTheWholeTreeExists) {
    // A template returns the root of what it built; Instantiate then wakes the components, parent
    // before child, with Awake and OnEnable together for each one. A hook in root can therefore
    // look for the child already.
    world.RegisterTemplate("Prefabs/Pair", [](World& w) {
        GameObject* root = w.CreateGameObject("Pair");
        root->AddComponent<Recorder>("root");
        EXPECT_TRUE(journal->empty()) << "nothing wakes while the template builds";
        GameObject* child = w.CreateGameObject("Child", &root->GetTransform());
        child->AddComponent<Recorder>("child");
        return root;
    });
    GameObject* clone = world.Instantiate("Prefabs/Pair");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Name(), "Pair(Clone)");
    EXPECT_EQ(Take(), (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake",
                                                "child.OnEnable"}));
    EXPECT_EQ(world.Instantiate("Prefabs/Missing"), nullptr);
}

TEST_F(WorldTest, ScreenSwitchKeepsSurvivingObjects) {
    world.RegisterScreen("One", [](World& w) { w.CreateGameObject("OneThing"); });
    std::vector<std::string> loaded;
    world.OnScreenLoaded.AddListener([&](const std::string& name) { loaded.push_back(name); });
    world.LoadScene("One");
    world.Step();
    GameObject* keeper = world.CreateGameObject("Keeper");
    keeper->SetSurvivesScreenChanges(true);
    engine::Handle<GameObject> one = world.Find("OneThing");
    ASSERT_TRUE(one);
    // No screen of this name is registered, yet the switch goes through: the old screen's objects
    // go, the name becomes the active one and the listeners hear of it.
    world.LoadScene("Unknown");
    EXPECT_TRUE(one) << "the switch happens at the end of the frame";
    world.Step();
    EXPECT_FALSE(one);
    EXPECT_EQ(world.Find("Keeper"), keeper);
    EXPECT_EQ(world.ActiveScreen(), "Unknown");
    EXPECT_EQ(loaded, (std::vector<std::string>{"One", "Unknown"}));
}

TEST_F(WorldTest, OnlyOverridingComponentsAreUpdated) {
    GameObject* a = world.CreateGameObject("A");
    auto* quiet = a->AddComponent<Quiet>();
    auto* recorder = a->AddComponent<Recorder>("r");
    EXPECT_EQ(a->GetComponent<Recorder>(), recorder);
    EXPECT_EQ(a->GetComponent<Quiet>(), quiet);
    EXPECT_EQ(world.FindObjectsOfType<Component>().size(), 2u);
    recorder->SetEnabled(false);
    world.Step();
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    EXPECT_TRUE(world.FindObjectsOfType<Recorder>().empty());
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(true).size(), 1u);
}

// The frame visits only components that run now: active, enabled and asking for updates. One
// that stops running during the walk is skipped at once, one that starts waits for the next frame,
// and creation order holds across stops and starts.
TEST_F(WorldTest, UpdatesReachOnlyRunningComponentsInCreationOrder) {
    struct Idler : Recorder {
        using Component::SetNeedsUpdate;
        using Recorder::Recorder;
    };
    // In its Update, turns another component off and a third one on.
    struct Switcher : Component {
        Component* off = nullptr;
        GameObject* on = nullptr;
        void Update() override {
            if (off)
                off->SetEnabled(false);
            if (on)
                on->SetActive(true);
        }
    };
    // Created first, so its Update runs before those of a and b and can stop b ahead of its turn.
    auto* switcher = world.CreateGameObject("S")->AddComponent<Switcher>();
    auto* a = world.CreateGameObject("A")->AddComponent<Idler>("a");
    auto* b = world.CreateGameObject("B")->AddComponent<Recorder>("b");
    GameObject* c = world.CreateGameObject("C");
    c->AddComponent<Recorder>("c");
    // c has had Awake and OnEnable but is off before the first step, so its Start is still to come
    // when the switcher turns it on.
    c->SetActive(false);
    world.Step();
    Take();

    a->SetNeedsUpdate(false);
    switcher->off = b;
    switcher->on = c;
    world.Step();
    // c is enabled at once and starts in the next frame; b stops before its turn.
    EXPECT_EQ(Take(), (std::vector<std::string>{"b.OnDisable", "c.OnEnable"}));

    switcher->off = nullptr;
    a->SetNeedsUpdate(true);
    // b.OnEnable is written here, before the step; the rest of the expected lines come from the
    // step. Start for c runs ahead of the updates, and a and b, which rejoin later than c, still
    // update before it.
    b->SetEnabled(true);
    world.Step();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"b.OnEnable", "c.Start", "a.Update", "b.Update", "c.Update",
                                        "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
}

// What is shown changes only with activity and the tree's shape, which a watcher can tell by
// one number.
TEST_F(WorldTest, ActivityChangesWithEveryShowHideAndReshapeAndNothingElse) {
    GameObject* hidden = world.CreateGameObject("Hidden");
    hidden->SetActive(false);
    GameObject* panel = world.CreateGameObject("Panel");
    GameObject* shown = world.CreateGameObject("Shown");
    Quiet* doomed = shown->AddComponent<Quiet>();
    world.Step();
    struct Case {
        std::string what;
        std::function<void()> act;
        bool changes;
    };
    // The cases run in order, each on the state the one before it left. When panel moves to the
    // shown parent it is itself hidden, and the number still changes, because the tree's shape
    // counts as well. Destroying a component changes it twice: when asked for and when carried
    // out.
    const std::vector<Case> cases = {
        {"a frame", [&] { world.Step(); }, false},
        {"a move",
         [&] {
             panel->GetTransform().SetPosition({1, 2, 3});
         },
         false},
        {"into a hidden parent", [&] { panel->GetTransform().SetParent(&hidden->GetTransform()); },
         true},
        {"the parent shown", [&] { hidden->SetActive(true); }, true},
        {"itself hidden", [&] { panel->SetActive(false); }, true},
        {"hidden again", [&] { panel->SetActive(false); }, false},
        {"a component added", [&] { panel->AddComponent<Quiet>(); }, true},
        {"to a shown parent", [&] { panel->GetTransform().SetParent(&shown->GetTransform()); },
         true},
        {"to the same parent", [&] { panel->GetTransform().SetParent(&shown->GetTransform()); },
         false},
        {"a component switched off", [&] { doomed->SetEnabled(false); }, true},
        {"switched off again", [&] { doomed->SetEnabled(false); }, false},
        {"a component's destroy asked for", [&] { world.Destroy(doomed); }, true},
        {"and done at the frame's end", [&] { world.Step(); }, true},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = world.ActivityChanges();
        c.act();
        EXPECT_EQ(world.ActivityChanges() != before, c.changes) << c.what;
    }
}

// A component switched off before its first frame starts once it is on again, and only then.
TEST_F(WorldTest, AComponentTurnedOffBeforeItsStartStartsWhenTurnedOn) {
    GameObject* a = world.CreateGameObject("A");
    a->AddComponent<Recorder>("a");
    // OnEnable and OnDisable follow each switch, but Start is held back until a frame finds the
    // component running. Awake does not run again.
    a->SetActive(false);
    world.Step();
    world.Step();
    a->SetActive(true);
    world.Step();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable",
                                        "a.Start", "a.Update", "a.LateUpdate"}));
}

// An interface a lookup may ask for, held by components of unrelated classes (a cross cast), with
// a second base first so the interface's pointer differs from the component's.
class Labelled {
public:
    virtual ~Labelled() = default;
    virtual std::string Label() const = 0;
};
struct Padding {
    virtual ~Padding() = default;
    long long pad = 0;
};
// With Padding in front, the Quiet and Labelled parts lie at addresses of their own inside the
// object, so a lookup that handed out one address for every type would return a wrong pointer.
class LabelledQuiet : public Padding, public Quiet, public Labelled {
public:
    explicit LabelledQuiet(std::string label) : label_(std::move(label)) {}
    std::string Label() const override { return label_; }

private:
    std::string label_;
};
class LabelledRecorder : public Recorder, public Labelled {
public:
    // The base takes a copy of the label before the member moves it away; bases are initialised
    // first, so Recorder does not get an emptied string.
    explicit LabelledRecorder(std::string label) : Recorder(label), label_(std::move(label)) {}
    std::string Label() const override { return label_; }

private:
    std::string label_;
};

// A lookup on an object finds its component by its class, a base class or an interface, the
// same answer however often it is asked and whichever object asks first.
TEST_F(WorldTest, GetComponentFindsClassesBasesAndInterfaces) {
    GameObject* first = world.CreateGameObject("First");
    auto* padded = first->AddComponent<LabelledQuiet>("padded");
    GameObject* second = world.CreateGameObject("Second");
    auto* labelled = second->AddComponent<LabelledRecorder>("labelled");
    // The first round asks each object for these types, the second repeats the questions, so that
    // a kept answer, null included, has to match the fresh one.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(first->GetComponent<LabelledQuiet>(), padded);
        EXPECT_EQ(first->GetComponent<Quiet>(), padded) << "a base class, past another base";
        EXPECT_EQ(first->GetComponent<Labelled>(), padded) << "an interface";
        EXPECT_EQ(first->GetComponent<Recorder>(), nullptr);
        EXPECT_EQ(second->GetComponent<Recorder>(), labelled);
        EXPECT_EQ(second->GetComponent<Quiet>(), nullptr);
        EXPECT_EQ(second->GetComponent<Labelled>()->Label(), "labelled");
        EXPECT_EQ(second->GetComponents<Component>().size(), 1u);
    }
}

std::vector<std::string> Labels(const std::vector<Labelled*>& found) {
    std::vector<std::string> labels;
    for (const Labelled* each : found)
        labels.push_back(each->Label());
    return labels;
}

// Lookups keep up with components added, disabled and destroyed after the first lookup of a type,
// and keep creation order across concrete types.
TEST_F(WorldTest, LookupsByTypeFollowAddsAndDestroysInCreationOrder) {
    using Names = std::vector<std::string>;
    GameObject* a = world.CreateGameObject("A");
    a->AddComponent<LabelledQuiet>("q1");
    a->AddComponent<Recorder>("plain");
    EXPECT_EQ(Labels(world.FindObjectsOfType<Labelled>()), (Names{"q1"}));
    GameObject* b = world.CreateGameObject("B");
    auto* r1 = b->AddComponent<LabelledRecorder>("r1");
    // q2 joins the older object A after r1 was made on B. It is found last, so the order is that
    // of the components' creation and not object by object.
    a->AddComponent<LabelledQuiet>("q2");
    EXPECT_EQ(Labels(world.FindObjectsOfType<Labelled>()), (Names{"q1", "r1", "q2"}));
    EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), 2u);
    EXPECT_EQ(world.FindObjectOfType<Quiet>()->GetGameObject().Name(), "A");

    b->SetActive(false);
    EXPECT_EQ(Labels(world.FindObjectsOfType<Labelled>()), (Names{"q1", "q2"}));
    EXPECT_EQ(Labels(world.FindObjectsOfType<Labelled>(true)), (Names{"q1", "r1", "q2"}));
    // A component leaves the lookups as soon as its destruction is asked for, even when inactive
    // ones are included; the step afterwards carries it out.
    world.Destroy(r1);
    EXPECT_EQ(Labels(world.FindObjectsOfType<Labelled>(true)), (Names{"q1", "q2"}));
    world.Step();
    world.Destroy(a);
    world.Step();
    // A type first asked for after its components were destroyed, and a new object of a known
    // concrete type.
    EXPECT_TRUE(world.FindObjectsOfType<LabelledQuiet>(true).empty());
    world.CreateGameObject("C")->AddComponent<LabelledQuiet>("q3");
    EXPECT_EQ(Labels(world.FindObjectsOfType<Labelled>(true)), (Names{"q3"}));
    EXPECT_EQ(world.FindObjectsOfType<LabelledQuiet>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<Component>(true).size(), 1u);
}

TEST_F(WorldTest, PauseAndQuitReachEveryLiveComponent) {
    world.CreateGameObject("A")->AddComponent<Recorder>("a");
    GameObject* b = world.CreateGameObject("B");
    b->AddComponent<Recorder>("b");
    // An inactive object still hears of pause and quit. Quit is called twice below and runs the
    // hooks once.
    b->SetActive(false);
    Take();
    world.SetApplicationPause(true);
    world.Quit();
    world.Quit();
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Pause", "b.Pause", "a.Quit", "b.Quit"}));
    EXPECT_TRUE(world.QuitRequested());
}

TEST_F(WorldTest, FindsByPathAndTag) {
    GameObject* root = world.CreateGameObject("Canvas");
    GameObject* panel = world.CreateGameObject("Panel", &root->GetTransform());
    GameObject* button = world.CreateGameObject("Button", &panel->GetTransform());
    button->SetTag("Player");
    EXPECT_EQ(world.Find("Canvas/Panel/Button"), button);
    EXPECT_EQ(world.Find("Button"), button);
    EXPECT_EQ(world.FindWithTag("Player"), button);
    // Hiding a parent takes its descendants out of both lookups, though the button itself was not
    // switched off.
    panel->SetActive(false);
    EXPECT_EQ(world.Find("Canvas/Panel/Button"), nullptr);
    EXPECT_EQ(world.FindWithTag("Player"), nullptr);
}

// The answer is kept between lookups: each change that moves it must reach the next one.
TEST_F(WorldTest, ATagLookupFollowsEveryChangeThatMovesItsAnswer) {
    GameObject* first = world.CreateGameObject("First");
    GameObject* holder = world.CreateGameObject("Holder");
    GameObject* second = world.CreateGameObject("Second", &holder->GetTransform());
    GameObject* third = nullptr;  // made by a step
    GameObject* none = nullptr;
    struct Step {
        std::string what;
        std::function<void()> change;
        // Points to the test's variable instead of holding its value: third is null when the table
        // is built and is set by its own step.
        GameObject** found;  // what the lookup then finds
    };
    // Among the tagged objects that are shown, the earliest made wins. Hiding holder leaves none,
    // since first is already off; moving second out from under it brings second back. Once shown,
    // first wins over third again because it kept its tag, and asking for its destruction is
    // enough to hand the answer to third.
    const Step steps[] = {
        {"none tagged yet", [] {}, &none},
        {"a later one tagged", [&] { second->SetTag("Player"); }, &second},
        {"an earlier one tagged", [&] { first->SetTag("Player"); }, &first},
        {"the earlier one hidden", [&] { first->SetActive(false); }, &second},
        {"the later one's parent hidden", [&] { holder->SetActive(false); }, &none},
        {"the later one moved out", [&] { second->GetTransform().SetParent(nullptr); }, &second},
        {"the later one retagged", [&] { second->SetTag("Untagged"); }, &none},
        {"a new one made and tagged",
         [&] {
             third = world.CreateGameObject("Third");
             third->SetTag("Player");
         },
         &third},
        {"the earlier one shown", [&] { first->SetActive(true); }, &first},
        {"the earlier one's destroy asked for", [&] { world.Destroy(first); }, &third},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The change has to run before found is read. The lookup of a tag that no object carries
        // follows each one, so answers kept for different tags are seen not to mix.
        step.change();
        EXPECT_EQ(world.FindWithTag("Player"), *step.found);
        EXPECT_EQ(world.FindWithTag("MainCamera"), nullptr);
    }
}

TEST_F(WorldTest, WorldPoseFollowsParents) {
    GameObject* parent = world.CreateGameObject("P");
    parent->GetTransform().SetPosition({1, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    GameObject* child = world.CreateGameObject("C", &parent->GetTransform());
    // A turn of 90 degrees about y takes the child's 0, 0, 1 to 1, 0, 0; the parent's position
    // adds 1, which gives x 2.
    child->GetTransform().SetLocalPosition({0, 0, 1});
    engine::Vector3 p = child->GetTransform().Position();
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    child->GetTransform().SetParent(nullptr);
    EXPECT_NEAR(child->GetTransform().Position().x, 2, 1e-5) << "world pose kept on re-parenting";
}

// A chain of objects `depth` deep, each one unit above its parent; linked from the bottom up, so
// that each link joins a short tree.
std::vector<GameObject*> MakeChain(World& world, int depth) {
    std::vector<GameObject*> chain;
    chain.reserve(depth);
    for (int i = 0; i < depth; ++i) {
        chain.push_back(world.CreateGameObject("Link"));
        chain.back()->GetTransform().SetLocalPosition({0, 1, 0});
    }
    // For a depth of 3, link 2 goes under link 1 and then link 1 under link 0. The false keeps the
    // local position, so each link ends up one unit above its parent instead of staying where it
    // was in the world.
    for (int i = depth - 1; i > 0; --i)
        chain[i]->GetTransform().SetParent(&chain[i - 1]->GetTransform(), false);
    return chain;
}

// As deep as a hostile model could nest its nodes: every walk over the tree is a loop.
TEST_F(WorldTest, AChainSixtyThousandDeepIsWalkedFoundActivatedAndDestroyed) {
    // A walk that recursed once per level would need 60000 nested calls and could run out of
    // stack.
    constexpr int kDepth = 60000;
    const std::vector<GameObject*> chain = MakeChain(world, kDepth);
    GameObject* root = chain.front();
    GameObject* leaf = chain.back();
    leaf->AddComponent<Recorder>("leaf");
    Take();

    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), leaf->GetComponent<Recorder>());
    root->GetTransform().SetEulerAngles({0, 90, 0});
    root->GetTransform().SetLocalScale({2, 2, 2});
    engine::Transform& end = leaf->GetTransform();
    // The root stays at y 1, since its own scale does not move it; the 59999 links under it in the
    // tree add 2 each, which gives 119999, or 2 * kDepth - 1.
    EXPECT_NEAR(end.Position().y, 2.0 * kDepth - 1, 1e-3);
    EXPECT_NEAR(end.EulerAngles().y, 90, 1e-3);
    EXPECT_EQ(end.LossyScale(), engine::Vector3(2, 2, 2));
    EXPECT_EQ(end.Root(), &root->GetTransform());
    end.SetPosition({0, 1, 0});
    // The leaf's parent is at y 119997. Going from there to y 1 is -119996 in the world, and
    // halved by the scale that is -59998.
    EXPECT_NEAR(end.LocalPosition().y, -(kDepth - 2), 1e-3);

    chain[kDepth / 2]->SetActive(false);
    EXPECT_EQ(Take(), std::vector<std::string>{"leaf.OnDisable"});
    EXPECT_TRUE(root->GetComponentsInChildren<Recorder>().empty());
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
    chain[kDepth / 2]->SetActive(true);
    EXPECT_EQ(Take(), std::vector<std::string>{"leaf.OnEnable"});

    world.Destroy(root);
    world.Step();
    const auto last = Take();
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(last.back(), "leaf.OnDestroy");
    EXPECT_TRUE(world.RootObjects().empty());
    MakeChain(world, kDepth);  // left for the world's own teardown
}

}  // namespace

namespace {

// Hooks that keep working on their own dying object: a task, a new component, a new child.
class StubbornOnDestroy : public engine::Component {
public:
    // Each of the three calls could leave something behind: a task that resumes in a later frame,
    // a component on the dying object and a child under it.
    void OnDestroy() override {
        StartTask(Touch());
        GetGameObject().AddComponent<Quiet>();
        GetWorld().CreateGameObject("LateChild", &GetTransform());
    }
    engine::Task Touch() {
        for (;;) {
            // Touches a member through this, so a resume after the component is gone would write
            // to freed memory. The loop has no end of its own; the task stops when it is ended
            // from outside.
            ++touches;
            co_await engine::NextFrame{};
        }
    }
    int touches = 0;
};

TEST(WorldDestruction, HooksOnADyingObjectCannotOutliveIt) {
    World world;
    GameObject* object = world.CreateGameObject("Dying");
    for (int i = 0; i < 8; ++i)
        object->AddComponent<StubbornOnDestroy>();
    world.Destroy(object);
    world.Step();
    world.Step();
    EXPECT_EQ(world.Tasks().RunningCount(), 0u);
    EXPECT_EQ(world.Find("LateChild"), nullptr);
    EXPECT_EQ(world.Find("Dying"), nullptr);
    EXPECT_TRUE(world.RootObjects().empty());
}

// Per-run state that notes when the world's teardown reaches it and when it goes.
struct RunTally {
    std::vector<std::string>* notes = nullptr;
    int value = 0;
    ~RunTally() {
        if (notes)
            notes->push_back("state gone");
    }
};

class TeardownNote : public Component {
public:
    void OnDestroy() override {
        // The state is fetched while the world is being torn down, so it must still exist when the
        // last objects get their OnDestroy.
        RunTally& tally = GetWorld().RunState<RunTally>();
        if (tally.notes)
            tally.notes->push_back("object destroyed");
    }
};

TEST(WorldRunState, EachWorldHasItsOwnAndItOutlivesTheObjects) {
    std::vector<std::string> notes;
    {
        World first;
        first.RunState<RunTally>().notes = &notes;
        first.RunState<RunTally>().value = 7;
        first.CreateGameObject("Noter")->AddComponent<TeardownNote>();
        first.Step();
        // Destroyed before first, being declared later, but its notes pointer is null, so it adds
        // no line. The list itself lives outside the block and outlasts both worlds.
        World second;
        EXPECT_EQ(second.RunState<RunTally>().value, 0);
        EXPECT_EQ(first.RunState<RunTally>().value, 7);
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"object destroyed", "state gone"}));
}

engine::Event<int>& Scored() {
    // The function's own address is the key, so each function written this way has an event of its
    // own. The test calls Scored() anew each time, because the event it returns depends on the
    // world that exists then.
    return engine::RunEvent<&Scored>();
}

TEST(WorldRunState, AReportEventStartsWithoutListenersInEachWorld) {
    std::vector<int> heard;
    {
        World first;
        Scored().AddListener([&](int value) { heard.push_back(value); });
        Scored().Invoke(1);
    }
    // Without a world nobody listens, and a listener added then is not kept.
    Scored().AddListener([&](int value) { heard.push_back(100 + value); });
    Scored().Invoke(2);
    World second;
    EXPECT_EQ(Scored().ListenerCount(), 0u);
    Scored().Invoke(3);
    // The 2 was sent with no world and the 3 to a world without listeners, so the 1 stands alone.
    EXPECT_EQ(heard, (std::vector<int>{1}));
}

}  // namespace

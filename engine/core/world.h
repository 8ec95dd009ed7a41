// The world: every scene object, the frame loop, screens and their composers, object templates,
// the clock and the task scheduler. One world runs per application.
//
// Index of this file:
//  1. Template: a registered object template
//  2. objects: create, destroy, find by name, tag and type
//  3. object builds: when a built tree wakes
//  4. templates: register, load, instantiate
//  5. screens: composers and the switch at the end of the frame
//  6. the frame: its phases in order and their hooks
//  7. the run: pause and quit, the clock, the tasks, the device input
//  8. per-run state
//  9. inside the world: type lists, lifecycle steps, what it holds
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/task_scheduler.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace engine {

// --- 1. Template
// A registered object template: its builder makes a fresh object tree and returns the root.
struct Template {
    std::string path;  // resource path, e.g. "Prefabs/Interaction"
    std::string name;  // last segment of the path
    std::function<GameObject*(World&)> build;
};

class World {
public:
    // A fixed step in seconds (headless) or, when step <= 0, the real clock.
    explicit World(double fixed_step_seconds = 1.0 / 60.0);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world whose frames run now; reached only by the few process-wide lookups that name
    // no world of their own (single-instance components).
    static World* Current();

    // --- 2. objects
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame; the target stays usable until then.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Every live root object, in creation order.
    std::vector<GameObject*> RootObjects() const;
    // Changes whenever an object becomes active or inactive in the hierarchy or changes parent,
    // or a component is added, switched on or off, or destroyed (asked for, and done): a watcher
    // of what is shown, and of which objects hold what, may skip its look while it stays the same.
    std::uint64_t ActivityChanges() const { return activity_changes_; }

    // First active object with that name, or the object at a "/"-separated path from a root.
    GameObject* Find(std::string_view name_or_path) const;
    // The first active object with that tag, in creation order; kept per tag until an object is
    // made, retagged, shown, hidden, moved or asked to be destroyed (many parts ask each frame).
    GameObject* FindWithTag(std::string_view tag) const;
    // Changes whenever an object is made, retagged or asked to be destroyed: with
    // ActivityChanges, what a lookup by tag depends on.
    std::uint64_t TagChanges() const { return tag_changes_; }
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;

    // Active and enabled components of type T (or all, when asked), in creation order. The world
    // keeps a list per asked type, so a lookup walks only the components of that type.
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool include_inactive = false) const {
        std::vector<T*> found;
        ForEachFindable<T>(include_inactive, [&](T* typed) {
            found.push_back(typed);
            return true;
        });
        return found;
    }
    template <typename T>
    T* FindObjectOfType(bool include_inactive = false) const {
        T* first = nullptr;
        ForEachFindable<T>(include_inactive, [&](T* typed) {
            first = typed;
            return false;
        });
        return first;
    }

    // --- 3. object builds: components created inside a build wake (Awake, OnEnable) when the
    // outermost build ends, so a builder can wire a whole tree first.
    class BuildScope {
    public:
        explicit BuildScope(World& world) : world_(world) { world_.BeginBuild(); }
        ~BuildScope() { world_.EndBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        World& world_;
    };

    // --- 4. templates
    void RegisterTemplate(std::string path, std::function<GameObject*(World&)> build);
    const Template* LoadTemplate(std::string_view path) const;
    // Builds the template; the root is named after it plus "(Clone)" and keeps its local pose
    // under `parent`.
    GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
    GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);

    // --- 5. screens
    using Composer = std::function<void(World&)>;
    void RegisterScreen(std::string name, Composer composer);
    bool HasScreen(std::string_view name) const;
    // The composer registered for a screen; empty when none is.
    Composer ScreenComposer(std::string_view name) const;
    // Switches at the end of the frame: objects not marked to survive are destroyed, then the
    // new screen's composer builds its objects.
    void LoadScene(std::string name);
    const std::string& ActiveScreen() const { return active_screen_; }
    bool ScreenSwitchPending() const { return !pending_screen_.empty(); }
    Event<const std::string&> OnScreenLoaded;

    // --- 6. the frame
    // One frame, its phases in this order:
    //  1. pacing: with a frame period set, wait on the real clock until this frame is due;
    //  2. time: the clock advances;
    //  3. input: fed Input state becomes this frame's, then the input phase hook;
    //  4. network completions: the network phase hook;
    //  5. main-thread actions: the main-thread phase hook (actions handed over by other threads);
    //  6. Start of new components;  7. collider sync: the collider sync hook, which the collision
    //     world sets when it is made (colliders take their objects' poses);
    //  8. Update;  9. resumed tasks;  10. LateUpdate;  11. end-of-frame waits;
    // 12. deferred destroys and the screen switch;  13. the transform marks cleared.
    void Step();
    // Seconds between frame starts on the real clock; 0 (the default) runs frames back to back.
    void SetFramePeriod(double seconds);
    void SetInputPhase(std::function<void()> phase) { input_phase_ = std::move(phase); }
    void SetNetworkPhase(std::function<void()> phase) { network_phase_ = std::move(phase); }
    void SetMainThreadPhase(std::function<void()> phase) { main_thread_phase_ = std::move(phase); }
    void SetColliderSyncPhase(std::function<void()> phase) {
        collider_sync_phase_ = std::move(phase);
    }
    // Forgets which transforms moved: from now on each moved transform tells its pose watchers
    // again. The pose watchers' owner calls it once it has read every pose it was told of.
    void ClearTransformMarks() { ++transform_marks_; }
    // The marks' generation: moves from now on are marked with it or a later one (the world
    // clears the marks at the end of every frame too).
    std::uint64_t TransformMarks() const { return transform_marks_; }

    // --- 7. the run
    void SetApplicationPause(bool paused);
    bool IsPaused() const { return paused_; }
    // Calls OnApplicationQuit on every live component once and flags the run to end.
    void Quit();
    bool QuitRequested() const { return quit_requested_; }

    // Work a quit waits for (a last post to the server): while a hold lives, a front end goes on
    // running frames after the quit, for a short while at most, before the program ends.
    class QuitHold {
    public:
        QuitHold() = default;
        explicit QuitHold(World& world) : world_(&world) { ++world.quit_holds_; }
        QuitHold(QuitHold&& other) noexcept : world_(std::exchange(other.world_, nullptr)) {}
        QuitHold& operator=(QuitHold&& other) noexcept {
            if (this != &other) {
                Release();
                world_ = std::exchange(other.world_, nullptr);
            }
            return *this;
        }
        QuitHold(const QuitHold&) = delete;
        QuitHold& operator=(const QuitHold&) = delete;
        ~QuitHold() { Release(); }

    private:
        void Release() {
            if (world_)
                --world_->quit_holds_;
            world_ = nullptr;
        }
        World* world_ = nullptr;
    };
    QuitHold HoldQuit() { return QuitHold(*this); }
    bool QuitHeld() const { return quit_holds_ > 0; }
    // True while the world destroys its objects at the end of the run.
    bool IsTearingDown() const { return tearing_down_; }

    Clock& GetClock() { return clock_; }
    const Clock& GetClock() const { return clock_; }
    TaskScheduler& Tasks() { return tasks_; }
    Input& GetInput() { return input_; }
    const Input& GetInput() const { return input_; }

    // --- 8. per-run state: one T per world, made on first use (from any thread) and destroyed
    // after the world's objects, so a second world starts clean and teardown may still read it.
    // Not part of the object tree, so a const world hands it out as well.
    template <typename T>
    T& RunState() const {
        std::lock_guard lock(run_state_lock_);
        std::shared_ptr<void>& slot = run_state_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    // --- 9. inside the world
private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    // Components of one asked-for type (a class or an interface), in creation order, each with
    // its pointer as that type. Built on the first lookup, then kept up as components come and go.
    struct TypeList {
        void* (*cast)(Component*) = nullptr;  // the component as that type, or null
        std::vector<std::pair<Component*, void*>> members;
    };
    // What the world knows of one concrete component type: which type lists it belongs to.
    struct ConcreteType {
        std::size_t tested = 0;            // how many of listed_types_ have been tested
        std::vector<std::size_t> belongs;  // type slots of the lists it belongs to
    };

    template <typename T>
    static void* CastTo(Component* component) {
        return dynamic_cast<T*>(component);
    }

    // Visits live components of type T in creation order until `visit` returns false.
    template <typename T, typename Visit>
    void ForEachFindable(bool include_inactive, Visit&& visit) const {
        const TypeList& list = ListOf(TypeSlot<T>(), &CastTo<T>);
        for (const auto& [c, typed] : list.members) {
            if (c->destroyed_ || c->destroy_pending_)
                continue;
            if (!include_inactive && !c->IsActiveAndEnabled())
                continue;
            if (!visit(static_cast<T*>(typed)))
                return;
        }
    }

    // The list of the type in `slot`, built from every live component on first use.
    const TypeList& ListOf(std::size_t slot, void* (*cast)(Component*)) const;
    // Which lists a component of that concrete type joins; tests the lists it has not met yet.
    const std::vector<std::size_t>& ListsJoinedBy(Component& component) const;

    void BeginBuild() { ++build_depth_; }
    void EndBuild();
    void Register(Component* component);
    void Awaken(Component& component);
    void Enable(Component& component);
    void Disable(Component& component);
    void DestroyNow(GameObject* object);
    // Frees what was destroyed since the last compaction (at the end of the frame).
    void CompactDestroyed();
    void DestroyComponentNow(Component* component);
    void FlushDestroys();
    void SwitchScreen();
    void StartNewComponents();
    void PaceFrame();
    void SyncCollisionWorld();
    void UpdateComponents();
    void LateUpdateComponents();
    // One of the component's update walks must be made again (it started or stopped running).
    void UpdatersChanged(const Component& component);

    // First, so that it is destroyed last.
    mutable std::mutex run_state_lock_;
    mutable std::map<std::type_index, std::shared_ptr<void>> run_state_;
    Clock clock_;
    TaskScheduler tasks_;
    Input input_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order
    // The components whose Update (or LateUpdate) the frame calls: every one that overrides it,
    // in creation order, and of those the ones that run now (enabled with their object active,
    // and asking for updates). The second list is made again from the first before a walk once
    // one of them starts or stops running, so a frame walks only what runs.
    struct Updaters {
        std::vector<Component*> all;
        std::vector<Component*> running;
        bool changed = false;
        void Refresh();
    };
    Updaters updaters_;       // those that override Update
    Updaters late_updaters_;  // those that override LateUpdate
    std::vector<Component*> pending_start_;
    std::vector<Component*> build_queue_;
    // By type slot: the lists asked for so far, and what is known of each concrete type.
    mutable std::vector<std::unique_ptr<TypeList>> type_lists_;
    mutable std::vector<std::size_t> listed_types_;  // slots of type_lists_, in the order made
    mutable std::vector<ConcreteType> concrete_types_;
    std::vector<Handle<GameObject>> destroy_queue_;
    std::vector<Handle<Component>> component_destroy_queue_;
    std::map<std::string, Template, std::less<>> templates_;
    std::map<std::string, Composer, std::less<>> screens_;
    std::string active_screen_;
    std::string pending_screen_;
    std::function<void()> input_phase_;
    std::function<void()> network_phase_;
    std::function<void()> main_thread_phase_;
    std::function<void()> collider_sync_phase_;
    std::chrono::steady_clock::duration frame_period_{};
    std::chrono::steady_clock::time_point next_frame_{};
    // The generation of transform marks; a transform marked in this one has told its watchers.
    std::uint64_t transform_marks_ = 1;
    std::uint64_t activity_changes_ = 0;
    // FindWithTag's answers, valid while activity_changes_ and tag_changes_ (objects made,
    // retagged or asked to be destroyed) stay as they were.
    struct TagAnswer {
        std::string tag;
        GameObject* object;
        std::uint64_t activity, tags;
    };
    mutable std::vector<TagAnswer> tag_answers_;
    std::uint64_t tag_changes_ = 0;
    int build_depth_ = 0;
    bool paused_ = false;
    bool quit_requested_ = false;
    int quit_holds_ = 0;
    bool tearing_down_ = false;
    bool needs_compaction_ = false;
};

}  // namespace engine

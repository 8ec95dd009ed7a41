// The frame loop, lifecycle steps, templates and the screen switch; sections follow the
// header's index.
#include "engine/core/world.h"

#include <algorithm>
#include <thread>

#include "engine/core/log.h"

namespace engine {
namespace {
// Drives the world one Step at a time and takes components through their lives. Register wakes a
// component at once or leaves it to the end of the outermost build; Enable queues it for Start,
// and the update walks visit it until Disable. Destruction has two stages: hooks run and flags are
// set first, then CompactDestroyed drops the dead from the lists and frees them. The counters
// activity_changes_ and tag_changes_ tell kept tag answers when they are out of date.
World* current_world = nullptr;
}

World::World(double fixed_step_seconds) : clock_(fixed_step_seconds), tasks_(clock_) {
    current_world = this;
}

World::~World() {
    tearing_down_ = true;
    // Tasks end while the objects they may refer to still exist.
    tasks_.StopAll();
    for (GameObject* root : RootObjects())
        DestroyNow(root);
    // Hooks may have started tasks owned by something other than their dying component; these end
    // here, before the objects are freed.
    tasks_.StopAll();
    CompactDestroyed();
    // A world made later has taken this pointer over and must keep it.
    if (current_world == this)
        current_world = nullptr;
}

World* World::Current() {
    return current_world;
}

// ---- objects

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    objects_.push_back(std::move(object));
    ++tag_changes_;
    if (parent)
        raw->GetTransform().SetParent(parent, false);
    return raw;
}

void World::Destroy(GameObject* object) {
    if (!object || object->destroy_pending_)
        return;
    // The mark turns a second request into a no-op and hides the object from name and tag lookups
    // at once, though it lives on until FlushDestroys.
    object->destroy_pending_ = true;
    ++tag_changes_;
    destroy_queue_.emplace_back(object);
}

void World::Destroy(Component* component) {
    if (!component || component->destroy_pending_)
        return;
    component->destroy_pending_ = true;
    ++activity_changes_;
    component_destroy_queue_.emplace_back(component);
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : objects_) {
        if (object->IsAlive() && !object->GetTransform().Parent())
            roots.push_back(object.get());
    }
    return roots;
}

GameObject* World::Find(std::string_view name_or_path) const {
    // "Canvas/Panel/Title" picks a root named "Canvas" and asks its transform for "Panel/Title".
    // Roots that share the name are tried in turn until one gives an active object.
    if (name_or_path.find('/') != std::string_view::npos) {
        auto slash = name_or_path.find('/');
        std::string_view root_name = name_or_path.substr(0, slash);
        for (GameObject* root : RootObjects()) {
            if (root->destroy_pending_ || root->Name() != root_name)
                continue;
            if (Transform* t = root->GetTransform().Find(name_or_path.substr(slash + 1))) {
                if (t->GetGameObject().ActiveInHierarchy())
                    return &t->GetGameObject();
            }
        }
        return nullptr;
    }
    for (const auto& object : objects_) {
        if (!object->destroy_pending_ && object->Name() == name_or_path &&
            object->ActiveInHierarchy()) {
            return object.get();
        }
    }
    return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    // An answer holds only while both counters equal those stored with it. A null object is an
    // answer too, so a tag nobody carries does not cost a walk each time.
    for (const TagAnswer& answer : tag_answers_) {
        if (answer.tag == tag && answer.activity == activity_changes_ &&
            answer.tags == tag_changes_)
            return answer.object;
    }
    GameObject* found = nullptr;
    for (const auto& object : objects_) {
        if (!object->destroy_pending_ && object->Tag() == tag && object->ActiveInHierarchy()) {
            found = object.get();
            break;
        }
    }
    // Answers of an earlier state are dropped; a few tags are asked for at most.
    std::erase_if(tag_answers_, [this, tag](const TagAnswer& answer) {
        return answer.tag == tag || answer.activity != activity_changes_ ||
               answer.tags != tag_changes_;
    });
    // What is left after the purge is current, with one answer per tag. Once 16 are held, a
    // further tag is still found, but by a walk on each call.
    if (tag_answers_.size() < 16)
        tag_answers_.push_back({std::string(tag), found, activity_changes_, tag_changes_});
    return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& object : objects_) {
        if (!object->destroy_pending_ && object->Tag() == tag && object->ActiveInHierarchy()) {
            found.push_back(object.get());
        }
    }
    return found;
}

// ---- components by type

const World::TypeList& World::ListOf(std::size_t slot, void* (*cast)(Component*)) const {
    // Lists are held by pointer, so a reference returned here stays good when type_lists_ grows
    // for another type.
    if (slot < type_lists_.size() && type_lists_[slot])
        return *type_lists_[slot];
    if (type_lists_.size() <= slot)
        type_lists_.resize(slot + 1);
    type_lists_[slot] = std::make_unique<TypeList>();
    TypeList& list = *type_lists_[slot];
    list.cast = cast;
    // The slot must be listed before the walk below, as ListsJoinedBy tests only the lists named
    // in listed_types_.
    listed_types_.push_back(slot);
    for (Component* c : components_) {
        if (c->destroyed_)
            continue;
        // The new list is the last one tested, so a member has it last.
        const std::vector<std::size_t>& joined = ListsJoinedBy(*c);
        if (!joined.empty() && joined.back() == slot)
            list.members.emplace_back(c, cast(c));
    }
    return list;
}

// Whether a type belongs to a list depends on the concrete type only: each pair is tested once.
const std::vector<std::size_t>& World::ListsJoinedBy(Component& component) const {
    if (concrete_types_.size() <= component.type_slot_)
        concrete_types_.resize(component.type_slot_ + 1);
    ConcreteType& type = concrete_types_[component.type_slot_];
    // Testing goes on where the last call for this concrete type stopped: with five lists and
    // tested at 3, only the last two casts run.
    for (; type.tested < listed_types_.size(); ++type.tested) {
        const std::size_t slot = listed_types_[type.tested];
        if (type_lists_[slot]->cast(&component))
            type.belongs.push_back(slot);
    }
    // The reference points into concrete_types_ and is good only until a later call makes that
    // vector grow.
    return type.belongs;
}

// ---- lifecycle

void World::Register(Component* component) {
    ++activity_changes_;
    components_.push_back(component);
    for (std::size_t slot : ListsJoinedBy(*component)) {
        TypeList& list = *type_lists_[slot];
        list.members.emplace_back(component, list.cast(component));
    }
    // Joining the full list does not ask for a refresh: the component enters a walk only after
    // Enable has called UpdatersChanged.
    if (component->wants_update_)
        updaters_.all.push_back(component);
    if (component->wants_late_update_)
        late_updaters_.all.push_back(component);
    if (build_depth_ > 0) {
        component->build_pending_ = true;
        build_queue_.push_back(component);
        return;
    }
    if (component->game_object_->ActiveInHierarchy()) {
        Awaken(*component);
        // Awake may have switched the component off or hidden its object; Enable tests both again.
        if (component->enabled_)
            Enable(*component);
    }
}

void World::EndBuild() {
    // With two nested scopes the depth goes 2, 1, 0, and only the step to 0 wakes the queue.
    if (--build_depth_ > 0)
        return;
    std::vector<Component*> queue;
    // Hooks below may open builds of their own, which fill and drain build_queue_; the swap keeps
    // this walk on its own list.
    queue.swap(build_queue_);
    // Every mark is cleared before the first hook runs, so no hook finds a later component of this
    // build still pending.
    for (Component* c : queue)
        c->build_pending_ = false;
    for (Component* c : queue) {
        // An earlier hook in this walk may have destroyed this component or hidden its object.
        if (c->destroyed_ || !c->game_object_->ActiveInHierarchy())
            continue;
        Awaken(*c);
        if (c->enabled_ && c->game_object_->ActiveInHierarchy())
            Enable(*c);
    }
}

void World::Awaken(Component& c) {
    if (c.awoken_ || c.destroyed_)
        return;
    // Set before the hook, so a call that leads back here cannot run Awake twice.
    c.awoken_ = true;
    c.Awake();
}

void World::Enable(Component& c) {
    if (c.enabled_called_ || c.destroyed_ || !c.awoken_)
        return;
    if (!c.enabled_ || !c.game_object_->ActiveInHierarchy())
        return;
    // Records an OnEnable that still lacks its OnDisable. Both methods test it, which keeps the
    // two hooks in pairs.
    c.enabled_called_ = true;
    UpdatersChanged(c);
    c.OnEnable();
    // A component switched off and on again before its Start is queued twice; StartNewComponents
    // passes over the second entry because started_ is set by then.
    if (!c.started_)
        pending_start_.push_back(&c);
}

void World::Disable(Component& c) {
    if (!c.enabled_called_)
        return;
    c.enabled_called_ = false;
    UpdatersChanged(c);
    tasks_.StopAllOwnedBy(&c);
    c.OnDisable();
}

void World::DestroyComponentNow(Component* c) {
    if (c->destroyed_)
        return;
    Disable(*c);
    // Disable returns early for a component that is not running, and OnDisable may itself start a
    // task, so tasks are stopped again before OnDestroy.
    tasks_.StopAllOwnedBy(c);
    // OnDestroy answers Awake: a component that never woke gets neither.
    if (c->awoken_)
        c->OnDestroy();
    // The memory stays until compaction, so walks that still hold the pointer can read this flag
    // and pass over it.
    c->destroyed_ = true;
    ++activity_changes_;
    c->EndLife();
    // A task the hook started dies with its component.
    tasks_.StopAllOwnedBy(c);
}

void World::DestroyNow(GameObject* top) {
    if (!top || !top->IsAlive())
        return;
    // Children are disabled and destroyed before their parent; components in reverse order.
    // Hooks may add children or components to the dying object: repeat until none is left. An
    // explicit stack stands for the recursion, as a tree may be as deep as a hostile model.
    top->destroy_pending_ = true;
    ++tag_changes_;
    std::vector<GameObject*> dying{top};
    while (!dying.empty()) {
        GameObject* object = dying.back();
        // For a parent P with children A and B, the stack is P, then P and B. B dies and leaves
        // P's list, A follows in the same way, and P goes last.
        if (!object->transform_.children_.empty()) {
            GameObject* child = &object->transform_.children_.back()->GetGameObject();
            child->destroy_pending_ = true;
            ++tag_changes_;
            dying.push_back(child);
            continue;
        }
        bool destroyed_one = false;
        for (std::size_t i = object->components_.size(); i-- > 0;) {
            Component* c = object->components_[i].get();
            if (c->destroyed_)
                continue;
            DestroyComponentNow(c);
            destroyed_one = true;
            break;  // the list may have changed; look again from the end
        }
        // Starting the round over lets a child that the hooks added die before the next component.
        if (destroyed_one)
            continue;
        // Leaving the parent's list is what moves the loop on; otherwise the parent would find the
        // same child again.
        if (Transform* parent = object->transform_.parent_)
            std::erase(parent->children_, &object->transform_);
        object->transform_.parent_ = nullptr;
        object->EndLife();
        needs_compaction_ = true;
        dying.pop_back();
    }
}

void World::CompactDestroyed() {
    if (!needs_compaction_)
        return;
    needs_compaction_ = false;
    auto dead = [](Component* c) { return c->destroyed_; };
    // The lists of plain pointers are cleared first, because their tests read destroyed_ through
    // the pointer. The components and objects themselves are freed last.
    std::erase_if(components_, dead);
    for (Updaters* list : {&updaters_, &late_updaters_}) {
        // The running list may still hold a freed pointer; the mark has it made again before the
        // next walk reads it.
        if (std::erase_if(list->all, dead) > 0)
            list->changed = true;
    }
    std::erase_if(pending_start_, dead);
    std::erase_if(build_queue_, dead);
    for (std::size_t slot : listed_types_)
        std::erase_if(type_lists_[slot]->members,
                      [](const auto& member) { return member.first->destroyed_; });
    for (auto& object : objects_) {
        if (object->IsAlive())
            std::erase_if(object->components_, [](const auto& c) { return c->destroyed_; });
    }
    std::erase_if(objects_, [](const auto& object) { return !object->IsAlive(); });
}

void World::FlushDestroys() {
    // Hooks may ask for more destroys while a batch is handled. These land in the emptied queues
    // and get another round, and nothing is freed until both queues stay empty.
    while (!component_destroy_queue_.empty() || !destroy_queue_.empty()) {
        auto components = std::move(component_destroy_queue_);
        component_destroy_queue_.clear();
        for (auto& handle : components) {
            Component* c = handle.Get();
            if (!c)
                continue;
            DestroyComponentNow(c);
            // DestroyComponentNow does not ask for compaction itself, while DestroyNow does.
            needs_compaction_ = true;
        }
        auto objects = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (auto& handle : objects)
            DestroyNow(handle.Get());
    }
    CompactDestroyed();
}

// ---- templates

void World::RegisterTemplate(std::string path, std::function<GameObject*(World&)> build) {
    // In "Prefabs/Interaction" the last slash is at 7, so the name starts at 8; a path without a
    // slash is its own name.
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    Template tmpl{path, std::move(name), std::move(build)};
    // The template took a copy of the path above because the path is moved into the key here.
    // Registering a path again replaces its template.
    templates_[std::move(path)] = std::move(tmpl);
}

const Template* World::LoadTemplate(std::string_view path) const {
    auto it = templates_.find(path);
    // The pointer stays good while other paths are registered, since map entries do not move.
    return it == templates_.end() ? nullptr : &it->second;
}

GameObject* World::Instantiate(const Template& tmpl, Transform* parent) {
    // The scope closes after the naming and parenting below, so Awake already sees the final name
    // and parent.
    BuildScope build(*this);
    GameObject* root = tmpl.build(*this);
    if (!root)
        return nullptr;
    root->SetName(tmpl.name + "(Clone)");
    if (parent)
        root->GetTransform().SetParent(parent, false);
    return root;
}

GameObject* World::Instantiate(std::string_view path, Transform* parent) {
    const Template* tmpl = LoadTemplate(path);
    if (!tmpl) {
        Log::Warning("No object template at \"" + std::string(path) + "\"");
        return nullptr;
    }
    return Instantiate(*tmpl, parent);
}

// ---- screens

void World::RegisterScreen(std::string name, Composer composer) {
    screens_[std::move(name)] = std::move(composer);
}

World::Composer World::ScreenComposer(std::string_view name) const {
    auto it = screens_.find(name);
    return it == screens_.end() ? Composer() : it->second;
}

bool World::HasScreen(std::string_view name) const {
    return screens_.find(name) != screens_.end();
}

void World::LoadScene(std::string name) {
    // The last name asked for before the switch wins, and an empty one cancels it.
    pending_screen_ = std::move(name);
}

void World::SwitchScreen() {
    // The name is taken out before any hook runs, so a LoadScene made by a hook or by the composer
    // is kept for the end of the next frame.
    std::string name = std::move(pending_screen_);
    pending_screen_.clear();
    for (GameObject* root : RootObjects()) {
        // Only roots are asked; their children stay or go with them.
        if (!root->SurvivesScreenChanges())
            DestroyNow(root);
    }
    CompactDestroyed();
    active_screen_ = name;
    auto it = screens_.find(name);
    if (it == screens_.end()) {
        Log::Warning("Screen \"" + name + "\" has no composition yet; it opens empty");
    } else {
        // This scope ends before OnScreenLoaded is invoked, so listeners find the new objects
        // awake, unless a build is still open further out.
        BuildScope build(*this);
        it->second(*this);
    }
    OnScreenLoaded.Invoke(active_screen_);
}

// ---- the frame

void World::StartNewComponents() {
    std::vector<Component*> starting;
    // Components enabled by a Start below join the emptied list and get their own Start in the
    // next frame.
    starting.swap(pending_start_);
    for (Component* c : starting) {
        if (!c->IsAlive() || c->started_ || c->destroyed_)
            continue;
        // Not running now: enabling it again queues it once more.
        if (!c->IsActiveAndEnabled())
            continue;
        c->started_ = true;
        c->Start();
    }
}

// Colliders take the poses that input, network completions, main-thread actions and Start gave
// their objects, so the casts made in Update see this frame's scene.
void World::SyncCollisionWorld() {
    if (collider_sync_phase_)
        collider_sync_phase_();
}

void World::Step() {
    PaceFrame();
    clock_.Advance();
    input_.BeginFrame();
    if (input_phase_)
        input_phase_();
    if (network_phase_)
        network_phase_();
    if (main_thread_phase_)
        main_thread_phase_();
    StartNewComponents();
    SyncCollisionWorld();
    UpdateComponents();
    tasks_.ResumeReady();
    LateUpdateComponents();
    tasks_.ResumeEndOfFrame();
    FlushDestroys();
    // Tested after the flush, so a LoadScene made by an OnDestroy hook still takes effect in this
    // frame.
    if (!pending_screen_.empty())
        SwitchScreen();
    // The next frame's moves are told apart from this one's (Transform::MovedSince).
    ClearTransformMarks();
}

void World::SetFramePeriod(double seconds) {
    frame_period_ = seconds > 0 ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(seconds))
                                : std::chrono::steady_clock::duration{};
    // Counting restarts here, so the first paced frame is due one period from now.
    next_frame_ = std::chrono::steady_clock::now();
}

void World::PaceFrame() {
    if (frame_period_ == std::chrono::steady_clock::duration{})
        return;
    // The due time grows by whole periods, not from the time of waking, so late wakes do not add
    // up: with 10 ms, frames stay due at 10, 20 and 30 even if the first wakes at 12. After a long
    // frame the due time is already past, and frames run without a wait until they catch up.
    next_frame_ += frame_period_;
    std::this_thread::sleep_until(next_frame_);
}

void World::UpdatersChanged(const Component& component) {
    if (component.wants_update_)
        updaters_.changed = true;
    if (component.wants_late_update_)
        late_updaters_.changed = true;
}

void World::Updaters::Refresh() {
    if (!changed)
        return;
    changed = false;
    running.clear();
    for (Component* c : all) {
        // A missing Start is not tested here but in the walks, because setting started_ does not
        // mark the list as changed.
        if (c->enabled_called_ && c->needs_update_ && !c->destroyed_)
            running.push_back(c);
    }
}

// Only running components that override Update or LateUpdate are visited. One that starts
// running during the walk waits for the next frame; one that stops is skipped at once.
void World::UpdateComponents() {
    updaters_.Refresh();
    const std::size_t updating = updaters_.running.size();
    for (std::size_t i = 0; i < updating; ++i) {
        Component* c = updaters_.running[i];
        // This also catches a component destroyed earlier in the walk, as Disable has cleared
        // enabled_called_.
        if (c->started_ && c->enabled_called_ && c->needs_update_)
            c->Update();
    }
}

void World::LateUpdateComponents() {
    // Refreshed after Update and the resumed tasks, so a component that had its Start before and
    // was enabled again by them gets LateUpdate in this same frame.
    late_updaters_.Refresh();
    const std::size_t late_updating = late_updaters_.running.size();
    for (std::size_t i = 0; i < late_updating; ++i) {
        Component* c = late_updaters_.running[i];
        if (c->started_ && c->enabled_called_ && c->needs_update_)
            c->LateUpdate();
    }
}

void World::SetApplicationPause(bool paused) {
    paused_ = paused;
    // Hooks may add components and make components_ grow, so the walk uses a copy; those added
    // meanwhile are not told.
    std::vector<Component*> live = components_;
    for (Component* c : live) {
        if (c->IsAlive() && !c->destroyed_)
            c->OnApplicationPause(paused);
    }
}

void World::Quit() {
    if (quit_requested_)
        return;
    // Set before the hooks, so a Quit called from one of them returns at once.
    quit_requested_ = true;
    std::vector<Component*> live = components_;
    for (Component* c : live) {
        if (c->IsAlive() && !c->destroyed_)
            c->OnApplicationQuit();
    }
}

}  // namespace engine

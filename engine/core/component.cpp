// Enabling, disabling and tasks of a component. A component owns its tasks, so they stop with
// it; a disabled component starts none, unless its tree is still being built.
#include "engine/core/component.h"

#include <atomic>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/type_name.h"
#include "engine/core/world.h"

namespace engine {

// Connects a component to its object and, through it, to the world that runs its lifecycle hooks
// and tasks. Changing a flag stores it first and then tells the world, if the component's state
// lets the change take effect now. The way to the world is game_object_, which is null until the
// component is attached.
std::size_t NextTypeSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

Transform& Component::GetTransform() const {
    return game_object_->GetTransform();
}

World& Component::GetWorld() const {
    return game_object_->GetWorld();
}

std::string Component::TypeName() const {
    return SimpleName(DemangledName(typeid(*this)));
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && game_object_->ActiveInHierarchy();
}

void Component::SetNeedsUpdate(bool needs) {
    if (needs_update_ == needs)
        return;
    needs_update_ = needs;
    // Before attachment there is no world to tell, so the flag is only stored.
    if (game_object_)
        GetWorld().UpdatersChanged(*this);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    World& world = GetWorld();
    // On an inactive object the flag is enough, since PropagateActivation reads enabled_ when the
    // object becomes active.
    if (build_pending_ || !game_object_->ActiveInHierarchy())
        return;
    if (enabled) {
        world.Awaken(*this);
        world.Enable(*this);
    } else {
        world.Disable(*this);
    }
}

TaskId Component::StartTask(Task task) {
    if (!IsActiveAndEnabled() && !build_pending_)
        return 0;
    // Passing this component as the owner is what lets StopAllTasks find the task later.
    return GetWorld().Tasks().Start(std::move(task), this);
}

void Component::StopTask(TaskId id) {
    GetWorld().Tasks().Stop(id);
}

void Component::StopAllTasks() {
    GetWorld().Tasks().StopAllOwnedBy(this);
}

bool Component::IsTaskRunning(TaskId id) const {
    return GetWorld().Tasks().IsRunning(id);
}

}  // namespace engine

#include "engine/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

Transform& Component::GetTransform() const {
    return game_object_->GetTransform();
}

World& Component::GetWorld() const {
    return game_object_->GetWorld();
}

std::string Component::TypeName() const {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(*this).name();
    if (auto template_start = name.find('<'); template_start != std::string::npos) {
        name = name.substr(0, template_start);
    }
    if (auto scope = name.rfind("::"); scope != std::string::npos)
        name = name.substr(scope + 2);
    return name;
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && game_object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    World& world = GetWorld();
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

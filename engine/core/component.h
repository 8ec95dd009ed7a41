// The base of every behaviour attached to a scene object. The world calls the lifecycle hooks;
// their comments say what holds when they run. Update and LateUpdate are visited only for
// component types that override them.
#pragma once

#include <cstddef>
#include <string>

#include "engine/core/handle.h"
#include "engine/core/task_scheduler.h"

namespace engine {

class GameObject;
class Transform;
class World;

// A small number for each component type (or interface a lookup asks for), the same in every
// world: the key of the world's lists of components by type.
std::size_t NextTypeSlot();
template <typename T>
std::size_t TypeSlot() {
    static const std::size_t slot = NextTypeSlot();
    return slot;
}

class Component : public Trackable {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& GetGameObject() const { return *game_object_; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    // The type's simple name, used in log lines and object names.
    virtual std::string TypeName() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <typename T>
    T* GetComponent() const;

    // Starts a task owned by this component; it ends when stopped, when it finishes, or when the
    // object is deactivated or destroyed.
    TaskId StartTask(Task task);
    void StopTask(TaskId id);
    void StopAllTasks();
    bool IsTaskRunning(TaskId id) const;

    // Lifecycle hooks, called by the world only.
    // Once, the first time the object is active in the hierarchy; all components given to the
    // object in the same build already exist.
    virtual void Awake() {}
    // Each time the component becomes enabled with its object active.
    virtual void OnEnable() {}
    // Once, before the first Update.
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    // Each time the component stops being enabled and active; its tasks are already stopped.
    virtual void OnDisable() {}
    // Once, when the component or its object is destroyed (after OnDisable).
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}

protected:
    // A component with nothing to do for a while (a silent audio source) stops asking for its
    // Update and LateUpdate, so that the frame does not visit it; on by default.
    void SetNeedsUpdate(bool needs);

private:
    friend class GameObject;
    friend class World;

    GameObject* game_object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabled_called_ = false;  // OnEnable ran without a matching OnDisable
    bool started_ = false;
    bool destroy_pending_ = false;
    bool destroyed_ = false;
    bool wants_update_ = false;
    bool wants_late_update_ = false;
    bool needs_update_ = true;
    bool build_pending_ = false;  // created inside a build; woken when the build ends
    std::size_t type_slot_ = 0;   // TypeSlot of the concrete type
};

}  // namespace engine

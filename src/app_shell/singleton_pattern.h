// Components that exist once per run (one world) and survive screen changes. `SingletonPattern<T>`
// finds, builds or adopts the one live T; a duplicate brought by a newly loaded screen removes
// itself. `Singleton<T>` creates its component lazily on first use.
#pragma once

#include <mutex>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_name.h"
#include "engine/core/world.h"

namespace orvana {

template <typename T>
class SingletonPattern : public engine::Component {
public:
    // The live instance of the running world, created when needed; none once the live
    // instance was destroyed, and none while no world runs.
    static T* Instance() {
        engine::World* world = engine::World::Current();
        if (!world)
            return nullptr;
        RunSlot& slot = Slot(*world);
        if (slot.destroyed) {
            engine::Log::Warning("[SingletonPattern] " + engine::FullTypeName<T>() +
                                 " instance is already destroyed.");
            return nullptr;
        }
        T* found = nullptr;
        {
            std::lock_guard lock(instance_lock_);
            if (!slot.instance)
                slot.instance = FindOrCreate(*world);
            found = slot.instance.Get();
        }
        if (found && !found->is_initialized_)
            found->Init();
        return found;
    }
    static void SetInstance(T* instance) {
        if (engine::World* world = instance ? &instance->GetWorld() : engine::World::Current())
            Slot(*world).instance = instance;
    }

    engine::Transform& CachedTransform() {
        if (!transform_)
            transform_ = &GetTransform();
        return *transform_;
    }
    engine::GameObject& CachedGameObject() {
        if (!game_object_)
            game_object_ = &GetGameObject();
        return *game_object_;
    }

    // Registers this component as the instance, or removes its object when another is live.
    virtual void Init() {
        is_initialized_ = true;
        engine::Handle<T>& instance = Slot(GetWorld()).instance;
        if (!instance) {
            instance = static_cast<T*>(this);
        } else if (instance.Get() != this) {
            GetWorld().Destroy(&GetGameObject());
            return;
        }
        GetGameObject().SetSurvivesScreenChanges(true);
    }

    virtual void ForceDestroy() {
        is_forcefully_destroyed_ = true;
        GetWorld().Destroy(&GetGameObject());
    }

    bool IsInitialized() const { return is_initialized_; }

    // Hooks for the deriving component; the base's lifecycle calls them.
    virtual void OnStart() {}
    virtual void OnReset() {
        is_initialized_ = false;
        is_forcefully_destroyed_ = false;
        transform_ = nullptr;
        game_object_ = nullptr;
    }
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    // Also while the world tears down at the end of the run: an Instance() call from another
    // component's teardown then gets none instead of building a new object.
    virtual void OnDestroyed() {
        RunSlot& slot = Slot(GetWorld());
        if (slot.instance.Get() == this && !is_forcefully_destroyed_)
            slot.destroyed = true;
    }

    void Awake() override {
        if (!is_initialized_)
            Init();
    }
    void Start() override { OnStart(); }
    void OnEnable() override { OnActivated(); }
    void OnDisable() override { OnDeactivated(); }
    void OnDestroy() override { OnDestroyed(); }

protected:
    // True while this component is its world's live instance (a duplicate that is removing
    // itself is not).
    bool IsLiveInstance() { return Slot(GetWorld()).instance.Get() == this; }

    engine::Transform* transform_ = nullptr;
    engine::GameObject* game_object_ = nullptr;
    bool is_initialized_ = false;
    bool is_forcefully_destroyed_ = false;

private:
    // The live instance and the destroyed flag belong to one run: each world has its own.
    struct RunSlot {
        engine::Handle<T> instance;
        bool destroyed = false;  // never cleared within the run
    };
    static RunSlot& Slot(engine::World& world) { return world.RunState<RunSlot>(); }

    static T* FindOrCreate(engine::World& world) {
        auto live = world.FindObjectsOfType<T>();
        if (!live.empty()) {
            for (std::size_t i = 1; i < live.size(); ++i)
                world.Destroy(&live[i]->GetGameObject());
            return live.front();
        }
        T* created = nullptr;
        const std::string& name = engine::SimpleTypeName<T>();
        if (const engine::Template* tmpl = world.LoadTemplate("Singleton/" + name)) {
            if (engine::GameObject* copy = world.Instantiate(*tmpl)) {
                created = copy->GetComponent<T>();
            }
        }
        if (!created)
            created = world.CreateGameObject(name)->template AddComponent<T>();
        created->GetGameObject().SetName(name);
        return created;
    }

    static inline std::mutex instance_lock_;
};

// A component created on first use in the running world, on its own object "<Type> (Singleton)"
// that survives screen changes. Creation is serialised, so the first read from any thread
// creates it once.
template <typename T>
class Singleton {
public:
    static T* Instance() {
        engine::World* world = engine::World::Current();
        if (!world)
            return nullptr;
        std::lock_guard lock(mutex_);
        engine::Handle<T>& lazy_instance = world->RunState<LazyInstance>().component;
        if (!lazy_instance)
            lazy_instance = CreateSingleton(*world);
        return lazy_instance.Get();
    }

private:
    struct LazyInstance {
        engine::Handle<T> component;
    };

    static T* CreateSingleton(engine::World& world) {
        engine::GameObject* object =
            world.CreateGameObject(engine::SimpleTypeName<T>() + " (Singleton)");
        T* component = object->AddComponent<T>();
        object->SetSurvivesScreenChanges(true);
        return component;
    }

    static inline std::mutex mutex_;
};

}  // namespace orvana

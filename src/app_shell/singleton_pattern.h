// Components that exist once per application and survive screen changes. `SingletonPattern<T>`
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
    // The live instance, created when needed; none once the live instance was destroyed.
    static T* Instance() {
        if (destroyed_) {
            engine::Log::Warning("[SingletonPattern] " + engine::FullTypeName<T>() +
                                 " instance is already destroyed.");
            return nullptr;
        }
        T* found = nullptr;
        {
            std::lock_guard lock(instance_lock_);
            if (!instance_)
                instance_ = FindOrCreate();
            found = instance_.Get();
        }
        if (found && !found->is_initialized_)
            found->Init();
        return found;
    }
    static void SetInstance(T* instance) { instance_ = instance; }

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
        if (!instance_) {
            instance_ = static_cast<T*>(this);
        } else if (instance_.Get() != this) {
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
    virtual void OnDestroyed() {
        if (instance_.Get() != this)
            return;
        if (GetWorld().IsTearingDown()) {
            instance_ = nullptr;  // the run ends; a later world starts afresh
        } else if (!is_forcefully_destroyed_) {
            destroyed_ = true;
        }
    }

    void Awake() override {
        if (!is_initialized_)
            Init();
    }
    void Start() override { OnStart(); }
    void OnEnable() override { OnActivated(); }
    void OnDisable() override { OnDeactivated(); }
    void OnDestroy() override { OnDestroyed(); }

    // For tests that run several applications in one process.
    static void ResetForTests() {
        destroyed_ = false;
        instance_ = nullptr;
    }

protected:
    engine::Transform* transform_ = nullptr;
    engine::GameObject* game_object_ = nullptr;
    bool is_initialized_ = false;
    bool is_forcefully_destroyed_ = false;

private:
    static T* FindOrCreate() {
        engine::World* world = engine::World::Current();
        if (!world)
            return nullptr;
        auto live = world->FindObjectsOfType<T>();
        if (!live.empty()) {
            for (std::size_t i = 1; i < live.size(); ++i)
                world->Destroy(&live[i]->GetGameObject());
            return live.front();
        }
        T* created = nullptr;
        const std::string& name = engine::SimpleTypeName<T>();
        if (const engine::Template* tmpl = world->LoadTemplate("Singleton/" + name)) {
            if (engine::GameObject* copy = world->Instantiate(*tmpl)) {
                created = copy->GetComponent<T>();
            }
        }
        if (!created)
            created = world->CreateGameObject(name)->template AddComponent<T>();
        created->GetGameObject().SetName(name);
        return created;
    }

    static inline engine::Handle<T> instance_;
    static inline std::mutex instance_lock_;
    static inline bool destroyed_ = false;
};

// A component created on first use, on its own object "<Type> (Singleton)" that survives screen
// changes. Creation is serialised, so the first read from any thread creates it once.
template <typename T>
class Singleton {
public:
    static T* Instance() {
        std::lock_guard lock(mutex_);
        if (!lazy_instance_)
            lazy_instance_ = CreateSingleton();
        return lazy_instance_.Get();
    }

private:
    static T* CreateSingleton() {
        engine::World* world = engine::World::Current();
        if (!world)
            return nullptr;
        engine::GameObject* object =
            world->CreateGameObject(engine::SimpleTypeName<T>() + " (Singleton)");
        T* component = object->AddComponent<T>();
        object->SetSurvivesScreenChanges(true);
        return component;
    }

    static inline engine::Handle<T> lazy_instance_;
    static inline std::mutex mutex_;
};

}  // namespace orvana

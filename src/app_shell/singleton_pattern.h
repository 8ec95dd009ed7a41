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
            std::lock_guard lock(instanceLock_);
            if (!instance_)
                instance_ = FindOrCreate();
            found = instance_.Get();
        }
        if (found && !found->m_isInitialized)
            found->Init();
        return found;
    }
    static void SetInstance(T* instance) { instance_ = instance; }

    engine::Transform& CachedTransform() {
        if (!m_transform)
            m_transform = &GetTransform();
        return *m_transform;
    }
    engine::GameObject& CachedGameObject() {
        if (!m_gameObject)
            m_gameObject = &GetGameObject();
        return *m_gameObject;
    }

    // Registers this component as the instance, or removes its object when another is live.
    virtual void Init() {
        m_isInitialized = true;
        if (!instance_) {
            instance_ = static_cast<T*>(this);
        } else if (instance_.Get() != this) {
            GetWorld().Destroy(&GetGameObject());
            return;
        }
        GetGameObject().SetSurvivesScreenChanges(true);
    }

    virtual void ForceDestroy() {
        m_isForcefullyDestroyed = true;
        GetWorld().Destroy(&GetGameObject());
    }

    bool IsInitialized() const { return m_isInitialized; }

    // Hooks for the deriving component; the base's lifecycle calls them.
    virtual void OnStart() {}
    virtual void OnReset() {
        m_isInitialized = false;
        m_isForcefullyDestroyed = false;
        m_transform = nullptr;
        m_gameObject = nullptr;
    }
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    virtual void OnDestroyed() {
        if (instance_.Get() != this)
            return;
        if (GetWorld().IsTearingDown()) {
            instance_ = nullptr;  // the run ends; a later world starts afresh
        } else if (!m_isForcefullyDestroyed) {
            destroyed_ = true;
        }
    }

    void Awake() override {
        if (!m_isInitialized)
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
    engine::Transform* m_transform = nullptr;
    engine::GameObject* m_gameObject = nullptr;
    bool m_isInitialized = false;
    bool m_isForcefullyDestroyed = false;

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
    static inline std::mutex instanceLock_;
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

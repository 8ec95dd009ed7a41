// The scene-wide single instance of a component type: published when the component wakes,
// forgotten when it is destroyed, and never kept across screens (unlike SingletonPattern).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace orvana {

// `Base` is the component class T derives from through it (a component by default).
template <typename T, typename Base = engine::Component>
class SceneInstance : public Base {
public:
    // The live instance of the running screen, or null.
    static T* Instance() { return instance_.Get(); }

    void Awake() override {
        instance_ = static_cast<T*>(this);
        Base::Awake();
    }
    void OnDestroy() override {
        if (instance_.Get() == this)
            instance_ = nullptr;
        Base::OnDestroy();
    }

private:
    static inline engine::Handle<T> instance_;
};

}  // namespace orvana

// Ground-menu leaves that leave the scene: they act only once the visit's statistics were put
// together. Register() ties OnClick() to the event raised then; the subscription goes with the
// item, and an event whose owner is gone is never touched.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "src/app_shell/ground_menu_item.h"

namespace orvana {

class SceneDataMenuItem : public GroundMenuItemLeaf {
public:
    // Initialises the leaf (its label) each time the item becomes active.
    void OnEnable() override;

    // The statistics' "scene data created" event and the component that owns it; set when the
    // screen is composed. The event is reached only while its owner is alive.
    void SetSceneDataCreated(engine::Component* owner, engine::Event<>* event);

    // Subscribes OnClick() to the scene data event (once; nothing when none is set).
    void Register();
    bool IsRegistered() const { return listener_ != 0 && owner_; }

    void OnDestroy() override;

protected:
    // Removes the subscription; each OnClick() calls it first.
    void Unsubscribe();

private:
    engine::Handle<engine::Component> owner_;
    engine::Event<>* event_ = nullptr;
    engine::ListenerId listener_ = 0;
};

}  // namespace orvana

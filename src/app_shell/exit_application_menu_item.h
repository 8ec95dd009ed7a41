// The ground menu's quit item. Quitting waits for the visit's statistics: Register() ties
// OnClick() to the event raised once they were posted, and OnClick() quits.
#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"

namespace orvana {

class ExitApplicationMenuItem : public engine::Component {
public:
    // The statistics' "scene data created" event and the component that owns it; set when the
    // screen is composed. The event is reached only while its owner is alive.
    void SetSceneDataCreated(engine::Component* owner, engine::Event<>* event);

    // Subscribes OnClick() to the scene data event (once; nothing when none is set).
    void Register();
    // Removes the subscription and quits the application.
    void OnClick();

    bool IsRegistered() const { return listener_ != 0 && owner_; }

    void OnDestroy() override;

private:
    void Unsubscribe();

    engine::Handle<engine::Component> owner_;
    engine::Event<>* event_ = nullptr;
    engine::ListenerId listener_ = 0;
};

}  // namespace orvana

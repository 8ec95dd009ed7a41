// The subscription is released when the item goes away, so the event never calls a destroyed
// item; an event whose owner is gone is not touched.
#include "src/app_shell/exit_application_menu_item.h"

#include "engine/core/world.h"

namespace orvana {

void ExitApplicationMenuItem::SetSceneDataCreated(engine::Component* owner,
                                                  engine::Event<>* event) {
    Unsubscribe();
    owner_ = owner;
    event_ = owner ? event : nullptr;
}

void ExitApplicationMenuItem::Register() {
    if (!owner_ || !event_ || listener_ != 0)
        return;
    listener_ = event_->AddListener([this] { OnClick(); });
}

void ExitApplicationMenuItem::OnClick() {
    Unsubscribe();
    engine::World& world = GetWorld();
    if (!world.QuitRequested())
        world.Quit();
}

void ExitApplicationMenuItem::OnDestroy() {
    Unsubscribe();
}

void ExitApplicationMenuItem::Unsubscribe() {
    if (listener_ != 0 && owner_ && event_)
        event_->RemoveListener(listener_);
    listener_ = 0;
}

}  // namespace orvana

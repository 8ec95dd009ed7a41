// The scene data subscription of the leaving menu items.
#include "src/app_shell/scene_data_menu_item.h"

namespace orvana {

void SceneDataMenuItem::OnEnable() {
    Init();
}

void SceneDataMenuItem::SetSceneDataCreated(engine::Component* owner, engine::Event<>* event) {
    // Must come before the fields change: the listener id belongs to the old event and could not
    // be removed through the new one.
    Unsubscribe();
    owner_ = owner;
    event_ = owner ? event : nullptr;
}

void SceneDataMenuItem::Register() {
    if (!owner_ || !event_ || listener_ != 0)
        return;
    listener_ = event_->AddListener([this] { OnClick(); });
}

void SceneDataMenuItem::OnDestroy() {
    Unsubscribe();
}

void SceneDataMenuItem::Unsubscribe() {
    // event_ is a raw pointer into the owner, so the owner's handle is tested before it is used.
    if (listener_ != 0 && owner_ && event_)
        event_->RemoveListener(listener_);
    listener_ = 0;
}

}  // namespace orvana

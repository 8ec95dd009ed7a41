#include "src/scene_runtime/orvana_state_manager.h"

#include <utility>

namespace orvana {

engine::Event<std::string_view>& OrvanaStateManager::AnyStateChanged() {
    static engine::Event<std::string_view> event;
    return event;
}

void OrvanaStateManager::setState(std::shared_ptr<IOrvanaState> state) {
    if (state_)
        state_->Stop();
    state_ = std::move(state);
    if (state_)
        state_->Start();
    AnyStateChanged().Invoke(state_ ? state_->Name() : std::string_view());
}

void OrvanaStateManager::Update() {
    if (state_)
        state_->Update();
}

void OrvanaBlankSkyState::Start() {
    if (engine::GameObject* sphere = gallerySphere.Get())
        sphere->SetActive(true);
}

void OrvanaBlankSkyState::Stop() {
    if (engine::GameObject* sphere = gallerySphere.Get())
        sphere->SetActive(false);
}

}  // namespace orvana

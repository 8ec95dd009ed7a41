// The gazer's frame: cast, select, tell the response; nothing while it is not gazing.
#include "src/scene_runtime/gazer.h"

#include "engine/core/game_object.h"
#include "src/scene_runtime/raycast_based_selector.h"

namespace orvana {

// Each part is found by its interface but held as a component handle, so Update has to cast it
// back before use; a part the object lacks leaves its handle null.
void Gazer::Awake() {
    ray_provider_ = dynamic_cast<engine::Component*>(GetComponent<IRayProvider>());
    selector_ = dynamic_cast<engine::Component*>(GetComponent<ISelector>());
    selection_response_ = dynamic_cast<engine::Component*>(GetComponent<ISelectionResponse>());
}

void Gazer::Update() {
    if (!is_gazing_)
        return;
    auto* provider = dynamic_cast<IRayProvider*>(ray_provider_.Get());
    auto* selector = dynamic_cast<ISelector*>(selector_.Get());
    if (!provider || !selector)
        return;
    auto* response = dynamic_cast<ISelectionResponse*>(selection_response_.Get());
    // The old selection is let go before the new ray is checked, so an object that stays under the
    // ray gets OnDeselect and then OnSelect every frame. Without a response the selection is still
    // tracked.
    if (engine::GameObject* previous = current_selection_.Get(); previous && response)
        response->OnDeselect(&previous->GetTransform());
    selector->Check(provider->CreateRay());
    engine::Transform* selection = selector->GetSelection();
    current_selection_ = selection ? &selection->GetGameObject() : nullptr;
    if (selection && response)
        response->OnSelect(selection);
}

}  // namespace orvana

/*
 * While gazing is on, each update asks the provider for a ray, lets the selector check it and
 * reports the selected transform to the response. Provider and selector are both required; the
 * response is optional.
 */
#include "src/scene_runtime/gazer.h"

#include "engine/core/game_object.h"
#include "src/scene_runtime/raycast_based_selector.h"

namespace orvana {

void Gazer::Awake() {
    // Looked up by interface but kept as a component handle, so Update has to cast back.
    _rayProvider = dynamic_cast<engine::Component*>(GetComponent<IRayProvider>());
    _selector = dynamic_cast<engine::Component*>(GetComponent<ISelector>());
    _selectionResponse = dynamic_cast<engine::Component*>(GetComponent<ISelectionResponse>());
}

void Gazer::Update() {
    if (!_isGazing)
        return;
    auto* provider = dynamic_cast<IRayProvider*>(_rayProvider.Get());
    auto* selector = dynamic_cast<ISelector*>(_selector.Get());
    if (!provider || !selector)
        return;
    auto* response = dynamic_cast<ISelectionResponse*>(_selectionResponse.Get());
    // Deselecting comes before the new check, so an object that stays selected receives both calls
    // on each update.
    if (engine::GameObject* previous = _currentSelection.Get(); previous && response)
        response->OnDeselect(&previous->GetTransform());
    selector->Check(provider->CreateRay());
    engine::Transform* selection = selector->GetSelection();
    _currentSelection = selection ? &selection->GetGameObject() : nullptr;
    if (selection && response)
        response->OnSelect(selection);
}

}  // namespace orvana

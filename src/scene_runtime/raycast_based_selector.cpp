#include "src/scene_runtime/raycast_based_selector.h"

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/player.h"

namespace orvana {

engine::Ray EyeRayProvider::CreateRay() {
    if (!_eyeTransform) {
        engine::GameObject* camera = MainCameraObject(GetWorld());
        _eyeTransform = camera ? camera : &GetGameObject();
    }
    const engine::Transform& transform = _eyeTransform->GetTransform();
    return {transform.Position(), transform.Forward()};
}

void RaycastBasedSelector::Check(const engine::Ray& ray) {
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Of(GetWorld());
    engine::RaycastHit ui_hit;
    UIBlockRaycast = physics.Raycast(ray, ui_hit, kRayLength, UILayer);
    _selection = nullptr;
    if (UIBlockRaycast)
        return;
    _selections.clear();
    _distancesToPlayer.clear();

    _hit = {};
    if (physics.Raycast(ray, _hit, kRayLength, LayerToCheck)) {
        engine::GameObject* hit = _hit.GetGameObject();
        if (hit && (TagToCheck.empty() || hit->Tag() == TagToCheck))
            _selection = hit;
    }

    _multiHits = physics.RaycastAll(ray, kRayLength, engine::LayerMask::Everything());
    const engine::Vector3 own = GetTransform().Position();
    for (const engine::RaycastHit& hit : _multiHits) {
        engine::GameObject* object = hit.GetGameObject();
        if (!object)
            continue;
        _selections.emplace_back(object);
        _distancesToPlayer.push_back(glm::distance(hit.point, own));
    }
}

engine::Transform* RaycastBasedSelector::GetSelection() {
    engine::GameObject* selection = _selection.Get();
    return selection ? &selection->GetTransform() : nullptr;
}

std::vector<engine::Transform*> RaycastBasedSelector::GetSelections() {
    std::vector<engine::Transform*> selections;
    for (const auto& handle : _selections) {
        if (engine::GameObject* object = handle.Get())
            selections.push_back(&object->GetTransform());
    }
    return selections;
}

engine::Transform* RaycastBasedSelector::GetMostPrioritizedSelection() {
    const int best = MostPrioritizedIndex(_distancesToPlayer);
    if (best < 0)
        return nullptr;
    engine::GameObject* object = _selections[static_cast<std::size_t>(best)].Get();
    return object ? &object->GetTransform() : nullptr;
}

int MostPrioritizedIndex(const std::vector<float>& distances) {
    if (distances.empty())
        return -1;
    int best = 0;
    float nearest = RaycastBasedSelector::kNoDistance;
    for (std::size_t i = 0; i < distances.size(); ++i) {
        if (distances[i] < nearest) {
            nearest = distances[i];
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool IsInteractive(engine::Transform& selection) {
    return selection.GetGameObject().Tag() == "Interaction" || FindInteraction(selection);
}

InteractionObject* FindInteraction(engine::Transform& selection) {
    return selection.GetGameObject().GetComponentInParent<InteractionObject>();
}

}  // namespace orvana

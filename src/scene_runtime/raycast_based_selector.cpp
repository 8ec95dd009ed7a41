// The two casts of a check, the ranking of hits by distance and the eye's ray.
#include "src/scene_runtime/raycast_based_selector.h"

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/pointer_raycast.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/player.h"

namespace orvana {

// Casts a pointer ray into the scene and keeps what it meets for later questions. CreateRay
// supplies the ray and remembers the object it starts from; Check takes a ray and stores the
// results, and the getters read those without casting again. The single selection and the ranked
// list come from separate casts, so they can name different objects. Results are held as handles,
// and the getters look their objects up anew.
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
    // The pointer rests on UI when the ray meets a shown element that takes the pointer (the
    // walk the window draws), or a collider on the UI layers.
    engine::RaycastHit ui_hit;
    UIBlockRaycast =
        engine::RayRestsOnUi(GetWorld(), ray) || physics.Raycast(ray, ui_hit, kRayLength, UILayer);
    selection_ = nullptr;
    if (UIBlockRaycast)
        return;
    // A UI hit returns before this point: selection_ is already null, but the lists and the stored
    // hits still hold the previous check's results, so UIBlockRaycast must be read along with
    // them.
    selections_.clear();
    distances_to_player_.clear();

    hit_ = {};
    if (physics.Raycast(ray, hit_, kRayLength, LayerToCheck)) {
        engine::GameObject* hit = hit_.GetGameObject();
        if (hit && (TagToCheck.empty() || hit->Tag() == TagToCheck))
            selection_ = hit;
    }

    multi_hits_ = physics.RaycastAll(ray, kRayLength, engine::LayerMask::Everything());
    const engine::Vector3 own = GetTransform().Position();
    for (const engine::RaycastHit& hit : multi_hits_) {
        engine::GameObject* object = hit.GetGameObject();
        if (!object)
            continue;
        // Both lists grow together, since an index found in the distances is used on selections_;
        // a hit without an object must enter neither. The distance runs from the selector's own
        // position, not from the ray's origin.
        selections_.emplace_back(object);
        distances_to_player_.push_back(glm::distance(hit.point, own));
    }
}

engine::Transform* RaycastBasedSelector::GetSelection() {
    engine::GameObject* selection = selection_.Get();
    return selection ? &selection->GetTransform() : nullptr;
}

std::vector<engine::Transform*> RaycastBasedSelector::GetSelections() {
    std::vector<engine::Transform*> selections;
    for (const auto& handle : selections_) {
        if (engine::GameObject* object = handle.Get())
            selections.push_back(&object->GetTransform());
    }
    return selections;
}

engine::Transform* RaycastBasedSelector::GetMostPrioritizedSelection() {
    const int best = MostPrioritizedIndex(distances_to_player_);
    if (best < 0)
        return nullptr;
    engine::GameObject* object = selections_[static_cast<std::size_t>(best)].Get();
    return object ? &object->GetTransform() : nullptr;
}

int MostPrioritizedIndex(const std::vector<float>& distances) {
    if (distances.empty())
        return -1;
    int best = 0;
    float nearest = RaycastBasedSelector::kNoDistance;
    // Distances of 5, 3 and 3 give index 1; 1200 and 1000 give 0, as neither is below 999.
    for (std::size_t i = 0; i < distances.size(); ++i) {
        if (distances[i] < nearest) {
            nearest = distances[i];
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool IsInteractive(engine::Transform& selection) {
    // The tag counts on the object itself only, while the component may sit on an ancestor.
    return selection.GetGameObject().Tag() == "Interaction" || FindInteraction(selection);
}

InteractionObject* FindInteraction(engine::Transform& selection) {
    return selection.GetGameObject().GetComponentInParent<InteractionObject>();
}

}  // namespace orvana

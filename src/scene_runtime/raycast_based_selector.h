// The pointer's parts: a ray provider (the eye), a selector that casts the ray into the scene and
// ranks what it hits, and a selection response told what a tap selects. The selector casts twice:
// one hit on chosen layers (what a tap selects) and all hits on every layer (what the gaze dwells
// on, nearest first).
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace engine {
class Transform;
}

namespace orvana {

class InteractionObject;

class IRayProvider {
public:
    virtual ~IRayProvider() = default;
    virtual engine::Ray CreateRay() = 0;
};

class ISelector {
public:
    virtual ~ISelector() = default;
    virtual void Check(const engine::Ray& ray) = 0;
    virtual engine::Transform* GetSelection() = 0;
    virtual std::vector<engine::Transform*> GetSelections() = 0;
    virtual engine::Transform* GetMostPrioritizedSelection() = 0;
};

class ISelectionResponse {
public:
    virtual ~ISelectionResponse() = default;
    virtual void OnSelect(engine::Transform* selection) = 0;
    virtual void OnDeselect(engine::Transform* selection) = 0;
    // Switched off while a quiz runs; a response without that notion ignores it.
    virtual void Enable(bool enabled) { (void)enabled; }
};

// The ray from the eye along its forward axis.
class EyeRayProvider : public engine::Component, public IRayProvider {
public:
    // The eye; when not set, the main camera (found once), else the provider's own object.
    engine::Handle<engine::GameObject> _eyeTransform;

    engine::Ray CreateRay() override;
};

class RaycastBasedSelector : public engine::Component, public ISelector {
public:
    static constexpr float kRayLength = 200;
    // The starting best of the nearest-hit scan: hits this far or farther never win over the first.
    static constexpr float kNoDistance = 999;

    // True when the last check found the pointer resting on a UI element.
    bool UIBlockRaycast = false;
    engine::LayerMask LayerToCheck = engine::LayerMask::DefaultRaycastLayers();
    // When not empty, the single hit must bear this tag.
    std::string TagToCheck;
    // Besides the shown UI, what counts as the pointer resting on UI: a hit on these layers.
    engine::LayerMask UILayer = engine::LayerMask::Of(engine::LayerMask::kUI);

    void Check(const engine::Ray& ray) override;
    engine::Transform* GetSelection() override;
    std::vector<engine::Transform*> GetSelections() override;
    engine::Transform* GetMostPrioritizedSelection() override;

    const std::vector<float>& DistancesToPlayer() const { return distances_to_player_; }
    const engine::RaycastHit& LastHit() const { return hit_; }
    const std::vector<engine::RaycastHit>& LastHits() const { return multi_hits_; }

private:
    engine::Handle<engine::GameObject> selection_;
    std::vector<engine::Handle<engine::GameObject>> selections_;
    std::vector<float> distances_to_player_;
    engine::RaycastHit hit_;
    std::vector<engine::RaycastHit> multi_hits_;
};

// The nearest of `distances` (index into them): strictly smaller than every earlier one and
// than 999; ties and far hits keep the earlier entry. -1 when empty.
int MostPrioritizedIndex(const std::vector<float>& distances);

// Whether the gaze may dwell on this transform: tagged "Interaction", or it or an ancestor
// carries an interaction.
bool IsInteractive(engine::Transform& selection);
// The nearest interaction on the transform or its ancestors, or null.
InteractionObject* FindInteraction(engine::Transform& selection);

}  // namespace orvana

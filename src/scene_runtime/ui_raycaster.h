// Highlights the world-space button the view ray rests on, and only that one.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/layer_mask.h"

namespace orvana {

class CustomButton;

class UIRaycaster : public engine::Component {
public:
    static constexpr float kRayLength = 100;

    // The eye; when not set, the main camera (found once), else its own object.
    engine::Handle<engine::GameObject> eyePosition;
    engine::LayerMask UILayer = engine::LayerMask::Of(engine::LayerMask::kUI);

    void Update() override;
    CustomButton* CurrentUI() const { return current_.Get(); }

private:
    engine::Handle<CustomButton> current_;
};

}  // namespace orvana

// A continuous selector built from the pointer's parts: every frame it selects what its ray's
// single hit finds and tells its selection response; no dwell, no activation.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace orvana {

class Gazer : public engine::Component {
public:
    bool GazeAtStartup = true;

    // Finds the ray provider, selector and selection response on its own object.
    void Awake() override;
    void Start() override { is_gazing_ = GazeAtStartup; }
    void Update() override;

    bool IsGazing() const { return is_gazing_; }
    void SetGazing(bool gazing) { is_gazing_ = gazing; }
    engine::GameObject* CurrentSelection() const { return current_selection_.Get(); }

private:
    bool is_gazing_ = false;
    engine::Handle<engine::GameObject> current_selection_;
    engine::Handle<engine::Component> ray_provider_;
    engine::Handle<engine::Component> selector_;
    engine::Handle<engine::Component> selection_response_;
};

}  // namespace orvana

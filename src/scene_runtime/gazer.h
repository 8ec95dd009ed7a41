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
    void Start() override { _isGazing = GazeAtStartup; }
    void Update() override;

    bool IsGazing() const { return _isGazing; }
    void SetGazing(bool gazing) { _isGazing = gazing; }
    engine::GameObject* CurrentSelection() const { return _currentSelection.Get(); }

private:
    bool _isGazing = false;
    engine::Handle<engine::GameObject> _currentSelection;
    engine::Handle<engine::Component> ray_provider_;
    engine::Handle<engine::Component> selector_;
    engine::Handle<engine::Component> selection_response_;
};

}  // namespace orvana

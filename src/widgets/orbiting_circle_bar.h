// An endless "busy" spinner: a ring of small bars over which a fading tail runs clockwise, one
// bar every 0.02 seconds. Switched off and on again, it continues from the step where it stopped.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"

namespace orvana {

class OrbittingCircleBar : public engine::Component {
public:
    static constexpr double kStepSeconds = 0.02;

    std::int32_t smoothness = 12;  // bars on the ring and steps of one revolution
    float radiusMultiplier = 1;
    std::int32_t orbitLength = 4;  // lit tail, in bars
    std::vector<engine::Handle<engine::RectTransform>> bars;
    std::vector<engine::Handle<engine::Image>> images;
    engine::Color invisibleColor{1, 1, 1, 0};
    engine::Color visibleColor{1, 1, 1, 1};

    void startOrbit();
    void stopOrbit();
    bool IsOrbiting() const { return IsTaskRunning(orbit_loop_); }
    // The step the loop colours next, 0 to smoothness - 1.
    std::int32_t NextStep() const { return next_step_; }

    // Places bar i on the ring: bar 0 at the top, indices running clockwise.
    void LayOut();
    // Colours the tail of one step; the head (brightest) is orbitLength - 1 bars after `step`.
    void ColourStep(std::int32_t step);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Task OrbitLoop();

    engine::TaskId orbit_loop_ = 0;
    std::int32_t next_step_ = 0;  // kept across stops, so the loop resumes where it was
    bool laid_out_ = false;       // Start ran: later activations resume the loop themselves
};

}  // namespace orvana

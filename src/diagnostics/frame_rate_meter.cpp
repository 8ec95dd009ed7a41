// The frame's duration is the clock's unscaled delta, so a paused time scale does not read as
// an infinite rate.
#include "src/diagnostics/frame_rate_meter.h"

#include "engine/core/world.h"

namespace orvana {

void FPSTest::Update() {
    const double delta = GetWorld().GetClock().UnscaledDeltaTime();
    if (delta > 0)
        fps_ = static_cast<float>(1.0 / delta);
}

}  // namespace orvana

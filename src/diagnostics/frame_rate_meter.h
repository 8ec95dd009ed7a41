// Frames per second of the last frame, for on-screen diagnostics.
#pragma once

#include "engine/core/component.h"

namespace orvana {

class FPSTest : public engine::Component {
public:
    // 1 / the last frame's unscaled duration; 0 until a frame with a duration has run.
    float Fps() const { return fps_; }

    void Update() override;

private:
    float fps_ = 0;
};

}  // namespace orvana

// Keeps its object where the main camera is (its position only, not its turn), for what must
// surround the viewer wherever they stand, like a panoramic picture's sphere.
#pragma once

#include "engine/core/component.h"

namespace engine {

class FollowCameraPosition : public Component {
public:
    void LateUpdate() override;
};

}  // namespace engine

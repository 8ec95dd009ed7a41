// The Android back key quits the application: the key arrives as the escape key.
#pragma once

#include "engine/core/component.h"

namespace orvana {

class OrvanaQuit : public engine::Component {
public:
    // When the escape key was pressed in this frame, quits the application.
    void Update() override;
};

}  // namespace orvana

// The Android back key quits the application: the key arrives as the escape key.
#pragma once

#include "engine/core/component.h"
#include "src/app_shell/leave_gate.h"

namespace orvana {

class OrvanaQuit : public engine::Component {
public:
    // Set on the viewer screens: the quit waits for the visit's post.
    LeaveGate beforeLeaving;

    // When the escape key was pressed in this frame, quits the application.
    void Update() override;
};

}  // namespace orvana

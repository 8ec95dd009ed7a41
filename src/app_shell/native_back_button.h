// The headset controller's app button: on each screen it either quits the application or goes
// back to the gallery, as the screen's composition chooses.
#pragma once

#include "engine/core/component.h"
#include "src/app_shell/leave_gate.h"

namespace orvana {

class NativeBackButton : public engine::Component {
public:
    enum class Action { GO_TO_GALLERY = 0, EXIT_APPLICATION = 1 };

    Action action = Action::GO_TO_GALLERY;
    // Set on the viewer screens: leaving waits for the visit's post.
    LeaveGate beforeLeaving;

    // When the app button went down in this frame: quits, or loads the "Gallery" screen.
    void Update() override;
};

}  // namespace orvana

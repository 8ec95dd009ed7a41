// The Android back key quits the application: the key arrives as the escape key. In a lesson on
// the desktop, where the key is pressed more easily by mistake, it asks first.
#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "src/app_shell/leave_gate.h"

namespace engine {
class World;
}

namespace orvana {

class OrvanaQuit : public engine::Component {
public:
    static constexpr std::string_view kQuestion = "Leave the lesson and quit Orvana Lab?";
    static constexpr std::string_view kYes = "Yes";
    static constexpr std::string_view kNo = "No";

    // Set on the viewer screens: the quit waits for the visit's post.
    LeaveGate beforeLeaving;

    // Whether the back key asks before it leaves a lesson (a screen that sets beforeLeaving), for
    // the rest of the run; the desktop window turns it on, headless runs quit at once.
    static void AskBeforeQuittingLessons(engine::World& world, bool ask);

    // When the escape key was pressed in this frame: quits the application, or in a lesson that
    // asks, shows the question (native dialog) whose Yes quits and whose No stays.
    void Update() override;

private:
    bool asking_ = false;
};

}  // namespace orvana

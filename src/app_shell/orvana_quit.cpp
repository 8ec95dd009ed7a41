// Quitting goes through the world, so every live component sees OnApplicationQuit first; a
// confirmed quit from a lesson still posts the visit first, through the lesson's gate.
#include "src/app_shell/orvana_quit.h"

#include <string>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "src/app_shell/native_dialog.h"

namespace orvana {
namespace {

// Turns a press of the escape key into a quit, at once or after a question. The question appears
// only when this component has a leave gate and the flag below, kept in the world's run state, is
// on. Both ways end in the same closure, which leaves through the gate if there is one.
struct QuitQuestion {
    bool askInLessons = false;
};

}  // namespace

void OrvanaQuit::AskBeforeQuittingLessons(engine::World& world, bool ask) {
    world.RunState<QuitQuestion>().askInLessons = ask;
}

void OrvanaQuit::Update() {
    engine::World& world = GetWorld();
    if (!world.GetInput().GetKeyDown("escape") || world.QuitRequested() || asking_)
        return;
    // The gate is copied and may run the leave much later, so QuitRequested() is checked again at
    // that point.
    auto quit = [&world, gate = beforeLeaving] {
        LeaveThrough(gate, [&world] {
            if (!world.QuitRequested())
                world.Quit();
        });
    };
    if (!beforeLeaving || !world.RunState<QuitQuestion>().askInLessons) {
        quit();
        return;
    }
    // Only No clears this. After Yes it stays set, so further presses are ignored while the gate
    // still holds the leave.
    asking_ = true;
    // The answer arrives in a later frame, when this component may be gone; then neither button
    // does anything.
    engine::Handle<OrvanaQuit> self(this);
    AndroidDialog::Show(std::string(kQuestion),
                        AndroidDialog::Option{std::string(kYes),
                                              [self, quit] {
                                                  if (self)
                                                      quit();
                                              }},
                        AndroidDialog::Option{std::string(kNo), [self] {
                                                  if (OrvanaQuit* back_key = self.Get())
                                                      back_key->asking_ = false;
                                              }});
}

}  // namespace orvana

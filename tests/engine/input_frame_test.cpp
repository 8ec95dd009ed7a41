// Fed input becomes the next frame's state: keys for one frame, button edges once per press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace {

class InputProbe : public engine::Component {
public:
    // One entry per Update, empty when nothing was reported, so positions in the list match frame
    // numbers.
    std::vector<std::string> seen;
    void Update() override {
        const engine::Input& input = GetWorld().GetInput();
        std::string frame;
        if (input.GetKeyDown("escape"))
            frame += "escape ";
        if (input.GetAppButtonDown())
            frame += "app-down ";
        if (input.GetAppButton())
            frame += "app-held ";
        if (input.GetPrimaryDown())
            frame += "primary-down ";
        seen.push_back(frame);
    }
};

TEST(InputFrames, FedInputIsSeenByTheNextFrameOnly) {
    engine::World world;
    auto* probe = world.CreateGameObject("Probe")->AddComponent<InputProbe>();
    engine::Input& input = world.GetInput();
    // The key is never released, yet only frame one reports it. Frame two still sees the app
    // button held but no new edge, and frame three, after its release, sees nothing. The primary
    // button stays pressed throughout and gives one edge.
    input.PressKey("escape");
    input.SetAppButtonPressed(true);
    input.SetPrimaryPressed(true);
    world.Step();
    world.Step();
    input.SetAppButtonPressed(false);
    world.Step();
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"escape app-down app-held primary-down ",
                                                     "app-held ", ""}));
}

}  // namespace

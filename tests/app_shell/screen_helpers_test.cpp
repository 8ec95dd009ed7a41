// The small helpers shared by the screens: a quiet toggle change, clone tags and array tails.
#include "src/app_shell/screen_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace orvana {
namespace {

using Extender::Extensions;

// Checks the helpers by their visible results: which listeners hear a change, and what text or
// elements remain. The toggle test uses two toggles in one group, because switching b on also
// switches a off, and only b's listeners may be silenced on the way. The text and array test walks
// through the edge cases.
TEST(Extensions, SafeIsOnSetterChangesTheToggleWithoutItsListenersAndKeepsThem) {
    engine::World world;
    auto* group = world.CreateGameObject("Group")->AddComponent<engine::ToggleGroup>();
    auto* a = world.CreateGameObject("A")->AddComponent<engine::Toggle>();
    auto* b = world.CreateGameObject("B")->AddComponent<engine::Toggle>();
    a->SetGroup(group);
    b->SetGroup(group);
    // Switched on before any listener is added, so heard holds nothing from the setup.
    a->SetIsOn(true);
    std::vector<std::string> heard;
    a->onValueChanged.AddListener([&](bool on) { heard.push_back(on ? "a on" : "a off"); });
    b->onValueChanged.AddListener([&](bool on) { heard.push_back(on ? "b on" : "b off"); });

    Extensions::SafeIsOnSetter(*b, true);
    EXPECT_TRUE(b->IsOn());
    EXPECT_FALSE(a->IsOn()) << "the group still keeps one toggle on";
    EXPECT_EQ(heard, std::vector<std::string>{"a off"}) << "only b's own listeners were detached";
    heard.clear();
    b->SetIsOn(false);
    EXPECT_EQ(heard, std::vector<std::string>{"b off"}) << "b's listeners are back";
}

TEST(Extensions, RemoveCloneTagAndSplice) {
    EXPECT_EQ(Extensions::RemoveCloneTag("Portal(Clone)"), "Portal");
    // Tags are removed wherever they stand, not just at the end, and repeated ones all go.
    EXPECT_EQ(Extensions::RemoveCloneTag("Popup(Clone)(Clone) Info(Clone)"), "Popup Info");
    EXPECT_EQ(Extensions::RemoveCloneTag("Plain"), "Plain");
    const std::vector<int> source = {1, 2, 3, 4};
    // The number is how many elements to drop from the front: 1 leaves {2, 3, 4}. Dropping 4 of 4,
    // or 99, gives an empty result and no out-of-range access.
    EXPECT_EQ(Extensions::Splice(source, 1), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(Extensions::Splice(source, 0), source);
    EXPECT_TRUE(Extensions::Splice(source, 4).empty());
    EXPECT_TRUE(Extensions::Splice(source, 99).empty());
}

}  // namespace
}  // namespace orvana

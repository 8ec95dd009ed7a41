// What a viewer screen shows while its lesson loads, measured by the layout check in the window's
// views and in each eye of the headset: the loading card's texts inside it, apart and readable,
// the progress rings drawn as rings (a radial fill without a sprite is a solid disc over the
// percentages), and the card standing in the world so that each eye sees it whole.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/layout_check.h"
#include "engine/ui/ui_layout.h"
#include "src/screens/screens.h"
#include "src/screens/viewer_screens.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

TEST(ViewerLayout, TheLoadingCardReadsInTheWindowAndInEachEye) {
    testing::LoadTestEnvironment env;
    testing::TestWorld world;
    RegisterScreens(world);
    world.LoadScene(std::string(kViewerScreens[0].name));
    world.StepFrames(2);
    for (bool stereo : {false, true}) {
        for (const engine::LayoutView& view : engine::LayoutViewsFor(stereo)) {
            const engine::LayoutReport report = engine::CheckLayout(world, view);
            EXPECT_TRUE(report.problems.empty())
                << view.name << ": " << ::testing::PrintToString(report.problems);
            int loading = 0;
            for (const engine::LaidOutText& text : report.texts)
                loading += text.path.rfind("Loading Canvas/", 0) == 0;
            EXPECT_GE(loading, 2) << view.name << ": the percentage and the caption";
        }
    }
    engine::GameObject* panel = world.Find(ViewerObjectNames::LoadingPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(engine::OnOverlayCanvas(*panel)) << "in the world, read by either eye";
    for (const char* ring : {"Outer Ring", "Inner Ring"}) {
        engine::GameObject* object = world.Find(ring);
        ASSERT_NE(object, nullptr) << ring;
        EXPECT_NE(object->GetComponent<engine::Image>()->sprite, nullptr) << ring;
    }
}

}  // namespace
}  // namespace orvana

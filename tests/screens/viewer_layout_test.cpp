// What a viewer screen shows, measured by the layout check in the window's views and in each eye
// of the headset: the loading card while the lesson loads (its texts inside it, apart and
// readable, the progress rings drawn as rings: a radial fill without a sprite is a solid disc
// over the percentages), standing in the world so that each eye sees it whole; and the cards the
// end-to-end cases cannot bring about with the sample lessons, each shown with its longest text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

// A composed object by name, shown or hidden.
engine::GameObject* ComposedObject(engine::World& world, std::string_view name) {
    for (engine::RectTransform* rect : world.FindObjectsOfType<engine::RectTransform>(true)) {
        if (rect->GetGameObject().Name() == name)
            return &rect->GetGameObject();
    }
    return nullptr;
}

TEST(ViewerLayout, TheCardsOfRareStatesReadInTheWindowAndInEachEye) {
    testing::LoadTestEnvironment env;
    testing::TestWorld world;
    RegisterScreens(world);
    world.LoadScene(std::string(kViewerScreens[0].name));
    world.StepFrames(2);
    // The loading card hides; the cards stand where it stood.
    world.Find(ViewerObjectNames::LoadingPanel)->SetActive(false);
    struct Card {
        const char* name;
        const char* text;  // written into its message; null keeps the composed one
    };
    const Card cards[] = {
        {"Video Offline Notice", nullptr},
        {"Video Empty Notice", nullptr},
        {"Connection Lost Notice", nullptr},
        {"Portal Error Panel", "Target scene is not downloaded : Laboratorium Virtual"},
        {"Portal Failed Panel", nullptr},
        {"Quiz Error Panel",
         "Error : No Question Data available, please check your quiz data or "
         "internet connection and try again again"},
        {"Session Expired Panel", nullptr},
        {"Submission Failed Panel", nullptr},
        {"Quiz Loading Panel", nullptr},
        {"Submitting Answers Panel", nullptr},
    };
    for (const Card& card : cards) {
        engine::GameObject* object = ComposedObject(world, card.name);
        ASSERT_NE(object, nullptr) << card.name;
        if (card.text)
            object->GetComponentInChildren<engine::Text>(true)->SetText(card.text);
        object->SetActive(true);
        world.StepFrames(2);
        for (bool stereo : {false, true}) {
            for (const engine::LayoutView& view : engine::LayoutViewsFor(stereo)) {
                const engine::LayoutReport report = engine::CheckLayout(world, view);
                EXPECT_TRUE(report.problems.empty()) << card.name << ", " << view.name << ": "
                                                     << ::testing::PrintToString(report.problems);
                bool shown = false;
                for (const engine::LaidOutText& text : report.texts)
                    shown = shown || text.path.rfind(std::string(card.name) + "/", 0) == 0;
                EXPECT_TRUE(shown) << card.name << " is read in " << view.name;
            }
        }
        object->SetActive(false);
    }
}

}  // namespace
}  // namespace orvana

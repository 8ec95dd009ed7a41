// Where the viewer screens' shown overlay texts sit in the default 1280 x 720 window: no two of
// them overlap (they once all sat on the screen's centre), all stay on a smaller or larger screen,
// and the progress rings carry a ring sprite (a radial fill without one is drawn as a solid disc
// over the percentages).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ui/ui_layout.h"
#include "src/screens/screens.h"
#include "src/screens/viewer_screens.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

bool Overlap(const engine::ScreenRect& a, const engine::ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(ViewerLayout, OverlayTextsDoNotOverlapAndTheRingsAreRings) {
    testing::LoadTestEnvironment env;
    testing::TestWorld world;
    RegisterScreens(world);
    world.LoadScene(std::string(kViewerScreens[0].name));
    world.StepFrames(2);
    struct Placed {
        std::string name;
        engine::ScreenRect rect;
    };
    std::vector<Placed> texts;
    for (engine::Text* text : world.FindObjectsOfType<engine::Text>()) {
        const engine::GameObject& object = text->GetGameObject();
        const auto* rect = object.GetComponent<engine::RectTransform>();
        if (rect && engine::OnOverlayCanvas(object))
            texts.push_back({object.Name(), engine::CanvasRectOf(*rect, 1280, 720)});
    }
    ASSERT_GE(texts.size(), 6u) << "the diagnostics and the loading panel's texts";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(Overlap(texts[i].rect, texts[j].rect))
                << texts[i].name << " and " << texts[j].name;
    }
    // Scaled with the window, every text stays on the screen at the common sizes.
    for (const auto& [width, height] : {std::pair{640.0f, 360.0f}, std::pair{1920.0f, 1080.0f}}) {
        for (engine::Text* text : world.FindObjectsOfType<engine::Text>()) {
            const auto* rect = text->GetGameObject().GetComponent<engine::RectTransform>();
            if (!rect || !engine::OnOverlayCanvas(text->GetGameObject()))
                continue;
            const engine::ScreenRect r = engine::CanvasRectOf(*rect, width, height);
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height)
                << text->GetGameObject().Name() << " at " << width << " x " << height;
        }
    }
    for (const char* ring : {"Outer Ring", "Inner Ring"}) {
        engine::GameObject* object = world.Find(ring);
        ASSERT_NE(object, nullptr) << ring;
        EXPECT_NE(object->GetComponent<engine::Image>()->sprite, nullptr) << ring;
    }
}

}  // namespace
}  // namespace orvana

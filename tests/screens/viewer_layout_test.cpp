// Where the viewer screens' shown overlay texts sit in the default 1280 x 720 window: no two of
// them overlap (they once all sat on the screen's centre), and the progress rings carry a ring
// sprite (a radial fill without one is drawn as a solid disc over the percentages).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui_layout.h"
#include "src/screens/screens.h"
#include "src/screens/viewer_screens.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

bool OnOverlayCanvas(const engine::GameObject& object) {
    for (const engine::Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        if (const auto* canvas = t->GetGameObject().GetComponent<engine::Canvas>())
            return canvas->renderMode != engine::Canvas::RenderMode::WorldSpace;
    }
    return false;
}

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
        if (rect && OnOverlayCanvas(object))
            texts.push_back({object.Name(), engine::CanvasRectOf(*rect, 1280, 720)});
    }
    ASSERT_GE(texts.size(), 6u) << "the diagnostics and the loading panel's texts";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(Overlap(texts[i].rect, texts[j].rect))
                << texts[i].name << " and " << texts[j].name;
    }
    for (const char* ring : {"Outer Ring", "Inner Ring"}) {
        engine::GameObject* object = world.Find(ring);
        ASSERT_NE(object, nullptr) << ring;
        EXPECT_NE(object->GetComponent<engine::Image>()->sprite, nullptr) << ring;
    }
}

}  // namespace
}  // namespace orvana

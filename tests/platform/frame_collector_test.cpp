// The draw list without GL: world canvases in metres around their object, overlays in pixels
// scaled from the reference screen, an untrusted long text capped, the focused control framed,
// broken sub-meshes left out.
#include "engine/platform/frame_collector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "engine/core/world.h"
#include "engine/platform/glyph_atlas.h"
#include "engine/platform/window_front_end.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_layout.h"

namespace engine {
namespace {

class FrameCollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(WindowFrontEnd::DefaultFontFile()))
            GTEST_SKIP() << "the default font is not installed (fonts-dejavu-core)";
        std::string error;
        ASSERT_TRUE(atlas.Load(WindowFrontEnd::DefaultFontFile(), &error)) << error;
    }
    Text* CanvasText(Canvas::RenderMode mode, const std::string& content) {
        GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>()->renderMode = mode;
        GameObject* label = world.CreateGameObject("Label", &canvas->GetTransform());
        label->AddComponent<RectTransform>()->sizeDelta = {200, 40};
        auto* text = label->AddComponent<Text>();
        text->SetText(content);
        return text;
    }
    World world{1.0 / 60.0};
    GlyphAtlas atlas;
    FrameCollector collector{atlas};
    FrameDrawList frame;
};

TEST_F(FrameCollectorTest, WorldCanvasTextSitsInMetresAroundItsObject) {
    Text* text = CanvasText(Canvas::RenderMode::WorldSpace, "Mars");
    text->GetTransform().Parent()->SetPosition({0, 2, 5});
    collector.Collect(world, 640, 360, frame);
    ASSERT_FALSE(frame.worldUi.empty());
    EXPECT_TRUE(frame.overlayUi.empty());
    for (const UiVertex& v : frame.uiVertices) {
        EXPECT_NEAR(v.position.z, 5, 1e-4);
        EXPECT_LT(std::abs(v.position.x), 1.0f) << "200 units are 2 m across";
        EXPECT_NEAR(v.position.y, 2, 0.2f);
    }
}

TEST_F(FrameCollectorTest, OverlongTextIsCappedAndFocusIsFramed) {
    Text* text = CanvasText(Canvas::RenderMode::ScreenSpaceOverlay, std::string(100000, 'x'));
    // A rectangle without size neither wraps nor cuts: only the cap holds the text back.
    text->GetComponent<RectTransform>()->sizeDelta = {0, 0};
    auto* button = text->GetGameObject().AddComponent<Button>();
    world.CreateGameObject("Events")->AddComponent<EventSystem>()->currentSelectedGameObject =
        &button->GetGameObject();
    collector.Collect(world, 640, 360, frame);
    // 4096 glyphs of 6 vertices, and the focus frame's 4 quads.
    EXPECT_EQ(frame.uiVertices.size(), 4096u * 6 + 4 * 6);
    EXPECT_EQ(frame.uiVertices.front().color, glm::vec4(1.0f, 0.8f, 0.1f, 1.0f));
}

// An overlay drawn in a half-size window lands where clicks are tested (CanvasRectOf), and the
// focus frame scales with it.
TEST_F(FrameCollectorTest, OverlayIsDrawnWhereItIsHitTestedAtAnyWindowSize) {
    GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::ScreenSpaceOverlay;
    GameObject* tile = world.CreateGameObject("Tile", &canvas->GetTransform());
    auto* rect = tile->AddComponent<RectTransform>();
    rect->anchoredPosition = {300, 100};
    rect->sizeDelta = {400, 200};
    tile->AddComponent<Image>();
    world.CreateGameObject("Events")->AddComponent<EventSystem>()->currentSelectedGameObject = tile;
    for (const auto& [width, height] : {std::pair{640, 360}, std::pair{1920, 1080}}) {
        collector.Collect(world, width, height, frame);
        const ScreenRect r =
            CanvasRectOf(*rect, static_cast<float>(width), static_cast<float>(height));
        const float scale = OverlayScale(static_cast<float>(width), static_cast<float>(height));
        ASSERT_EQ(frame.uiVertices.size(), 4u * 6 + 6);
        glm::vec2 low(1e9f), high(-1e9f), frame_low(1e9f), frame_high(-1e9f);
        for (std::size_t i = 0; i < frame.uiVertices.size(); ++i) {
            const glm::vec2 p(frame.uiVertices[i].position);
            glm::vec2& lo = i < 24 ? frame_low : low;
            glm::vec2& hi = i < 24 ? frame_high : high;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_NEAR(low.x, r.x, 1e-3);
        EXPECT_NEAR(low.y, r.y, 1e-3);
        EXPECT_NEAR(high.x, r.x + r.width, 1e-3);
        EXPECT_NEAR(high.y, r.y + r.height, 1e-3);
        EXPECT_NEAR(frame_low.x, r.x - 4 * scale, 1e-3) << "the frame is 4 units wide";
        EXPECT_NEAR(frame_high.y, r.y + r.height + 4 * scale, 1e-3);
        EXPECT_NEAR(r.Center().x, width / 2.0f + 300 * scale, 1e-3);
    }
}

TEST_F(FrameCollectorTest, SubMeshPastItsIndicesIsNotDrawn) {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->indices = {0, 1, 2};
    mesh->subMeshes = {{0, 3}, {3, 3}};
    GameObject* object = world.CreateGameObject("Model");
    object->AddComponent<MeshFilter>()->sharedMesh = mesh;
    object->AddComponent<MeshRenderer>();
    collector.Collect(world, 640, 360, frame);
    ASSERT_EQ(frame.meshes.size(), 1u);
    EXPECT_EQ(frame.meshes[0].indexCount, 3u);
}

}  // namespace
}  // namespace engine

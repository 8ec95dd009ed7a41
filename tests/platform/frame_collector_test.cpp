// The draw list without GL: world canvases in metres around their object, overlays in pixels,
// an untrusted long text capped, the focused control framed, broken sub-meshes left out.
#include "engine/platform/frame_collector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/glyph_atlas.h"
#include "engine/platform/window_front_end.h"
#include "engine/ui/event_system.h"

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
    auto* button = text->GetGameObject().AddComponent<Button>();
    world.CreateGameObject("Events")->AddComponent<EventSystem>()->currentSelectedGameObject =
        &button->GetGameObject();
    collector.Collect(world, 640, 360, frame);
    // 4096 glyphs of 6 vertices, and the focus frame's 4 quads.
    EXPECT_EQ(frame.uiVertices.size(), 4096u * 6 + 4 * 6);
    EXPECT_EQ(frame.uiVertices.front().color, glm::vec4(1.0f, 0.8f, 0.1f, 1.0f));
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

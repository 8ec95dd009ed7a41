// The draw list without GL: world canvases in metres around their object, overlays in pixels
// scaled from the reference screen, an untrusted long text capped, the focused control framed,
// broken sub-meshes left out.
#include "engine/platform/frame_collector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/core/world.h"
#include "engine/platform/glyph_atlas.h"
#include "engine/platform/window_front_end.h"
#include "engine/ui/event_system.h"
#include "engine/ui/gaze_reticle.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_style.h"

namespace engine {
namespace {

const glm::vec4 kFocusColour{ui_style::kFocus.r, ui_style::kFocus.g, ui_style::kFocus.b, 1};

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
    // 4096 glyphs of 6 vertices after the focus frame.
    const glm::vec4 focus = kFocusColour;
    const auto framed = std::count_if(frame.uiVertices.begin(), frame.uiVertices.end(),
                                      [&](const UiVertex& v) { return v.color == focus; });
    EXPECT_GT(framed, 0);
    EXPECT_EQ(frame.uiVertices.size() - framed, 4096u * 6);
    EXPECT_EQ(frame.uiVertices.front().color, focus) << "the frame is drawn first";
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
        glm::vec2 low(1e9f), high(-1e9f), frame_low(1e9f), frame_high(-1e9f);
        for (const UiVertex& v : frame.uiVertices) {
            const glm::vec2 p(v.position);
            const bool of_frame = v.color == kFocusColour;
            glm::vec2& lo = of_frame ? frame_low : low;
            glm::vec2& hi = of_frame ? frame_high : high;
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        EXPECT_NEAR(low.x, r.x, 1e-3);
        EXPECT_NEAR(low.y, r.y, 1e-3);
        EXPECT_NEAR(high.x, r.x + r.width, 1e-3);
        EXPECT_NEAR(high.y, r.y + r.height, 1e-3);
        const float w = ui_style::kFocusWidth;
        EXPECT_NEAR(frame_low.x, r.x - w * scale, 1e-3) << "the frame is a few units wide";
        EXPECT_NEAR(frame_high.y, r.y + r.height + w * scale, 1e-3);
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

// A panel with rounded corners is drawn inside its rectangle from the atlas's disc; a control's
// image shows its state, multiplied with its own colour.
TEST_F(FrameCollectorTest, RoundedPanelsStayInsideAndControlsShowTheirState) {
    GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::ScreenSpaceOverlay;
    GameObject* object = world.CreateGameObject("Button", &canvas->GetTransform());
    object->AddComponent<RectTransform>()->sizeDelta = {200, 48};
    auto* image = object->AddComponent<Image>();
    image->color = {0.5f, 0.5f, 0.5f, 1};
    image->cornerRadius = 10;
    auto* button = object->AddComponent<Button>();
    auto* events = world.CreateGameObject("Events")->AddComponent<EventSystem>();

    collector.Collect(world, 1280, 720, frame);
    ASSERT_EQ(frame.uiVertices.size(), 9u * 6) << "nine pieces";
    const GlyphAtlas::Region disc = atlas.Disc();
    for (const UiVertex& v : frame.uiVertices) {
        EXPECT_GE(v.position.x, 540 - 1e-3);
        EXPECT_LE(v.position.x, 740 + 1e-3);
        EXPECT_GE(v.position.y, 336 - 1e-3);
        EXPECT_LE(v.position.y, 384 + 1e-3);
        EXPECT_GE(v.uv.x, disc.u0 - 1e-6);
        EXPECT_LE(v.uv.y, disc.v1 + 1e-6);
    }

    struct Case {
        bool interactable, inside, down, focused;
        Color tint;
        const char* state;
    };
    for (const Case& c : {
             Case{true, false, false, false, {1, 1, 1, 1}, "normal"},
             Case{true, true, false, false, button->highlightedColor, "hovered"},
             Case{true, true, true, false, button->pressedColor, "pressed"},
             Case{true, false, true, false, {1, 1, 1, 1}, "held but dragged off"},
             Case{true, false, false, true, button->selectedColor, "focused"},
             Case{false, true, true, true, button->disabledColor, "disabled"},
         }) {
        button->interactable = c.interactable;
        button->pointerInside = c.inside;
        button->pointerDown = c.down;
        events->currentSelectedGameObject = c.focused ? object : nullptr;
        collector.Collect(world, 1280, 720, frame);
        const glm::vec4 expected{0.5f * c.tint.r, 0.5f * c.tint.g, 0.5f * c.tint.b, c.tint.a};
        EXPECT_EQ(frame.uiVertices.back().color, expected) << c.state;
        const bool framed = frame.uiVertices.front().color == kFocusColour;
        EXPECT_EQ(framed, c.focused) << c.state;
    }
}

// The reticle is drawn in every mode while a screen shows one, larger over something interactive.
TEST_F(FrameCollectorTest, TheReticleShowsWhileAScreenHasOneAndGrowsWhileHovering) {
    collector.Collect(world, 1280, 720, frame);
    EXPECT_FALSE(frame.reticle.shown) << "no reticle on a screen without one";
    auto* reticle = world.CreateGameObject("Player")->AddComponent<GazeReticle>();
    collector.Collect(world, 1280, 720, frame);
    ASSERT_TRUE(frame.reticle.shown) << "flat views too, not only the headset";
    auto extent = [](const FrameDrawList::Reticle& r, float width, float height) {
        std::vector<UiVertex> ring;
        AppendReticle(r, width, height, ring);
        float widest = 0;
        for (const UiVertex& v : ring)
            widest = std::max(widest, std::abs(v.position.x - width / 2));
        return widest;
    };
    const float at_rest = extent(frame.reticle, 1280, 720);
    EXPECT_NEAR(at_rest, 720 * GazeReticle::kRadiusShare, 0.01f) << "centred, a small ring";
    EXPECT_NEAR(extent(frame.reticle, 640, 720), at_rest, 0.01f) << "an eye is as high";
    reticle->hovering = true;
    collector.Collect(world, 1280, 720, frame);
    EXPECT_TRUE(frame.reticle.hovering);
    EXPECT_NEAR(extent(frame.reticle, 1280, 720), at_rest * GazeReticle::kHoverGrowth, 0.01f);
    reticle->GetGameObject().SetActive(false);
    collector.Collect(world, 1280, 720, frame);
    EXPECT_FALSE(frame.reticle.shown);
}

}  // namespace
}  // namespace engine

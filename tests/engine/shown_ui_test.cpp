// The shown-UI walk: the rectangles the window draws, in draw order, what hides or blocks a
// subtree, and the view's rays and projections agreeing with each other.
#include "engine/ui/shown_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_layout.h"

namespace {

// Builds small worlds and compares what ForEachShownElement reports with what the layout and
// camera functions compute for the same objects. Element hangs a named rectangle under a parent,
// and Walk copies each reported element into a Seen so that a test can check the list after the
// walk. One test walks an overlay tree at three window sizes and checks names, rectangles, opacity
// and raycast flags; the other takes a button on a world canvas from its layout to pixels and back
// along a ray. Each test has a world of its own, so their order does not matter.
engine::GameObject* Element(engine::World& world, const std::string& name,
                            engine::GameObject& parent, engine::Vector2 position,
                            engine::Vector2 size) {
    auto* object = world.CreateGameObject(name, &parent.GetTransform());
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    return object;
}

struct Seen {
    std::string name;
    engine::ScreenRect layout;
    float alpha;
    bool raycast;
};

std::vector<Seen> Walk(const engine::World& world, float width, float height) {
    std::vector<Seen> seen;
    engine::ForEachShownElement(world, width, height, [&](const engine::ShownElement& e) {
        seen.push_back({e.object->Name(), e.layout, e.alpha, e.raycastTarget});
    });
    return seen;
}

TEST(ShownUi, WalksInDrawOrderWithTheLayoutRuleAndHidesOrBlocksSubtrees) {
    engine::World world;
    auto* overlay = world.CreateGameObject("Overlay");
    overlay->AddComponent<engine::RectTransform>();
    overlay->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    auto* panel = Element(world, "Panel", *overlay, {100, 50}, {400, 300});
    Element(world, "Title", *panel, {0, 120}, {380, 40});
    // Holder is missing from the names expected below while its child Corner is among them: the
    // walk passes through an object without a rectangle and still reports its children.
    auto* holder = world.CreateGameObject("Holder", &panel->GetTransform());  // no rectangle
    auto* corner = Element(world, "Corner", *holder, {0, 0}, {40, 40});
    auto* rect = corner->GetComponent<engine::RectTransform>();
    rect->anchor = rect->pivot = {1, 1};
    auto* faded = Element(world, "Faded", *overlay, {0, 0}, {10, 10});
    // An alpha of 0 drops Faded and the child under it from the expected names, though both are
    // active.
    faded->AddComponent<engine::CanvasGroup>()->alpha = 0;
    Element(world, "UnderFaded", *faded, {0, 0}, {10, 10});
    auto* blocked = Element(world, "Blocked", *overlay, {0, 0}, {10, 10});
    auto* group = blocked->AddComponent<engine::CanvasGroup>();
    // UnderBlocked has no group of its own, so the 0.5 and the blocked raycast checked on it below
    // come from this one.
    group->alpha = 0.5f;
    group->interactable = false;
    Element(world, "UnderBlocked", *blocked, {0, 0}, {10, 10});
    Element(world, "Hidden", *overlay, {0, 0}, {10, 10})->SetActive(false);

    for (const auto& [width, height] :
         {std::pair{1280.0f, 720.0f}, {1920.0f, 1080.0f}, {640.0f, 480.0f}}) {
        const std::vector<Seen> seen = Walk(world, width, height);
        std::vector<std::string> names;
        for (const Seen& s : seen)
            names.push_back(s.name);
        EXPECT_EQ(names, (std::vector<std::string>{"Overlay", "Panel", "Title", "Corner", "Blocked",
                                                   "UnderBlocked"}))
            << width;
        // The walk's rectangles are the layout rule's, at every size.
        for (const Seen& s : seen) {
            // The lookup by name works as a check because the names in this tree differ and each
            // reported object is active.
            const auto* object = world.Find(s.name);
            ASSERT_NE(object, nullptr) << s.name;
            const engine::ScreenRect expected =
                engine::LayoutRectOf(*object->GetComponent<engine::RectTransform>(), width, height);
            EXPECT_FLOAT_EQ(s.layout.x, expected.x) << s.name << " at " << width;
            EXPECT_FLOAT_EQ(s.layout.y, expected.y) << s.name << " at " << width;
            EXPECT_FLOAT_EQ(s.layout.width, expected.width) << s.name;
        }
        // UnderBlocked comes last in draw order, and seen[1] is Panel, which has no group over it
        // and so still takes raycasts.
        EXPECT_FLOAT_EQ(seen.back().alpha, 0.5f);
        EXPECT_FALSE(seen.back().raycast) << "a non-interactable group blocks its subtree";
        EXPECT_TRUE(seen[1].raycast);
    }
}

TEST(ShownUi, RaysThroughAPixelMeetAWorldCanvasWhereItsElementsProject) {
    engine::World world;
    auto* eye = world.CreateGameObject("Eye");
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->AddComponent<engine::Camera>();
    eye->GetTransform().SetPosition({0, 1.6f, 0});
    eye->GetTransform().SetRotation(engine::math::LookRotation({0.3f, -0.1f, 1}));
    auto* board = world.CreateGameObject("Board");
    board->AddComponent<engine::RectTransform>()->sizeDelta = {200, 100};
    auto* canvas = board->AddComponent<engine::Canvas>();
    board->GetTransform().SetPosition({0.5f, 1.5f, 3});
    board->GetTransform().SetRotation(engine::math::LookRotation({0, 0, 1}));
    auto* button = Element(world, "Button", *board, {40, 10}, {60, 30});
    (void)button;

    const engine::ViewCamera view = engine::MainViewCamera(world, 1280, 720);
    std::optional<engine::ScreenRect> drawn;
    engine::ForEachShownElement(world, 1280, 720, [&](const engine::ShownElement& e) {
        if (e.object->Name() == "Button")
            drawn = engine::ViewRectOf(e, view);
    });
    ASSERT_TRUE(drawn.has_value());
    EXPECT_GT(drawn->width, 1);
    // The ray through the drawn rectangle's centre meets the canvas inside the button's layout.
    const engine::Ray ray = view.RayThrough(drawn->Center());
    // The hit comes back in canvas units from the canvas centre, so the button's anchoredPosition
    // of 40, 10 is expected. Perspective can move the centre of the drawn rectangle off the
    // projection of the button's centre, which the tolerance of one unit leaves room for.
    const auto hit = engine::CanvasPointOnRay(*canvas, ray);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->first.x, 40, 1.0f);
    EXPECT_NEAR(hit->first.y, 10, 1.0f);
    // The eye stands at z 0 and the canvas at z 3, so the way between them is at least 3 long.
    EXPECT_GT(hit->second, 2.5f);
    // A ray pointing away from the canvas meets nothing.
    EXPECT_FALSE(engine::CanvasPointOnRay(*canvas, {{0, 1.6f, 0}, {0, 0, -1}}).has_value());
    // A point behind the eye has no pixel.
    EXPECT_FALSE(view.PixelOf(view.position - view.rotation * engine::math::Forward).has_value());
}

}  // namespace

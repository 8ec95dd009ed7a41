// Keyboard access: Tab and Shift+Tab walk the shown controls the pointer could press and the
// interactions in view, in reading order; Enter presses or activates the focused one; the arrows
// page the shown page strip.
#include "src/vr_mode/keyboard_navigation.h"

#include <string>

#include "engine/ui/event_system.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/player.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/page_swiper.h"
#include "tests/vr_mode/vr_mode_fixture.h"

namespace orvana {
namespace {

using testing::VrModeTest;

// Records how often it was activated and for which player, so a test can tell that the keyboard
// passes the scene's player and not null.
class CountingInteraction : public InteractionObject {
public:
    void OnGazed(Player* gazedBy) override {
        by = gazedBy;
        ++gazed;
    }
    int gazed = 0;
    Player* by = nullptr;
};

class KeyboardTest : public VrModeTest {
protected:
    void SetUp() override {
        // The base must run first: it sets a screen of 1000 by 500, which the next line replaces.
        VrModeTest::SetUp();
        world.GetInput().SetScreenSize(1280, 720);  // overlay units are pixels
        input_object = world.CreateGameObject("Input");
        input_object->AddComponent<engine::PointerInput>();
        input_object->AddComponent<KeyboardNavigation>();
        canvas = world.CreateGameObject("Overlay");
        canvas->AddComponent<engine::Canvas>()->renderMode =
            engine::Canvas::RenderMode::ScreenSpaceOverlay;
    }
    // Places a control of 100 by 50 on the canvas or under a given parent. Positions count from
    // the middle with y upwards, so on this screen y = 200 is near the top.
    template <typename Control = engine::Button>
    Control* At(const std::string& name, engine::Vector2 at, engine::GameObject* parent = nullptr) {
        engine::GameObject* object =
            world.CreateGameObject(name, &(parent ? parent : canvas)->GetTransform());
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->anchoredPosition = at;
        rect->sizeDelta = {100, 50};
        return object->AddComponent<Control>();
    }
    // The key is handled during a frame, so one is stepped before the caller looks at the focus.
    void Press(const char* key) {
        world.GetInput().PressKey(key);
        Frames();
    }
    // An empty string means that nothing has the focus.
    std::string Focused() {
        engine::GameObject* focused =
            engine::EventSystem::Current(world)->currentSelectedGameObject.Get();
        return focused ? focused->Name() : "";
    }

    engine::GameObject* input_object = nullptr;
    engine::GameObject* canvas = nullptr;
};

TEST_F(KeyboardTest, TabWalksWhatThePointerCouldPressInReadingOrderAndEnterPressesIt) {
    // Drawn as a page reads: Top Left and Top Right on one row (a few pixels apart), then the
    // toggle, then the bottom row; made in another order.
    auto* bottom = At("Bottom", {-200, -200});
    auto* toggle = At<engine::Toggle>("Toggle", {0, 0});
    // Three pixels higher than Top Left, yet it must come second. Sorting by height alone would
    // put it first, so nearby heights have to count as one row.
    At("Top Right", {200, 203});
    auto* top_left = At("Top Left", {-200, 200});
    // This control, the hidden one and the covered one must all be missing from the walk, each for
    // its own reason.
    At("Off", {300, 0})->interactable = false;
    At("Hidden", {-300, 0})->GetGameObject().SetActive(false);
    At("Covered", {0, -100});
    engine::GameObject* panel = world.CreateGameObject("Panel", &canvas->GetTransform());
    panel->AddComponent<engine::RectTransform>()->anchoredPosition = {0, -100};
    panel->AddComponent<engine::Image>();  // drawn over "Covered"
    // An interaction ahead of the eye, drawn in the middle; one behind it is not in view.
    engine::GameObject* player_object = world.CreateGameObject("Scene Player");
    player_object->SetTag("Player");
    auto* scene_player = player_object->AddComponent<Player>();
    auto* ahead = world.CreateGameObject("Portal")->AddComponent<CountingInteraction>();
    // Slightly below the line of sight, so it is drawn under the toggle in the middle and above
    // the bottom row, which fixes its place in the order.
    ahead->GetTransform().SetPosition({1, -0.5f, 5});
    world.CreateGameObject("Behind")
        ->AddComponent<CountingInteraction>()
        ->GetTransform()
        .SetPosition({0, 0, -5});
    int top_clicks = 0, bottom_clicks = 0;
    top_left->onClick.AddListener([&] { ++top_clicks; });
    bottom->onClick.AddListener([&] { ++bottom_clicks; });
    Frames();

    std::vector<std::string> order;
    // Five stops and six presses: the last one shows that the walk wraps round to the start.
    for (int i = 0; i < 6; ++i) {
        Press("tab");
        order.push_back(Focused());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Top Left", "Top Right", "Toggle", "Portal",
                                               "Bottom", "Top Left"}));
    // The focus is on Top Left after the wrap. From there Shift+Tab wraps the other way to Bottom,
    // then goes on to Portal and Toggle.
    Press("return");
    EXPECT_EQ(top_clicks, 1);
    Press("shift+tab");
    EXPECT_EQ(Focused(), "Bottom");
    Press("keypad enter");
    EXPECT_EQ(bottom_clicks, 1);
    Press("shift+tab");
    Press("return");
    EXPECT_EQ(ahead->gazed, 1);
    EXPECT_EQ(ahead->by, scene_player) << "activated on behalf of the scene's player";
    Press("shift+tab");
    Press("return");
    EXPECT_TRUE(toggle->IsOn());
}

TEST_F(KeyboardTest, TheArrowsPageTheStripHoldingTheFocus) {
    // Builds a panel with a pagination and its strip of three pages. The tile is a child of the
    // strip, so focusing it puts the focus inside that strip.
    auto make_strip = [&](const std::string& name, float y) {
        engine::GameObject* panel = world.CreateGameObject(name, &canvas->GetTransform());
        panel->AddComponent<engine::RectTransform>()->anchoredPosition = {0, y};
        auto* pages = world.CreateGameObject("Pagination", &panel->GetTransform())
                          ->AddComponent<IndexedPagination>();
        auto* strip = world.CreateGameObject("Pages", &panel->GetTransform())
                          ->AddComponent<IndexedPageSwiper>();
        strip->indexedPagination = pages;
        pages->SetPageCount(3);
        At("Tile", {0, 0}, &strip->GetGameObject());
        return pages;
    };
    IndexedPagination* upper = make_strip("Upper", 200);
    IndexedPagination* lower = make_strip("Lower", -200);
    Frames();
    Press("right");
    EXPECT_EQ(upper->GetCurrentPage(), 2) << "without focus: the first strip with pages";
    // The first Tab reaches the upper tile, the second the lower one.
    Press("tab");
    Press("tab");  // the lower strip's tile
    Press("right");
    Press("right");
    Press("left");
    // Pages count from 1 here, so right, right, left goes 1, 2, 3, 2. The upper strip keeps the
    // page it had, since the arrows now belong to the strip with the focus.
    EXPECT_EQ(lower->GetCurrentPage(), 2);
    EXPECT_EQ(upper->GetCurrentPage(), 2);
}

}  // namespace
}  // namespace orvana

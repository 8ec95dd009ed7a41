// The composers' builders: a panel made of them passes the layout check at both window sizes; the
// layout helpers stack and grid in order without overlap; a dressed control gets its looks and
// the minimum size; breaking the panel's size is caught.
#include "src/screens/ui_composition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/layout_check.h"

namespace orvana::screens {
namespace {

namespace style = engine::ui_style;

engine::Vector2 SizeOf(engine::GameObject* object) {
    return object->GetComponent<engine::RectTransform>()->sizeDelta;
}

// A join panel as the gallery composes one: a title, a line of body text, digit boxes, a row of
// buttons, a grid of tiles, page dots, a progress bar and the offline mark.
struct JoinPanel {
    engine::World world;
    engine::GameObject* canvas = world.CreateGameObject("Canvas");
    engine::GameObject* panel = nullptr;
    engine::Button* join = nullptr;
    std::vector<engine::GameObject*> tiles;

    JoinPanel() {
        canvas->AddComponent<engine::Canvas>()->renderMode =
            engine::Canvas::RenderMode::ScreenSpaceOverlay;
        panel = Place(Panel(world, "Join Panel", *canvas), 0, 0, 900, 640);
        engine::Text* title =
            StyledText(world, "Title", *panel, "Join a classroom", TextRole::Title);
        title->GetComponent<engine::RectTransform>()->sizeDelta = {600, 40};
        engine::Text* body = StyledText(
            world, "Body", *panel, "Type the six digits your teacher gave you.", TextRole::Body);
        body->GetComponent<engine::RectTransform>()->sizeDelta = {600, 28};
        engine::GameObject* boxes = UiObject(world, "Digit Boxes", *panel);
        DigitBoxes(world, *boxes, 6)[0]->SetText("4");
        engine::GameObject* buttons = UiObject(world, "Buttons", *panel);
        buttons->GetComponent<engine::RectTransform>()->sizeDelta = {600, style::kControlHeight};
        join = StyledButton(world, "Join Button", *buttons, "Join");
        engine::Button* cancel =
            StyledButton(world, "Cancel Button", *buttons, "Cancel", ButtonLook::Secondary);
        StackAcross({&join->GetGameObject(), &cancel->GetGameObject()});
        engine::GameObject* grid = UiObject(world, "Tiles", *panel);
        grid->GetComponent<engine::RectTransform>()->sizeDelta = {860, 200};
        for (const char* name : {"Sistem Tata Surya", "Gunung Berapi", "Siklus Air"})
            tiles.push_back(MakeTile(world, name, *grid, name).root);
        LayOutGrid(tiles, 3, {style::kTileWidth, style::kTileHeight}, 10);
        engine::GameObject* dots = UiObject(world, "Dots", *panel);
        PageDots(world, *dots, 3);
        engine::GameObject* bar = UiObject(world, "Bar Row", *panel);
        bar->GetComponent<engine::RectTransform>()->sizeDelta = {600, style::kBadgeHeight};
        engine::Image* fill = ProgressBar(world, "Progress", *bar, 400);
        fill->fillAmount = 0.4f;
        engine::Text* mark = Badge(world, "Offline Mark", *bar, "Offline");
        StackAcross({&fill->GetTransform().Parent()->GetGameObject(),
                     &mark->GetTransform().Parent()->GetGameObject()});
        StackDown(
            {&title->GetGameObject(), &body->GetGameObject(), boxes, buttons, grid, dots, bar});
    }
};

TEST(UiComposition, APanelOfTheBuildersPassesTheLayoutCheck) {
    JoinPanel screen;
    for (const engine::LayoutView& view : engine::LayoutViewsFor(false)) {
        const engine::LayoutReport report = engine::CheckLayout(screen.world, view);
        EXPECT_TRUE(report.problems.empty()) << view.name << ": " << report.problems.front();
        EXPECT_EQ(report.controls.size(), 5u) << "two buttons and three tiles";
    }
}

TEST(UiComposition, TheStackRunsFromTheTopInOrderAndTheGridInRows) {
    JoinPanel screen;
    std::vector<float> tops;
    for (const char* name :
         {"Title", "Body", "Digit Boxes", "Buttons", "Tiles", "Dots", "Bar Row"}) {
        engine::GameObject* item = screen.world.Find(std::string(name));
        ASSERT_NE(item, nullptr) << name;
        const engine::ScreenRect r =
            engine::CanvasRectOf(*item->GetComponent<engine::RectTransform>(), 1280, 720);
        tops.push_back(r.y + r.height);
        if (tops.size() == 1) {
            EXPECT_NEAR(r.y + r.height, 360 + 320 - style::kPadding, 1e-3) << "padding at the top";
        }
        EXPECT_NEAR(r.Center().x, 640, 1e-3) << name << " is centred";
    }
    for (std::size_t i = 1; i < tops.size(); ++i)
        EXPECT_LT(tops[i], tops[i - 1]) << "each below the one before";
    const auto tile_rect = [&](std::size_t i) {
        return engine::CanvasRectOf(*screen.tiles[i]->GetComponent<engine::RectTransform>(), 1280,
                                    720);
    };
    EXPECT_NEAR(tile_rect(0).y, tile_rect(2).y, 1e-3) << "one row";
    EXPECT_NEAR(tile_rect(1).x - tile_rect(0).x, style::kTileWidth + style::kSpacing, 1e-3);
}

TEST(UiComposition, ADressedControlHasItsLooksAndTheMinimumSize) {
    engine::World world;
    engine::GameObject* canvas = world.CreateGameObject("Canvas");
    engine::GameObject* object = UiObject(world, "Sign In Button", *canvas);
    Label(world, "Label", *object, "Sign In");
    auto* button = object->AddComponent<engine::Button>();
    PlaceControl(object, 0, 0, 200, 30);
    DressButton(*object);
    EXPECT_EQ(SizeOf(object).y, style::kMinControlSize);
    auto* image = object->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(button->targetGraphic.Get(), image);
    EXPECT_EQ(image->color, style::kPrimary);
    EXPECT_GT(image->cornerRadius, 0);
    EXPECT_EQ(button->TintOf(engine::Selectable::SelectionState::Pressed), style::kPressedTint);
    auto* caption = world.Find("Label")->GetComponent<engine::Text>();
    EXPECT_EQ(caption->fontSize, style::kButtonFontSize);
    EXPECT_TRUE(caption->bestFit);
    EXPECT_LT(SizeOf(&caption->GetGameObject()).x, 200) << "inside the rounded corners";
}

TEST(UiComposition, BreakingThePanelsSizeIsCaught) {
    JoinPanel screen;
    screen.panel->GetComponent<engine::RectTransform>()->sizeDelta = {400, 300};
    const auto problems =
        engine::CheckLayout(screen.world, engine::LayoutViewsFor(false)[0]).problems;
    ASSERT_FALSE(problems.empty());
    bool outside = false;
    for (const std::string& problem : problems)
        outside = outside ||
                  problem.find("reaches outside its panel Canvas/Join Panel") != std::string::npos;
    EXPECT_TRUE(outside) << problems.front();
}

// A world-space canvas at reading distance reads like an overlay: its body text is as many
// pixels high as on the 1280 x 720 overlay.
TEST(UiComposition, AWorldCanvasAtReadingDistanceReadsLikeAnOverlay) {
    engine::World world;
    engine::GameObject* eye = world.CreateGameObject("Main Camera");
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->AddComponent<engine::Camera>();
    engine::GameObject* canvas = WorldCanvas(world, "Popup Canvas", nullptr, {600, 300});
    canvas->GetTransform().SetPosition({0, 0, style::kReadingDistance});
    engine::GameObject* panel = Place(Panel(world, "Panel", *canvas), 0, 0, 600, 300);
    engine::Text* body =
        StyledText(world, "Body", *panel, "Matahari adalah bintang.", TextRole::Body);
    Place(&body->GetGameObject(), 0, 0, 500, 100);
    const engine::LayoutReport report = engine::CheckLayout(world, {"view", 1280, 720});
    ASSERT_EQ(report.texts.size(), 1u);
    EXPECT_NEAR(report.texts[0].fontPixels, style::kBodyFontSize, 0.2f);
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
}

}  // namespace
}  // namespace orvana::screens

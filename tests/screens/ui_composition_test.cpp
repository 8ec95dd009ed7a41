// The composers' builders: a panel made of them passes the layout check at both window sizes; the
// layout helpers stack and grid in order without overlap; a dressed control gets its looks and
// the minimum size; breaking the panel's size is caught.
#include "src/screens/ui_composition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/layout_check.h"
#include "src/screens/screen_sprites.h"

namespace orvana::screens {
namespace {

namespace style = engine::ui_style;

// Reads the sizeDelta that the builders set; the object must have a RectTransform, since the
// lookup is not checked for null.
engine::Vector2 SizeOf(engine::GameObject* object) {
    return object->GetComponent<engine::RectTransform>()->sizeDelta;
}

// A join panel as the gallery composes one: a title, a line of body text, digit boxes, a row of
// buttons, a grid of tiles, page dots, a progress bar and the offline mark.
struct JoinPanel {
    // Declared first because the initialiser of canvas already creates an object in it.
    engine::World world;
    engine::GameObject* canvas = world.CreateGameObject("Canvas");
    engine::GameObject* panel = nullptr;
    engine::Button* join = nullptr;
    std::vector<engine::GameObject*> tiles;

    JoinPanel() {
        canvas->AddComponent<engine::Canvas>()->renderMode =
            engine::Canvas::RenderMode::ScreenSpaceOverlay;
        // Centred on a 1280 x 720 canvas, the panel runs from 40 to 680 in height, which the stack
        // test counts on.
        panel = Place(Panel(world, "Join Panel", *canvas), 0, 0, 900, 640);
        engine::Text* title =
            StyledText(world, "Title", *panel, "Join a classroom", TextRole::Title);
        title->GetComponent<engine::RectTransform>()->sizeDelta = {600, 40};
        engine::Text* body = StyledText(
            world, "Body", *panel, "Type the six digits your teacher gave you.", TextRole::Body);
        body->GetComponent<engine::RectTransform>()->sizeDelta = {600, 28};
        engine::GameObject* boxes = UiObject(world, "Digit Boxes", *panel);
        // One box is filled and five stay empty, so the layout check sees both states.
        DigitBoxes(world, *boxes, 6)[0]->SetText("4");
        engine::GameObject* buttons = UiObject(world, "Buttons", *panel);
        buttons->GetComponent<engine::RectTransform>()->sizeDelta = {600, style::kControlHeight};
        join = StyledButton(world, "Join Button", *buttons, "Join");
        engine::Button* cancel =
            StyledButton(world, "Cancel Button", *buttons, "Cancel", ButtonLook::Secondary);
        StackAcross({&join->GetGameObject(), &cancel->GetGameObject()});
        engine::GameObject* grid = UiObject(world, "Tiles", *panel);
        // At 860 wide the grid leaves 20 on either side within the 900 wide panel.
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
        // ProgressBar returns the fill and Badge returns the text, each a child of the object that
        // takes up the room, so it is their parents that are stacked.
        StackAcross({&fill->GetTransform().Parent()->GetGameObject(),
                     &mark->GetTransform().Parent()->GetGameObject()});
        // Runs last, when the rows have their sizes and contents; the order of this list is the
        // order from top to bottom.
        StackDown(
            {&title->GetGameObject(), &body->GetGameObject(), boxes, buttons, grid, dots, bar});
    }
};

TEST(UiComposition, APanelOfTheBuildersPassesTheLayoutCheck) {
    JoinPanel screen;
    // The argument chooses the views: false gives those of the window, true those of the headset's
    // eyes.
    for (const engine::LayoutView& view : engine::LayoutViewsFor(false)) {
        const engine::LayoutReport report = engine::CheckLayout(screen.world, view);
        // The message after the macro is evaluated on failure alone, so front() is not called on
        // an empty list.
        EXPECT_TRUE(report.problems.empty()) << view.name << ": " << report.problems.front();
        // The digit boxes and the page dots do not count as controls here; a new button or tile in
        // JoinPanel changes this number.
        EXPECT_EQ(report.controls.size(), 5u) << "two buttons and three tiles";
    }
}

TEST(UiComposition, TheStackRunsFromTheTopInOrderAndTheGridInRows) {
    JoinPanel screen;
    std::vector<float> tops;
    // The same order as the list given to StackDown in JoinPanel; the two must be changed
    // together.
    for (const char* name :
         {"Title", "Body", "Digit Boxes", "Buttons", "Tiles", "Dots", "Bar Row"}) {
        engine::GameObject* item = screen.world.Find(std::string(name));
        ASSERT_NE(item, nullptr) << name;
        const engine::ScreenRect r =
            engine::CanvasRectOf(*item->GetComponent<engine::RectTransform>(), 1280, 720);
        // Canvas heights grow upwards, so the top edge is y plus the height and a lower row has a
        // smaller value.
        tops.push_back(r.y + r.height);
        // The title is the first row: the canvas centre at 360 plus half the panel's 640 puts the
        // panel's top at 680, and the padding comes off that.
        if (tops.size() == 1) {
            EXPECT_NEAR(r.y + r.height, 360 + 320 - style::kPadding, 1e-3) << "padding at the top";
        }
        EXPECT_NEAR(r.Center().x, 640, 1e-3) << name << " is centred";
    }
    // This compares top edges and so proves the order; that the rows do not overlap is left to the
    // layout check above.
    for (std::size_t i = 1; i < tops.size(); ++i)
        EXPECT_LT(tops[i], tops[i - 1]) << "each below the one before";
    const auto tile_rect = [&](std::size_t i) {
        return engine::CanvasRectOf(*screen.tiles[i]->GetComponent<engine::RectTransform>(), 1280,
                                    720);
    };
    // The first and third tile share a height, so all three columns fit before the grid would
    // start a second row.
    EXPECT_NEAR(tile_rect(0).y, tile_rect(2).y, 1e-3) << "one row";
    EXPECT_NEAR(tile_rect(1).x - tile_rect(0).x, style::kTileWidth + style::kSpacing, 1e-3);
}

TEST(UiComposition, ADressedControlHasItsLooksAndTheMinimumSize) {
    engine::World world;
    engine::GameObject* canvas = world.CreateGameObject("Canvas");
    engine::GameObject* object = UiObject(world, "Sign In Button", *canvas);
    Label(world, "Label", *object, "Sign In");
    auto* button = object->AddComponent<engine::Button>();
    // Asks for a height of 30, which must have been raised to kMinControlSize by the time the
    // button is dressed.
    PlaceControl(object, 0, 0, 200, 30);
    DressButton(*object);
    EXPECT_EQ(SizeOf(object).y, style::kMinControlSize);
    auto* image = object->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    // The button tints its target graphic, so the pressed tint checked below shows on the
    // background only if this is the same image.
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
    // The rows keep the sizes and places they were given for 900 x 640, so the 600 wide title now
    // sticks out by 100 on each side of a 400 wide panel.
    screen.panel->GetComponent<engine::RectTransform>()->sizeDelta = {400, 300};
    const auto problems =
        engine::CheckLayout(screen.world, engine::LayoutViewsFor(false)[0]).problems;
    // Stops the test here if the list is empty, because front() is called on it in the last
    // message.
    ASSERT_FALSE(problems.empty());
    bool outside = false;
    // Several rows stick out and other problems may be listed too, so every entry is searched
    // instead of relying on their order.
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
    // The size of a world-space canvas in pixels depends on the camera that sees it, so unlike the
    // overlay tests this one needs a main camera.
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->AddComponent<engine::Camera>();
    engine::GameObject* canvas = WorldCanvas(world, "Popup Canvas", nullptr, {600, 300});
    // The camera stays at the origin, so this z is the whole distance between the eye and the
    // canvas.
    canvas->GetTransform().SetPosition({0, 0, style::kReadingDistance});
    engine::GameObject* panel = Place(Panel(world, "Panel", *canvas), 0, 0, 600, 300);
    engine::Text* body =
        StyledText(world, "Body", *panel, "Matahari adalah bintang.", TextRole::Body);
    Place(&body->GetGameObject(), 0, 0, 500, 100);
    const engine::LayoutReport report = engine::CheckLayout(world, {"view", 1280, 720});
    ASSERT_EQ(report.texts.size(), 1u);
    // The size comes out of a perspective projection, hence a tolerance of a fifth of a pixel
    // instead of equality.
    EXPECT_NEAR(report.texts[0].fontPixels, style::kBodyFontSize, 0.2f);
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
}

// Tabs show one page at a time without switching the others off, so a hidden tab keeps
// loading; the chosen tab is marked.
TEST(UiComposition, ATabShowsItsPageAndTheHiddenOnesKeepWorking) {
    JoinPanel screen;
    engine::World& world = screen.world;
    engine::GameObject* row = Place(UiObject(world, "Tabs", *screen.canvas), 0, 320, 600, 48);
    engine::GameObject* first = Place(UiObject(world, "First", *screen.canvas), 0, 0, 10, 10);
    engine::GameObject* second = Place(UiObject(world, "Second", *screen.canvas), 0, 0, 10, 10);
    // The last argument is the index of the page shown first, here Second; the function returned
    // selects a page by the same index.
    const auto select =
        Tabs(world, *row, {{"First Tab", "First", first}, {"Second Tab", "Second", second}},
             {200, 48}, 1);
    // A page is hidden through the alpha of its CanvasGroup while its object stays active, so its
    // components go on being updated.
    auto shown = [](engine::GameObject* page) {
        return page->GetComponent<engine::CanvasGroup>()->alpha > 0;
    };
    auto marked = [&](const char* tab) {
        return world.Find(tab)->GetComponent<engine::Image>()->color == style::kPrimary;
    };
    EXPECT_FALSE(shown(first));
    EXPECT_TRUE(shown(second));
    EXPECT_TRUE(marked("Second Tab"));
    world.Find("First Tab")->GetComponent<engine::Button>()->Click();
    EXPECT_TRUE(shown(first));
    EXPECT_FALSE(shown(second));
    EXPECT_TRUE(second->ActiveSelf()) << "hidden, not switched off";
    // Transparency alone would let the hidden page go on taking presses meant for the page shown,
    // so its raycasts must be off as well.
    EXPECT_FALSE(second->GetComponent<engine::CanvasGroup>()->blocksRaycasts);
    EXPECT_TRUE(marked("First Tab"));
    EXPECT_FALSE(marked("Second Tab"));
    // Selecting from code must have the same effect as the click on the tab above.
    select(1);
    EXPECT_TRUE(shown(second));
}

// A modal panel hides what it is drawn over from the student and the check alike, and its own
// texts lie on its card.
TEST(UiComposition, AModalHidesTheScreenUnderIt) {
    JoinPanel screen;
    // The card is smaller than the 900 x 640 join panel, so the counts below also prove that what
    // lies beyond the card's edges is hidden.
    Modal modal = ModalPanel(screen.world, "Question", *screen.canvas, {560, 240}, true);
    Place(&StyledText(screen.world, "Text", *modal.root, "Join Klub Sains?", TextRole::Body)
               ->GetGameObject(),
          0, 30, 500, 60);
    const engine::LayoutReport report =
        engine::CheckLayout(screen.world, engine::LayoutViewsFor(false)[0]);
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    ASSERT_EQ(report.texts.size(), 1u) << "the join panel's texts are under the modal";
    EXPECT_EQ(report.texts[0].text, "Join Klub Sains?");
    // The join panel on its own reports five controls, so an empty list means that the modal keeps
    // all of them from being reached.
    EXPECT_TRUE(report.controls.empty()) << "nor are its controls reached";
}

// In the headset view an overlay composed for 1280 x 720 stands before the eye and reads in each
// eye as it does in the window.
TEST(UiComposition, AnOverlayStoodBeforeTheEyeReadsInEachEye) {
    engine::World world;
    engine::GameObject* eye = world.CreateGameObject("Main Camera");
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->AddComponent<engine::Camera>();
    eye->GetTransform().SetPosition({0, 1.6f, 0});
    engine::GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    engine::GameObject* panel = Place(Panel(world, "Panel", *canvas), 0, 100, 560, 200);
    Place(&StyledText(world, "Body", *panel, "Pilih kelas", TextRole::Body)->GetGameObject(), 0, 0,
          400, 60);
    // Called once the panel and its text are in place; 1.6 repeats the height of the camera set
    // above.
    StandBeforeTheEye(*canvas, 1.6f);
    for (const engine::LayoutView& view : engine::LayoutViewsFor(true)) {
        const engine::LayoutReport report = engine::CheckLayout(world, view);
        ASSERT_EQ(report.texts.size(), 1u) << view.name;
        // The expected size grows with the view: one 1440 pixels high must show the text at twice
        // kBodyFontSize.
        EXPECT_NEAR(report.texts[0].fontPixels, style::kBodyFontSize * view.height / 720, 0.3f)
            << view.name;
        EXPECT_TRUE(report.problems.empty()) << view.name << ": " << report.problems.front();
    }
}

// A card's rows run down from its top and its buttons sit side by side along its foot; the card
// takes the height that holds them, so nothing it holds reaches outside it.
TEST(UiComposition, ACardHoldsItsRowsAboveItsButtons) {
    engine::World world;
    engine::GameObject* eye = world.CreateGameObject("Main Camera");
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->AddComponent<engine::Camera>();
    // The height of 80 is too small for the 60 high text and the buttons together, so the card has
    // to be given a new one.
    engine::GameObject* card = WorldCard(world, "Card", nullptr, {520, 80});
    card->GetTransform().SetPosition({0, 0, style::kReadingDistance});
    engine::Text* text = StyledText(world, "Text", *card, "Go to Siklus Air ?", TextRole::Heading);
    Place(&text->GetGameObject(), 0, 0, 472, 60);
    engine::Button* no = StyledButton(world, "No", *card, "No", ButtonLook::Secondary);
    engine::Button* yes = StyledButton(world, "Yes", *card, "Yes");
    // Rows come first and buttons second, each in reading order; the call resizes the card and
    // returns the height it chose.
    const float height =
        LayOutCard(*card, {&text->GetGameObject()}, {&no->GetGameObject(), &yes->GetGameObject()});
    // From top to bottom: padding, the text's 60, a double spacing, the row of buttons and padding
    // again.
    EXPECT_FLOAT_EQ(height, 2 * style::kPadding + 60 + 2 * style::kSpacing + style::kControlHeight);
    EXPECT_FLOAT_EQ(SizeOf(card).y, height);
    const engine::LayoutReport report = engine::CheckLayout(world, {"view", 1280, 720});
    EXPECT_TRUE(report.problems.empty()) << report.problems.front();
    ASSERT_EQ(report.controls.size(), 2u);
    // The report lists the controls in the order they were created, so No comes first and is
    // expected on the left.
    const engine::ScreenRect left = report.controls[0].rect, right = report.controls[1].rect;
    EXPECT_LT(left.x + left.width, right.x) << "side by side, in order";
    EXPECT_NEAR(left.y, right.y, 0.5f);
    // The message and the two button captions; the message was created first and is therefore
    // entry 0.
    ASSERT_EQ(report.texts.size(), 3u);
    EXPECT_GT(report.texts[0].rect.y, left.y + left.height) << "the message above the buttons";
}

// Every icon draws its mark in the middle of its picture and leaves the corners clear, so that
// it shows on a round button of any colour.
TEST(UiComposition, EveryIconDrawsAMarkWithClearCorners) {
    // The loop needs Zoom to be the last icon and the values to run on without gaps; an icon added
    // after it would not be tested.
    for (int i = 0; i <= static_cast<int>(Icon::Zoom); ++i) {
        const auto icon = static_cast<Icon>(i);
        const std::shared_ptr<const engine::Texture> sprite = IconSprite(icon, 32);
        ASSERT_EQ(sprite->width, 32);
        int covered = 0;
        // Pixels are four bytes with alpha last, so the loop reads bytes 3, 7 and so on up to 4095
        // and counts those more than half opaque.
        for (std::size_t p = 3; p < sprite->rgba.size(); p += 4)
            covered += sprite->rgba[p] > 128;
        EXPECT_GT(covered, 20) << "icon " << i;
        // Of the 1024 pixels fewer than 512 may be covered, so a picture filled from edge to edge
        // fails.
        EXPECT_LT(covered, 32 * 32 / 2) << "icon " << i;
        EXPECT_EQ(sprite->rgba[3], 0) << "icon " << i << ": its top-left corner";
        // Compares pointers, not pixels: the second call must hand back the very texture of the
        // first.
        EXPECT_EQ(IconSprite(icon, 32), sprite) << "drawn once";
    }
}

}  // namespace
}  // namespace orvana::screens

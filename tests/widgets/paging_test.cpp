// The paging widgets: page arithmetic and arrows, the list view's containers, the gallery strip's
// drag thresholds and limits, the page indicator's buttons and go-to-page checks, the dot
// indicator, the panel chain and the swipe hint's preference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "engine/ui/ui.h"
#include "src/configuration/prefs_key.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/list_view.h"
#include "src/widgets/number_pad.h"
#include "src/widgets/page_controller.h"
#include "src/widgets/page_swiper.h"
#include "src/widgets/panel_list.h"
#include "src/widgets/swipe_instruction.h"
#include "tests/support/temp_data_directory.h"

namespace {

using engine::GameObject;
using namespace orvana;

// Pages count from 0 here. One controller and one pair of arrows serve all the rows, and the
// arrows hear of changes by being in the observers list.
TEST(PageModelTest, ArrowsFollowPageAndCount) {
    engine::World world;
    auto* controller = world.CreateGameObject("Pages")->AddComponent<PageController>();
    auto* next = world.CreateGameObject("Next")->AddComponent<NextPageArrow>();
    auto* prev = world.CreateGameObject("Prev")->AddComponent<PrevPageArrow>();
    controller->observers = {next, prev};

    struct Case {
        int total, moves;
        int page;
        bool next, prev;
    };
    // Five moves back from page 0 stay at page 0. The next column is combined with total > 1
    // below, so the row with no pages expects a hidden arrow in spite of its true.
    for (const Case& c : std::vector<Case>{{1, 0, 0, false, false},
                                           {3, 0, 0, true, false},
                                           {3, 1, 1, true, true},
                                           {3, 2, 2, false, true},
                                           {2, -5, 0, true, false},
                                           {0, 0, 0, true, false}}) {
        SCOPED_TRACE(std::to_string(c.total) + " pages, " + std::to_string(c.moves) + " moves");
        // The page left by the row before has to go first, or the moves would start from there:
        // the row of two moves ends on page 2.
        controller->ResetPage();
        controller->SetTotalPage(c.total);
        controller->AddPage(c.moves);
        EXPECT_EQ(controller->model.GetPage(), c.page);
        EXPECT_EQ(next->GetGameObject().ActiveSelf(), c.next && c.total > 1);
        EXPECT_EQ(prev->GetGameObject().ActiveSelf(), c.prev);
    }
}

// A list wired to real templates: the view spawns containers, each container spawns its item
// cells, and the page controller tells the container parent which container to show.
struct ListViewTest : ::testing::Test {
    engine::World world;
    ListView* view = nullptr;
    PageController* pages = nullptr;
    ContainerParent* parent = nullptr;
    GameObject* empty = nullptr;

    ListViewTest() {
        world.RegisterTemplate("Item", [](engine::World& w) {
            GameObject* item = w.CreateGameObject("Item");
            item->AddComponent<engine::RectTransform>();
            item->AddComponent<engine::Button>();
            return item;
        });
        world.RegisterTemplate("Container", [](engine::World& w) {
            GameObject* container = w.CreateGameObject("Container");
            auto* divider = container->AddComponent<RectangleDivider>();
            // Two rows of two columns make four cells, which has to agree with contentPerContainer
            // below.
            divider->maxRow = 2;
            divider->maxColumn = 2;
            divider->cellTemplatePath = "Item";
            divider->contentParent = container;
            divider->initialSizeDelta = {400, 200};
            return container;
        });
        engine::World::BuildScope build(world);
        GameObject* object = world.CreateGameObject("List");
        view = object->AddComponent<ListView>();
        parent = object->AddComponent<ContainerParent>();
        pages = world.CreateGameObject("Pages")->AddComponent<PageController>();
        // Without this link a page change would not reach the containers, and their visibility
        // would not follow the page.
        pages->observers = {parent};
        empty = world.CreateGameObject("Empty");
        view->contentPerContainer = 4;
        view->containerTemplate = "Container";
        view->containerParent = parent;
        view->pageController = pages;
        view->emptyContent = empty;
    }
};

TEST_F(ListViewTest, ItemsFillContainersOfFourAndTheLastTakesTheRest) {
    // An exact fill, a spill of one item, and nothing at all. The same view is used again for each
    // count, so the earlier containers are cleared and a frame is run before the next display.
    for (int count : {8, 9, 0}) {
        SCOPED_TRACE(count);
        view->ClearContainers();
        world.Step();
        view->DisplayView(count);
        // Division rounded up: 8 items give 11 / 4 = 2 containers, 9 give 12 / 4 = 3, and 0 give 3
        // / 4 = 0.
        const int containers = (count + 3) / 4;
        EXPECT_EQ(view->containers.size(), static_cast<std::size_t>(containers));
        EXPECT_EQ(pages->model.GetTotalPage(), containers);
        EXPECT_EQ(view->GetAllContentItems().size(), static_cast<std::size_t>(count));
        EXPECT_EQ(empty->ActiveSelf(), count == 0);
        if (count == 9) {
            // Nine items split as 4 + 4 + 1.
            EXPECT_EQ(view->containers.back()->GetAllSpawnedContents().size(), 1u);
        }
    }
}

TEST_F(ListViewTest, ThePageShowsOnlyItsContainerAndButtonsCanBeLocked) {
    view->DisplayView(9);
    pages->ResetPage();
    pages->AddPage(1);
    ASSERT_EQ(parent->containers.size(), 3u);
    EXPECT_FALSE(parent->containers[0]->ActiveSelf());
    EXPECT_TRUE(parent->containers[1]->ActiveSelf());
    EXPECT_FALSE(parent->containers[2]->ActiveSelf());

    // Locking has to reach the items of hidden containers too: only the middle container is active
    // here, yet all nine buttons are checked, both for the interactable flag and for being
    // enabled.
    view->ChangeSceneButtonState(false);
    for (GameObject* item : view->GetAllContentItems()) {
        EXPECT_FALSE(item->GetComponent<engine::Button>()->interactable);
        EXPECT_FALSE(item->GetComponent<engine::Button>()->Enabled());
    }
    view->ChangeSceneButtonState(true);
    for (GameObject* item : view->GetAllContentItems()) {
        EXPECT_TRUE(item->GetComponent<engine::Button>()->interactable);
        EXPECT_TRUE(item->GetComponent<engine::Button>()->Enabled());
    }
}

struct GalleryStripTest : ::testing::Test {
    // With a screen 1000 pixels wide and no canvas over the strip, one page is 1000 units of strip
    // travel and a share of 0.2 is 200 pixels.
    static constexpr float kWidth = 1000;
    engine::World world;
    IndexedPagination* pagination = nullptr;
    IndexedPageSwiper* swiper = nullptr;
    engine::Button* buttons[5] = {};
    engine::Text* index = nullptr;
    engine::Text* warning = nullptr;
    GoToIndexKeyboard* keyboard = nullptr;
    int smoothEnds = 0;

    GalleryStripTest() {
        world.GetInput().SetScreenSize(static_cast<int>(kWidth), 600);
        engine::World::BuildScope build(world);
        GameObject* indicator = world.CreateGameObject("Pagination");
        pagination = indicator->AddComponent<IndexedPagination>();
        for (auto*& button : buttons)
            button = world.CreateGameObject("Button")->AddComponent<engine::Button>();
        // The tests refer to the buttons by these indices: 0 next, 1 previous, 2 first, 3 last, 4
        // go to page.
        pagination->nextButton = buttons[0];
        pagination->prevButton = buttons[1];
        pagination->goToFirstButton = buttons[2];
        pagination->goToLastButton = buttons[3];
        pagination->goToIndexButton = buttons[4];
        index = world.CreateGameObject("Index")->AddComponent<engine::Text>();
        warning = world.CreateGameObject("Warning")->AddComponent<engine::Text>();
        pagination->indexText = index;
        pagination->warningText = warning;
        keyboard = world.CreateGameObject("Keyboard")->AddComponent<GoToIndexKeyboard>();
        pagination->keyboard = keyboard;

        GameObject* strip = world.CreateGameObject("Strip");
        strip->AddComponent<engine::RectTransform>();
        swiper = strip->AddComponent<IndexedPageSwiper>();
        swiper->indexedPagination = pagination;
        swiper->onSmoothMoveEnd.AddListener([this] { ++smoothEnds; });
    }

    // Pages count from 1 in this widget. The count is set before the page, so that the page is set
    // against the new range.
    void Pages(int count) {
        world.Step();
        pagination->SetPageCount(count);
        pagination->SetCurrentPage(1);
    }
    float StripX() const { return swiper->GetTransform().Position().x; }
    // A drag of `share` of the screen width (positive: finger to the left), then release.
    void Drag(float share) {
        // The events are handed straight to the swiper, without going through the input. A share
        // of 0.2 moves the finger from x 600 to 400, and a negative share moves it right.
        engine::PointerEventData data;
        data.pressPosition = {600, 300};
        data.position = {600 - share * kWidth, 300};
        swiper->OnDrag(data);
        swiper->OnEndDrag(data);
        // The release starts a smooth move that takes several frames. The limit of 60 makes a move
        // that does not end fail the checks afterwards instead of hanging the test.
        for (int i = 0; i < 60 && swiper->IsMoving(); ++i)
            world.Step();
    }
};

TEST_F(GalleryStripTest, TwentyPercentFlipsAPageAndNineteenSnapsBack) {
    Pages(3);
    Drag(0.19f);
    EXPECT_EQ(pagination->GetCurrentPage(), 1);
    EXPECT_FLOAT_EQ(StripX(), 0);
    // The threshold itself counts: 200 of 1000 pixels is enough to flip, where 190 was not.
    Drag(0.20f);
    EXPECT_EQ(pagination->GetCurrentPage(), 2);
    EXPECT_FLOAT_EQ(StripX(), -kWidth);
    EXPECT_EQ(index->GetText(), "2 of 3");
    // Snapping back is a smooth move as well and reports its end, so both drags are counted.
    EXPECT_EQ(smoothEnds, 2);
    Drag(-0.5f);
    EXPECT_EQ(pagination->GetCurrentPage(), 1);
    EXPECT_FLOAT_EQ(StripX(), 0);
}

// On an overlay the strip is drawn where it moves, in canvas units (1600 x 800 pixels show the
// 1280 x 720 layout at 10/9: one screen width is 1440 units), and only the pages reaching into
// its place are shown.
TEST_F(GalleryStripTest, TheStripIsDrawnWhereItMovesShowingThePagesInView) {
    world.GetInput().SetScreenSize(1600, 800);
    GameObject* strip = nullptr;
    std::vector<GameObject*> pages;
    {
        engine::World::BuildScope build(world);
        GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<engine::Canvas>()->renderMode =
            engine::Canvas::RenderMode::ScreenSpaceOverlay;
        strip = world.CreateGameObject("Pages", &canvas->GetTransform());
        strip->AddComponent<engine::RectTransform>();
        // The fixture's own strip goes, so that the pagination drives the new one; the swiper
        // pointer must be replaced along with it, because Pages and the checks go through it.
        world.Destroy(&swiper->GetGameObject());
        swiper = strip->AddComponent<IndexedPageSwiper>();
        swiper->indexedPagination = pagination;
        for (int i = 0; i < 3; ++i) {
            pages.push_back(world.CreateGameObject("Page", &strip->GetTransform()));
            // Pages stand one screen width apart, so page i fills the view when the strip is at
            // -1440 * i.
            pages.back()->AddComponent<engine::RectTransform>()->anchoredPosition.x = 1440.0f * i;
        }
    }
    Pages(3);
    EXPECT_FLOAT_EQ(swiper->PageWidth(), 1440);
    auto shown = [&] {
        std::vector<bool> out;
        for (GameObject* page : pages)
            out.push_back(page->ActiveSelf());
        return out;
    };
    const auto* rect = strip->GetComponent<engine::RectTransform>();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));

    engine::PointerEventData data;
    data.pressPosition = {1000, 300};
    data.position = {600, 300};  // 400 pixels to the left: 360 units
    swiper->OnDrag(data);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, -360);
    // The strip moves inside OnDrag, but the set of shown pages is read after a frame. At -360 the
    // second page begins at 1440 - 360 = 1080, inside the 1440-unit view, and the third at 2520,
    // outside it.
    world.Step();
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false})) << "the next page slides in";
    // The drag covered 400 of 1600 pixels, a quarter of the screen, so the release goes on to the
    // next page.
    swiper->OnEndDrag(data);
    for (int i = 0; i < 60 && swiper->IsMoving(); ++i)
        world.Step();
    EXPECT_EQ(pagination->GetCurrentPage(), 2);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, -1440);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    // A jump has no smooth move: position and shown pages are right at once, with no frame in
    // between.
    pagination->GoToLastPage();
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, -2880);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
}

TEST_F(GalleryStripTest, TheLimitsHoldTheStripAtTheEnds) {
    Pages(2);
    engine::PointerEventData data;
    data.pressPosition = {500, 0};
    data.position = {700, 0};  // rightward on page 1
    // Only the drag is sent, with no release, so this checks that the strip is held while the
    // finger is still down and not just put back afterwards.
    swiper->OnDrag(data);
    EXPECT_FLOAT_EQ(StripX(), 0);
    Drag(0.3f);
    ASSERT_EQ(pagination->GetCurrentPage(), 2);
    data.position = {300, 0};  // leftward on the last page
    swiper->OnDrag(data);
    EXPECT_FLOAT_EQ(StripX(), -kWidth);
    // Even a drag of 90 percent cannot leave the last page.
    Drag(0.9f);
    EXPECT_EQ(pagination->GetCurrentPage(), 2);
    Drag(-0.2f);
    EXPECT_EQ(pagination->GetCurrentPage(), 1);
    EXPECT_FLOAT_EQ(StripX(), 0);
}

TEST_F(GalleryStripTest, PageButtonsFollowThePageAndJumpTheStrip) {
    // With a single page there is nowhere to go, so the go-to-page button is off along with the
    // other four.
    Pages(1);
    for (engine::Button* b : buttons)
        EXPECT_FALSE(b->interactable);

    pagination->SetPageCount(3);
    pagination->SetCurrentPage(1);
    EXPECT_FALSE(buttons[1]->interactable);
    EXPECT_FALSE(buttons[2]->interactable);
    EXPECT_TRUE(buttons[0]->interactable);
    EXPECT_TRUE(buttons[4]->interactable);
    pagination->GoToLastPage();
    EXPECT_FLOAT_EQ(StripX(), -2 * kWidth);
    EXPECT_FALSE(buttons[0]->interactable);
    EXPECT_FALSE(buttons[3]->interactable);
    EXPECT_TRUE(buttons[1]->interactable);
    pagination->PrevPage();
    EXPECT_FLOAT_EQ(StripX(), -kWidth);
    EXPECT_EQ(index->GetText(), "2 of 3");
    // Started from page 2, where the strip stands at -1000, so the return to 0 is a real move.
    swiper->ResetPanel();
    EXPECT_FLOAT_EQ(StripX(), 0);
}

TEST_F(GalleryStripTest, GoToPageChecksTheEntry) {
    Pages(4);
    // Opens the entry through the pagination, as its button would, so that a confirmed code comes
    // back to it as a page.
    pagination->ReceiveCodeInput();
    struct Case {
        std::string typed;
        int page;
        std::string warning;
    };
    // The range includes both ends, so 0 and 5 lie just outside four pages. An empty entry is
    // ignored without a warning. The accepted entry comes last because it changes the page that
    // the earlier rows expect to be 1.
    for (const Case& c : std::vector<Case>{{"", 1, ""},
                                           {"0", 1, "Only page 1 to 4 are available"},
                                           {"5", 1, "Only page 1 to 4 are available"},
                                           {"3", 3, ""}}) {
        SCOPED_TRACE("typed '" + c.typed + "'");
        // A warning stays until it is replaced, so the one from the row before must not be
        // mistaken for this row's.
        warning->SetText("");
        keyboard->ClearCode();
        // The typed digit reaches the key only through its object's name.
        auto* k = world.CreateGameObject(c.typed)->AddComponent<NumberKey>();
        if (!c.typed.empty()) {
            keyboard->keys = {k};
            // The keyboard was already awake when its keys were replaced, so it is taken down and
            // woken again by hand to connect to the new key before the click.
            keyboard->OnDestroy();
            keyboard->Awake();
            k->KeyClicked();
        }
        keyboard->Confirm();
        EXPECT_EQ(pagination->GetCurrentPage(), c.page);
        EXPECT_EQ(warning->GetText(), c.warning);
        keyboard->keys.clear();
        keyboard->OnDestroy();
    }
    EXPECT_EQ(keyboard->CodeString(), "");
    EXPECT_FALSE(keyboard->GetGameObject().ActiveSelf());
}

TEST(PaginationTest, DotsMarkThePageAndTheSwiperStopsAtTheLastDot) {
    engine::World world;
    world.GetInput().SetScreenSize(1000, 600);
    Pagination* pagination = nullptr;
    PageSwiper* swiper = nullptr;
    std::vector<int> changes;
    {
        engine::World::BuildScope build(world);
        GameObject* dots = world.CreateGameObject("Dots");
        for (int i = 0; i < 3; ++i)
            world.CreateGameObject("Dot", &dots->GetTransform())->AddComponent<engine::Image>();
        pagination = dots->AddComponent<Pagination>();
        swiper = world.CreateGameObject("Strip")->AddComponent<PageSwiper>();
        swiper->pagination = pagination;
    }
    pagination->OnPageChanged.AddListener([&](int page) { changes.push_back(page); });
    world.Step();
    // The count is the highest page index, not the number of dots: three dots give pages 0 to 2.
    ASSERT_EQ(pagination->GetPageCount(), 2);
    // Pressed at 500 and released at 200: 30 percent of the screen to the left, enough to turn a
    // page.
    engine::PointerEventData data{{500, 0}, {200, 0}};
    for (int i = 0; i < 3; ++i) {
        swiper->OnEndDrag(data);
        world.Step();
    }
    // Three swipes but two changes: the third finds the last dot already reached and must not
    // report a page again.
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
    EXPECT_EQ(pagination->paginationCircles[2]->color, pagination->selectedPageColor);
    EXPECT_EQ(pagination->paginationCircles[0]->color, pagination->unselectedPageColor);
    pagination->ClearPage();
    EXPECT_TRUE(pagination->paginationCircles.empty());
    // Clearing goes back to page 0 and tells the listeners so.
    EXPECT_EQ(changes.back(), 0);
}

TEST(PanelListTest, ChainStopsAtItsEndsAndArrowsFollow) {
    engine::World world;
    PanelList list;
    std::vector<GameObject*> panels;
    for (int i = 0; i < 3; ++i) {
        panels.push_back(world.CreateGameObject("Panel"));
        panels.back()->SetActive(false);
        // The panels come in hidden, and pushing the first one shows it.
        list.Push(*panels.back());
    }
    auto* left = world.CreateGameObject("Left")->AddComponent<LeftArrow>();
    auto* right = world.CreateGameObject("Right")->AddComponent<RightArrow>();
    EXPECT_TRUE(panels[0]->ActiveSelf());
    list.GoToPrev();
    EXPECT_EQ(list.currentIndex, 0);
    // One step more than the chain has, to show that the index stops at 2 and does not wrap to the
    // first panel.
    list.GoToNext();
    list.GoToNext();
    list.GoToNext();
    EXPECT_EQ(list.currentIndex, 2);
    EXPECT_TRUE(panels[2]->ActiveSelf());
    EXPECT_FALSE(panels[1]->ActiveSelf());
    // The arrows are not connected to the list here; each reads its place in the chain when
    // called.
    left->update(list);
    right->update(list);
    EXPECT_TRUE(left->GetGameObject().ActiveSelf());
    EXPECT_FALSE(right->GetGameObject().ActiveSelf());
    // The list still stands on its last panel, so the arrow's change comes from the value passed.
    right->UpdateElement(9);
    EXPECT_TRUE(right->GetGameObject().ActiveSelf());
    right->UpdateElement(8);
    EXPECT_FALSE(right->GetGameObject().ActiveSelf());
}

TEST(SwipeInstructionTest, PlaysUntilTheFirstSwipeAndStaysHiddenAfterwards) {
    // Has to come before the preferences are opened, so that their file lies in the temporary
    // directory.
    orvana::testing::TempDataDirectory directory;
    engine::PlayerPrefs::Open(engine::DataDirectory::Root() / "prefs.sqlite");
    // A missing key means that the hint should play, which is the state of a first start.
    engine::PlayerPrefs::DeleteKey(PrefsKey::ShouldPlaySwipeTutorial);
    // Each round builds a new world while the preferences stay open, so the second start sees what
    // the first one stored.
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "first start" : "second start");
        engine::World world;
        GameObject* animation = world.CreateGameObject("Swipe Animation");
        SwipeInstruction* hint = nullptr;
        {
            engine::World::BuildScope build(world);
            hint = world.CreateGameObject("Swipe Hint")->AddComponent<SwipeInstruction>();
            hint->swipeAnimation = animation;
        }
        // No frame has run yet: the hint decides by the end of the build scope, once its
        // swipeAnimation is set, so a hidden hint does not flash up for a frame.
        EXPECT_EQ(animation->ActiveSelf(), first);
        world.Step();
        engine::Touch touch;
        // A moving finger is what counts as a swipe, and the touch is noticed in the frame after
        // it is set.
        touch.phase = engine::Touch::Phase::Moved;
        world.GetInput().SetTouches({touch});
        world.Step();
        EXPECT_FALSE(animation->ActiveSelf());
        EXPECT_FALSE(hint->Enabled());
        EXPECT_FALSE(engine::PlayerPrefs::GetBool(PrefsKey::ShouldPlaySwipeTutorial));
    }
    // Closed while the directory object still exists, since that is destroyed only at the end of
    // the test.
    engine::PlayerPrefs::Close();
}

}  // namespace

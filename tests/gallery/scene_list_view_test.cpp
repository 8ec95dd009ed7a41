// The older scene list: columns of maxRow items, maxColumn columns a page; which columns and
// page buttons a page shows; a tapped scene opens the stored viewer variant with the creator's
// question and score functions; the author picture fills every item once it arrives.
#include "src/gallery/scene_list_view.h"

#include <gtest/gtest.h>

#include "engine/image/image_codec.h"
#include "engine/storage/preferences.h"
#include "src/scene_entry/shared_content_loader.h"
#include "tests/scene_entry/tile_fixture.h"
#include "tests/support/browsing_test_environment.h"

namespace {

using namespace orvana;
using engine::FakeReply;
using engine::PlayerPrefs;

// Wires a small list by hand and reads the result from the object tree: the columns are children
// of master, and the items are children of their column. Pages are turned by calling the view's
// methods directly, while the page buttons are only checked for being shown or hidden.
struct SceneListViewTest : orvana::testing::BrowsingTestEnvironment, ::testing::Test {
    SceneListView* view = nullptr;
    engine::GameObject* master = nullptr;

    SceneListViewTest() {
        // Only this variant is registered here; the tap test stores the same name as the viewer to
        // open.
        world.RegisterScreen("SceneLoader360", [](engine::World&) {});
        orvana::testing::RegisterTileTemplates(world);
        // Stored before any display, since an item keeps the user that was current when it was
        // made.
        PlayerPrefs::SetString(PrefsKey::UserID, "sari");
        engine::World::BuildScope build(world);
        engine::GameObject* object = world.CreateGameObject("Scene List");
        view = object->AddComponent<SceneListView>();
        master = world.CreateGameObject("Columns", &object->GetTransform());
        view->MasterColumn = master;
        view->PrevButton = world.CreateGameObject("Prev");
        view->NextButton = world.CreateGameObject("Next");
        view->DefaultEmptyContentLoggedIn = world.CreateGameObject("Empty");
        // Two items a column and three columns a page make six scenes a page, the number behind
        // the counts of 6 and 7 in the tests.
        view->maxRow = 2;
        view->maxColumn = 3;
    }

    // Scenes are numbered from 1, so names and uids match the item names, which also start at 1. A
    // count of 0 gives an empty list that still has a picture address.
    static SceneListModel Scenes(int count) {
        SceneListModel model;
        model.profilePictureUrl = "http://pictures.test/sari.png";
        for (int i = 1; i <= count; ++i) {
            SceneFacadeModel scene("Scene " + std::to_string(i), "Sari");
            scene.uid = "uid-" + std::to_string(i);
            scene.owner_uid = "sari";
            model.scene_list.push_back(scene);
        }
        return model;
    }

    // The numbers of the shown columns, in order.
    std::vector<std::string> ShownColumns() const {
        std::vector<std::string> shown;
        // Goes through all columns, as those of other pages stay in the tree and are merely
        // inactive.
        for (std::size_t i = 0; i < master->GetTransform().ChildCount(); ++i) {
            engine::GameObject& column = master->GetTransform().GetChild(i)->GetGameObject();
            if (column.ActiveSelf())
                shown.push_back(column.Name());
        }
        return shown;
    }
};

TEST_F(SceneListViewTest, SevenScenesMakeTwoPagesAndTheSecondShowsOnlyItsColumn) {
    const SceneListModel model = Scenes(7);
    view->UpdateDisplay(&model, "");
    // Seven scenes at two a column need four columns, and at three columns a page these need two
    // pages.
    EXPECT_EQ(view->totalPage, 2);
    // The column of page 2 is already there while page 1 is shown; turning a page only changes
    // which columns are active.
    ASSERT_EQ(master->GetTransform().ChildCount(), 4u);
    EXPECT_EQ(ShownColumns(), (std::vector<std::string>{"Column-1", "Column-2", "Column-3"}));
    // Index 3 is Column-4, which holds the seventh scene alone.
    EXPECT_EQ(master->GetTransform().GetChild(3)->ChildCount(), 1u);
    EXPECT_TRUE(view->NextButton->ActiveSelf());
    EXPECT_FALSE(view->PrevButton->ActiveSelf());
    EXPECT_FALSE(view->DefaultEmptyContentLoggedIn->ActiveSelf());

    view->GoToNextPage();
    EXPECT_EQ(ShownColumns(), (std::vector<std::string>{"Column-4"}));
    EXPECT_TRUE(view->PrevButton->ActiveSelf());
    EXPECT_FALSE(view->NextButton->ActiveSelf());
    view->GoToNextPage();  // already the last page
    EXPECT_EQ(view->currentPage, 2);
    // The first call goes from page 2 to page 1 and the second changes nothing.
    view->GoToPreviousPage();
    view->GoToPreviousPage();  // already the first page
    EXPECT_EQ(view->currentPage, 1);
    EXPECT_EQ(ShownColumns().size(), 3u);
}

TEST_F(SceneListViewTest, ExactlyOnePageHidesBothButtonsAndClearContentEmptiesTheList) {
    // The boundary case: six scenes fill one page exactly and must not lead to an empty second
    // one.
    const SceneListModel model = Scenes(6);
    view->UpdateDisplay(&model, "");
    EXPECT_EQ(view->totalPage, 1);
    EXPECT_FALSE(view->NextButton->ActiveSelf());
    EXPECT_FALSE(view->PrevButton->ActiveSelf());

    // Clearing goes through the same method, with a null model and the CLEAR_CONTENT message.
    view->UpdateDisplay(nullptr, SceneListView::CLEAR_CONTENT);
    // The children are counted after a step, so that removed columns have left the tree.
    world.Step();
    EXPECT_EQ(master->GetTransform().ChildCount(), 0u);
    EXPECT_EQ(view->totalPage, 0);
    EXPECT_FALSE(view->currentModel.has_value());

    const SceneListModel none = Scenes(0);
    // A model without scenes is not the same as clearing: it is displayed, and shows the
    // empty-list notice.
    view->UpdateDisplay(&none, "");
    EXPECT_TRUE(view->DefaultEmptyContentLoggedIn->ActiveSelf());
}

TEST_F(SceneListViewTest, ATapOpensTheStoredViewerWithTheCreatorsFunctions) {
    PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, "SceneLoader360");
    const SceneListModel model = Scenes(2);
    view->UpdateDisplay(&model, "");
    PlayerPrefs::SetString(PrefsKey::UserID, "someone-else");  // the item remembers its own
    // Children count from 0 and names from 1, so the second child of the first column is Item-2.
    engine::GameObject& item = master->GetTransform().GetChild(0)->GetChild(1)->GetGameObject();
    EXPECT_EQ(item.Name(), "Item-2");
    item.GetComponent<engine::Button>()->Click();
    world.Step();
    EXPECT_EQ(world.ActiveScreen(), "SceneLoader360");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneName), "Scene 2");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneAuthorID), "sari");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::SceneUID), "uid-2");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::QuestionLoadMethod), "creatorGetQuestionsFromScene");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::ScoreLoadMethod), "creatorSubmitQuestionAnswers");
}

TEST_F(SceneListViewTest, TheAuthorPictureFillsEveryPendingSlot) {
    fake->ReplyToUrl("http://pictures.test/sari.png",
                     FakeReply::Ok(orvana::testing::OnePixelPng()));
    const SceneListModel model = Scenes(3);
    view->UpdateDisplay(&model, "");
    // One slot for each scene, before any step has run. The size is asserted because the loop
    // below would pass without a check on an empty list.
    ASSERT_EQ(view->pendingUserPictContainer.size(), 3u);
    world.StepFrames(5);
    // Without this, a missing sprite would equal the unset sprite of every slot and the loop would
    // pass.
    ASSERT_NE(view->profileSprite, nullptr);
    // All the slots share one sprite, made once from the single picture.
    for (const auto& slot : view->pendingUserPictContainer)
        EXPECT_EQ(slot->GetComponent<engine::Image>()->sprite, view->profileSprite);
}

}  // namespace

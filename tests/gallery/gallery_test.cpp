// The gallery layout: page building, thumbnails and their fallback, what a tap writes to the
// preferences and the device caches, the loaders online and offline, the classroom thumbnail
// lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/image/image_codec.h"
#include "engine/storage/preferences.h"
#include "src/browsing/browsing_context.h"
#include "src/gallery/gallery_controller.h"
#include "src/gallery/gallery_view.h"
#include "src/records/binary_save_handler.h"
#include "tests/gallery/gallery_fixture.h"
#include "tests/support/browsing_test_environment.h"

namespace {

using namespace orvana;
using engine::FakeReply;
using engine::PlayerPrefs;
using orvana::testing::BrowsingTestEnvironment;
using orvana::testing::GreyPng;
using orvana::testing::kStorageBase;

// Drives the gallery views and their loaders through a stepped world and a fake transport that
// returns scripted replies. View tests pass made-up scenes or classrooms to UpdateDisplay, let
// frames run so thumbnails arrive, then click an item's button and read the preferences and cache
// files it wrote. Loader tests script the replies first, start a load and look at what reached the
// view. Preferences, cache files and the request log carry over between the steps of one test, so
// loops over several cases have to allow for what earlier passes left.
SceneListModel Scenes(int count) {
    SceneListModel model;
    for (int i = 0; i < count; ++i) {
        SceneFacadeModel scene("Scene " + std::to_string(i), "Sari");
        scene.uid = "scn-" + std::to_string(i);
        scene.owner_uid = "sari-wulandari";
        model.scene_list.push_back(scene);
    }
    return model;
}

// The constructor registers the templates before a test can build a view, and answers each address
// under the storage base with the same small picture, so tests script only the function calls.
struct GalleryTest : BrowsingTestEnvironment, ::testing::Test {
    GalleryTest() {
        orvana::testing::RegisterGalleryTemplates(world);
        fake->ReplyToPrefix(kStorageBase, FakeReply::Ok(GreyPng()), engine::FakeTransport::kAlways);
    }
    // Thirty frames leave room for a chain of replies, including the one delayed by ten polls
    // further down.
    void Settle() { world.StepFrames(30); }
    // Flattens the pages in page order, then child order, so index 0 is the first item of the
    // first page.
    static std::vector<engine::GameObject*> Items(GalleryView& view) {
        std::vector<engine::GameObject*> items;
        for (const auto& page : view.Pages()) {
            for (std::size_t i = 0; i < page->GetTransform().ChildCount(); ++i)
                items.push_back(&page->GetTransform().GetChild(i)->GetGameObject());
        }
        return items;
    }
};

TEST_F(GalleryTest, PagesHoldItemPerPageItemsAndLieOneScreenApart) {
    // The width set here is the distance expected between neighbouring pages below.
    world.GetInput().SetScreenSize(800, 600);
    auto* view = orvana::testing::MakeGalleryView<GallerySceneView>(world, 4);
    world.Step();
    for (int count : {0, 4, 5, 9}) {
        SCOPED_TRACE(count);
        view->UpdateDisplay(Scenes(count));
        // Rounds up: 5 scenes give (5 + 3) / 4 = 2 pages and 9 give 3. Zero is a case of its own,
        // since an empty list still gets one page.
        const std::size_t pages = count == 0 ? 1 : static_cast<std::size_t>((count + 3) / 4);
        ASSERT_EQ(view->Pages().size(), pages);
        EXPECT_EQ(view->indexedPagination->GetPageCount(), static_cast<int>(pages));
        // The last page holds the remainder, but a full page when the count divides evenly: 9
        // gives 8 % 4 + 1 = 1, while 4 gives 3 % 4 + 1 = 4.
        EXPECT_EQ(view->Pages().back()->GetTransform().ChildCount(),
                  count == 0 ? 0u : static_cast<std::size_t>((count - 1) % 4 + 1));
        if (pages > 1) {
            EXPECT_FLOAT_EQ(view->Pages()[1]->GetTransform().Position().x -
                                view->Pages()[0]->GetTransform().Position().x,
                            800);
        }
        world.Step();
    }
}

TEST_F(GalleryTest, ItemsShowTheirThumbnailAndATapWritesWhatTheViewerReads) {
    PlayerPrefs::SetString(PrefsKey::UserID, "sari-wulandari");
    PlayerPrefs::SetString(PrefsKey::CurrentClassroomUID, "kls-ipa-7a");
    struct Case {
        const char* kind;
        std::string thumbnail;
        std::string authorId, question, score;
    };
    // The three views get the same scenes and differ in what they derive from them. The classroom
    // view stores the viewer's question and score functions, the other two the creator's. The demo
    // view puts its own author in both the address and the preference, although the scenes name
    // another owner. The space in the scene name appears as %20 in the address.
    const std::vector<Case> cases = {
        {"classroom", "orvana-lab/UserData/sari-wulandari/Scene%200/Thumbnail.png",
         "sari-wulandari", "viewerGetQuestionsFromScene", "viewerSubmitQuestionAnswers"},
        {"own", "orvana-lab/UserData/sari-wulandari/Scene%200/Thumbnail.png", "sari-wulandari",
         "creatorGetQuestionsFromScene", "creatorSubmitQuestionAnswers"},
        {"demo", "orvana-lab/UserData/orvana-demo/Scene%200/Thumbnail.png", "orvana-demo",
         "creatorGetQuestionsFromScene", "creatorSubmitQuestionAnswers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GallerySceneViewBase* view = nullptr;
        if (std::string(c.kind) == "classroom")
            view = orvana::testing::MakeGalleryView<GalleryClassroomSceneView>(world, 6);
        else if (std::string(c.kind) == "own")
            view = orvana::testing::MakeGalleryView<GallerySceneView>(world, 6);
        else
            view = orvana::testing::MakeGalleryView<GalleryDemoSceneView>(world, 6);
        auto* preview = world.CreateGameObject("Preview")->AddComponent<PreviewPopUp>();
        preview->previewThumbnail = world.CreateGameObject("Still")->AddComponent<engine::Image>();
        // Hidden first, so that finding it active after the click shows that the click opened it.
        preview->GetGameObject().SetActive(false);
        view->previewPopup = preview;
        world.Step();
        view->UpdateDisplay(Scenes(2));
        Settle();
        const auto& requests = fake->Requests();
        ASSERT_GE(requests.size(), 2u);
        // The request log grows over all cases. Two scenes ask for two thumbnails, so the second
        // entry from the end belongs to the first scene of this pass.
        EXPECT_EQ(requests[requests.size() - 2]->Url(), std::string(kStorageBase) + c.thumbnail);
        engine::GameObject* first = Items(*view).at(0);
        const GalleryItemData data = GalleryView::GetGalleryItemData(*first);
        EXPECT_EQ(data.Name->GetText(), "Scene 0");
        // Two pixels wide means the downloaded picture; the fallback is one pixel wide.
        EXPECT_EQ(data.Thumbnail->sprite->width, 2);

        EXPECT_TRUE(first->GetComponent<engine::Button>()->Click());
        EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneName), "Scene 0");
        EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneAuthorID), c.authorId);
        EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::SceneUID), "scn-0");
        EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::QuestionLoadMethod), c.question);
        EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::ScoreLoadMethod), c.score);
        EXPECT_TRUE(preview->GetGameObject().ActiveSelf());
        EXPECT_EQ(preview->previewThumbnail->sprite, data.Thumbnail->sprite);
        EXPECT_TRUE(std::filesystem::exists(BrowsingCache::SavedThumbnailPath("Scene 0")));
        // The next case taps a scene of the same name, and a file left here would satisfy its
        // existence check without a new save.
        std::filesystem::remove(BrowsingCache::SavedThumbnailPath("Scene 0"));
    }
}

TEST_F(GalleryTest, TappingTheSameSceneTwiceSavesTheCacheOnce) {
    auto* view = orvana::testing::MakeGalleryView<GalleryClassroomSceneView>(world, 6);
    world.Step();
    // The cached scenes are grouped by classroom, and the tap files the scene under this uid,
    // which is the key looked up at the end.
    PlayerPrefs::SetString(PrefsKey::CurrentClassroomUID, "kls-ipa-7a");
    view->UpdateDisplay(Scenes(2));
    Settle();
    const std::string file = BrowsingCache::Directory() + "/classroomSceneInfo.dat";
    engine::Button* button = Items(*view).at(1)->GetComponent<engine::Button>();
    button->Click();
    const auto written = std::filesystem::last_write_time(file);
    // Moves the file's time back an hour, so a second save would show even if both clicks fall
    // within one tick of the file system's clock.
    std::filesystem::last_write_time(file, written - std::chrono::hours(1));
    button->Click();
    EXPECT_EQ(std::filesystem::last_write_time(file), written - std::chrono::hours(1));
    const auto cached =
        BinarySaveHandler<std::map<std::string, std::vector<SceneFacadeModel>>>().LoadData(
            BrowsingCache::Directory(), "classroomSceneInfo.dat");
    ASSERT_TRUE(cached);
    // Two scenes were on display, but only the tapped one is cached, and the second tap adds no
    // duplicate.
    EXPECT_EQ(cached->at("kls-ipa-7a").size(), 1u);
}

TEST_F(GalleryTest, AClassroomWithoutThumbnailShowsTheFallbackWithoutARequest) {
    auto* view = orvana::testing::MakeGalleryView<GalleryClassroomView>(world, 6);
    world.Step();
    std::vector<std::string> clicked;
    // The listener joins both arguments into one string, so a single comparison checks the name,
    // the uid and the number of calls. It captures the vector by reference, which must therefore
    // outlive the clicks.
    view->OnClassroomClicked.AddListener(
        [&](const std::string& name, const std::string& uid) { clicked.push_back(name + uid); });
    view->UpdateDisplay(std::vector<ClassroomData>{{"", Classroom("kls-a", "Kelas A", "Sari")}});
    Settle();
    EXPECT_TRUE(fake->Requests().empty());
    engine::GameObject* item = Items(*view).at(0);
    EXPECT_EQ(GalleryView::GetGalleryItemData(*item).Thumbnail->sprite, view->fallbackTexture);
    item->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(clicked, std::vector<std::string>{"Kelas Akls-a"});
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentClassroomUID), "kls-a");
    const auto cached = BinarySaveHandler<std::vector<Classroom>>().LoadData(
        BrowsingCache::Directory(), "classroomInfo.dat");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->size(), 1u);
}

TEST_F(GalleryTest, TheClassroomLoaderTakesEachThumbnailFromTheFirstScene) {
    auto* view = orvana::testing::MakeGalleryView<GalleryClassroomView>(world, 6);
    auto* loader = world.CreateGameObject("Loader")->AddComponent<GalleryClassroomController>();
    loader->view = view;
    world.Step();
    // Replies queued under one name are used up in order: the first scene list goes to classroom
    // a, the 403 to classroom b.
    Reply("viewerGetClassroomList",
          FakeReply::Ok(R"({"result": {"classroom_list": [{"uid": "a", "name": "A"},
                                                          {"uid": "b", "name": "B"}]}})"));
    Reply("viewerGetSceneListFromClassroomID",
          FakeReply::Ok(R"({"result": {"scene_list": [{"name": "Siklus Air",
                                                       "owner_uid": "sari"}]}})"));
    Reply("viewerGetSceneListFromClassroomID", FakeReply::Status(403, "{}"));
    loader->LoadItem();
    Settle();
    // A failed lookup does not drop its classroom: b stays in the list, and the error goes to the
    // log.
    ASSERT_EQ(view->classroomData.size(), 2u);
    EXPECT_EQ(view->classroomData[0].ThumbnailURL,
              std::string(kStorageBase) + "orvana-lab/UserData/sari/Siklus%20Air/Thumbnail.png");
    EXPECT_EQ(view->classroomData[1].ThumbnailURL, "");
    // Request 0 fetched the classroom list, 1 and 2 looked up the scenes of a and b, so index 2 is
    // the refused one.
    EXPECT_EQ(LogFile().back(),
              "Load Classroom Thumbnail URL HTTP Error : " + fake->Requests()[2]->Error());
}

// The busy mark shows from the start of a load to its end, whatever the end; the classroom list
// keeps it until every classroom's thumbnail has been looked up.
TEST_F(GalleryTest, TheBusyMarkShowsWhileALoadRunsWhateverItsEnd) {
    struct Case {
        const char* what;
        FakeReply reply;
    };
    // One pass for each way a load can end: a reply with an empty list, an error status and a
    // failed connection.
    for (const Case& c : {Case{"a list", FakeReply::Ok(R"({"result": {"scene_list": []}})")},
                          Case{"an HTTP error", FakeReply::Status(500, "{}")},
                          Case{"no connection", FakeReply::NetworkError()}}) {
        SCOPED_TRACE(c.what);
        auto* view = orvana::testing::MakeGalleryView<GallerySceneView>(world, 6);
        auto* loader = world.CreateGameObject("Loader")->AddComponent<GallerySceneController>();
        loader->view = view;
        loader->placeholder = world.CreateGameObject("Busy");
        loader->placeholder->SetActive(false);
        world.Step();
        Reply("creatorGetSceneList", c.reply);
        loader->LoadItem();
        // Checked before a frame has run, so LoadItem itself must switch the mark on rather than a
        // later update.
        EXPECT_TRUE(loader->placeholder->ActiveSelf());
        Settle();
        EXPECT_FALSE(loader->placeholder->ActiveSelf());
    }

    auto* view = orvana::testing::MakeGalleryView<GalleryClassroomView>(world, 6);
    auto* loader = world.CreateGameObject("Loader")->AddComponent<GalleryClassroomController>();
    loader->view = view;
    loader->placeholder = world.CreateGameObject("Busy");
    world.Step();
    Reply("viewerGetClassroomList",
          FakeReply::Ok(R"({"result": {"classroom_list": [{"uid": "a", "name": "A"}]}})"));
    FakeReply slow = FakeReply::Ok(R"({"result": {"scene_list": []}})");
    // Ten polls keep the lookup pending past the five frames stepped below, which opens a window
    // where the list has arrived but its thumbnail has not.
    slow.delay_polls = 10;
    Reply("viewerGetSceneListFromClassroomID", slow);
    loader->LoadItem();
    world.StepFrames(5);
    EXPECT_TRUE(fake->Requests().size() >= 2u) << "the list came, its thumbnail is looked up";
    EXPECT_TRUE(loader->placeholder->ActiveSelf());
    Settle();
    // A classroom whose scene list is empty is still handed to the view.
    EXPECT_EQ(view->classroomData.size(), 1u);
    EXPECT_FALSE(loader->placeholder->ActiveSelf());
}

TEST_F(GalleryTest, OfflineTheLoadersReadTheDeviceCopyOrLeaveTheViewAlone) {
    PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "offline");
    auto* view = orvana::testing::MakeGalleryView<GalleryClassroomSceneView>(world, 6);
    auto* loader =
        world.CreateGameObject("Loader")->AddComponent<GalleryClassroomSceneController>();
    loader->view = view;
    world.Step();
    loader->LoadClassroomScene("IPA", "kls-ipa-7a");
    // An empty page list means the view was not updated at all, since UpdateDisplay with no scenes
    // would have made one page. Here there is no cache file yet.
    EXPECT_TRUE(view->Pages().empty());
    BinarySaveHandler<std::map<std::string, std::vector<SceneFacadeModel>>>().SaveData(
        BrowsingCache::Directory(), "classroomSceneInfo.dat",
        {{"kls-ipa-7a", Scenes(3).scene_list}});
    // Now the file exists but has no entry for this uid, and the view must again stay untouched.
    loader->LoadClassroomScene("IPA", "kls-other");
    EXPECT_TRUE(view->Pages().empty());
    loader->LoadClassroomScene("IPA", "kls-ipa-7a");
    Settle();
    // All three cached scenes fit on one page of six.
    EXPECT_EQ(Items(*view).size(), 3u);
    EXPECT_EQ(view->source, "cache");
    // Covers the thumbnails too: the fake transport would have answered them, so an empty log
    // shows that none were asked for offline.
    EXPECT_TRUE(fake->Requests().empty());
}

}  // namespace

// The list layout: a listed classroom's tap remembers it and opens its scenes; a scene tapped
// before its thumbnail arrived shows the still-loading notice and locks the items until the
// next thumbnail comes; a ready scene's tap writes the viewer's keys and starts the viewer.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/image/image_codec.h"
#include "engine/storage/preferences.h"
#include "src/browsing/browsing_context.h"
#include "src/gallery/classroom_collection_panel.h"
#include "src/records/binary_save_handler.h"
#include "src/widgets/list_view.h"
#include "src/widgets/page_controller.h"
#include "src/widgets/rectangle_divider.h"
#include "tests/support/browsing_test_environment.h"

namespace {

using namespace orvana;
using engine::FakeReply;
using engine::PlayerPrefs;

// Both panels are built by hand in one world and joined by a controller: a classroom tap asks for
// that classroom's scenes through it, and the scene panel shows them. The tests put models in
// through UpdateDisplay, click item buttons and step the world for replies to come in. Network
// answers come from the fake set up by the base environment, so they must be registered before the
// step that needs them.
struct ListLayoutTest : orvana::testing::BrowsingTestEnvironment, ::testing::Test {
    ClassroomCollectionPanel* classrooms = nullptr;
    ClassroomSceneCollectionPanel* scenes = nullptr;
    ClassroomSceneCollectionController* sceneController = nullptr;
    engine::GameObject* classroomPanel = nullptr;
    engine::GameObject* scenePanel = nullptr;
    engine::GameObject* stillLoading = nullptr;

    // The list, its container parent and its page controller share one new object below the given
    // panel. "Container" has to match the template name registered in the constructor. Four items
    // a container with at most two columns means two full rows; the tests here show at most two
    // items, so one container is enough.
    ListView* MakeList(engine::GameObject* parent) {
        engine::GameObject* object = world.CreateGameObject("List", &parent->GetTransform());
        auto* view = object->AddComponent<ListView>();
        view->containerParent = object->AddComponent<ContainerParent>();
        view->pageController = object->AddComponent<PageController>();
        view->containerTemplate = "Container";
        view->contentPerContainer = 4;
        return view;
    }

    ListLayoutTest() {
        // An empty screen is enough, because the tests only ask which screen is active after a
        // tap.
        world.RegisterScreen("SceneLoader", [](engine::World&) {});
        // Names and nesting matter here: the tests find "Caption/Text" and "Caption/AuthorPhoto"
        // by path, and ItemButton takes the Button from the item's root object.
        world.RegisterTemplate("Item", [](engine::World& w) {
            engine::GameObject* item = w.CreateGameObject("Item");
            item->AddComponent<engine::Button>();
            engine::GameObject* caption = w.CreateGameObject("Caption", &item->GetTransform());
            w.CreateGameObject("Text", &caption->GetTransform())->AddComponent<engine::Text>();
            w.CreateGameObject("AuthorPhoto", &caption->GetTransform())
                ->AddComponent<engine::Image>();
            w.CreateGameObject("Screens", &item->GetTransform())->AddComponent<engine::Image>();
            return item;
        });
        // The container is its own content parent, so the divider puts its cells straight below
        // it, each made from the "Item" template above.
        world.RegisterTemplate("Container", [](engine::World& w) {
            engine::GameObject* container = w.CreateGameObject("Container");
            auto* divider = container->AddComponent<RectangleDivider>();
            divider->maxColumn = 2;
            divider->cellTemplatePath = "Item";
            divider->contentParent = container;
            return container;
        });
        // The scope stays open until the constructor returns, so every object and every pointer
        // that links the panels is set inside it.
        engine::World::BuildScope build(world);
        classroomPanel = world.CreateGameObject("Classrooms");
        scenePanel = world.CreateGameObject("Scenes");
        classrooms = classroomPanel->AddComponent<ClassroomCollectionPanel>();
        classrooms->classroomsView = MakeList(classroomPanel);
        sceneController = world.CreateGameObject("Controller")
                              ->AddComponent<ClassroomSceneCollectionController>();
        // The controller gets the object and not the panel component, which is added to that same
        // object only further down.
        sceneController->observerParent = scenePanel;
        classrooms->classroomSceneController = sceneController;
        // These two are what a classroom tap switches between: the first is hidden and the second
        // is shown.
        classrooms->classroomPanelParent = classroomPanel;
        classrooms->classroomScenePanelParent = scenePanel;
        scenes = scenePanel->AddComponent<ClassroomSceneCollectionPanel>();
        scenes->scenesView = MakeList(scenePanel);
        scenes->sceneItemDisabler = scenePanel->AddComponent<SceneItemDisabler>();
        stillLoading = world.CreateGameObject("Still Loading");
        // Hidden from the start, so a test that finds it shown knows that a tap did it.
        stillLoading->SetActive(false);
        scenes->sceneStillLoadingPanel = stillLoading;
    }

    // Counts items from 0 and looks them up anew on each call, so no button pointer is kept across
    // a rebuilt list.
    engine::Button* ItemButton(ListView& view, std::size_t i) {
        return view.GetAllContentItems().at(i)->GetComponent<engine::Button>();
    }
};

TEST_F(ListLayoutTest, AClassroomTapOpensItsScenesAndAReadySceneStartsTheViewer) {
    const std::string png = orvana::testing::OnePixelPng();
    // Two scenes of one owner, in the order the list is expected to show them: index 0 is "Siklus
    // Air" and index 1 is "Gunung Berapi".
    Reply("viewerGetSceneListFromClassroomID", FakeReply::Ok(R"({"result": {"scene_list": [
              {"uid": "scn-a", "name": "Siklus Air", "owner_uid": "sari", "author": "Sari"},
              {"uid": "scn-b", "name": "Gunung Berapi", "owner_uid": "sari", "author": "Sari"}]}})"));
    // A thumbnail's address is made of the owner's uid and the scene's name, with the space
    // written as %20. A scene whose name or owner differs from the reply above would not hit this
    // answer.
    fake->ReplyToUrl(orvana::testing::kStorageBase +
                         std::string("orvana-lab/UserData/sari/Siklus%20Air/Thumbnail.png"),
                     FakeReply::Ok(png));
    // The delay is what makes the second scene unready. The first wait of 10 frames must end
    // before these 30 polls are over, and the later 40 frames, 50 in all, must reach past them;
    // change the three numbers together.
    fake->ReplyToUrl(orvana::testing::kStorageBase +
                         std::string("orvana-lab/UserData/sari/Gunung%20Berapi/Thumbnail.png"),
                     FakeReply::Ok(png).DelayPolls(30));
    world.Step();
    ClassroomCollectionModel model;
    model.AddToCollection(Classroom("kls-ipa-7a", "IPA Kelas 7A", "Sari"));
    classrooms->UpdateDisplay(model);
    // The click is handled at once: the panels have switched and the classroom is stored before
    // the next step.
    ItemButton(*classrooms->classroomsView, 0)->Click();
    EXPECT_FALSE(classroomPanel->ActiveSelf());
    EXPECT_TRUE(scenePanel->ActiveSelf());
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentClassroomUID), "kls-ipa-7a");
    // The tapped classroom is also written to a file in the cache directory, as a list that holds
    // just this one entry.
    EXPECT_EQ(BinarySaveHandler<std::vector<Classroom>>()
                  .LoadData(BrowsingCache::Directory(), "classroomInfo.dat")
                  ->size(),
              1u);
    // Long enough for the scene list and the first thumbnail, too short for the delayed second
    // one.
    world.StepFrames(10);

    ListView& sceneList = *scenes->scenesView;
    // An assertion that stops the test, since the taps below index into this list.
    ASSERT_EQ(sceneList.GetAllContentItems().size(), 2u);
    ItemButton(sceneList, 1)->Click();  // its thumbnail has not come
    EXPECT_TRUE(stillLoading->ActiveSelf());
    // Item 0 has its own thumbnail already and is locked all the same: the lock covers the whole
    // list and not just the tapped item.
    EXPECT_FALSE(ItemButton(sceneList, 0)->interactable);
    EXPECT_NE(world.ActiveScreen(), "SceneLoader");

    world.StepFrames(40);  // the second thumbnail arrives: the notice goes, the items unlock
    EXPECT_FALSE(stillLoading->ActiveSelf());
    EXPECT_TRUE(ItemButton(sceneList, 0)->interactable);
    ItemButton(sceneList, 0)->Click();
    // The screen changes in a step and not in the click itself, so the active screen is read after
    // one.
    world.Step();
    EXPECT_EQ(world.ActiveScreen(), "SceneLoader");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneName), "Siklus Air");
    // The author ID is the owner_uid "sari" from the reply, not the display name "Sari".
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneAuthorID), "sari");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::QuestionLoadMethod), "viewerGetQuestionsFromScene");
}

TEST_F(ListLayoutTest, OwnScenesWaitForTheAuthorPictureAndATapRemembersTheSceneOnce) {
    const std::string png = orvana::testing::OnePixelPng();
    // The scene below is given no owner_uid, so the thumbnail address and the author ID expected
    // at the end rest on this stored user.
    PlayerPrefs::SetString(PrefsKey::UserID, "rina");
    engine::GameObject* panel = world.CreateGameObject("Own Scenes");
    auto* own = panel->AddComponent<SceneCollectionPanel>();
    own->scenesView = MakeList(panel);
    world.Step();
    SceneListModel model;
    model.profilePictureUrl = "http://pictures.test/rina.png";
    model.scene_list.emplace_back("Siklus Air", "Rina");
    model.scene_list.back().uid = "scn-a";
    // The first half runs with a picture that cannot be had, to show that item setup waits for it.
    fake->ReplyToUrl(model.profilePictureUrl, FakeReply::Status(404));
    own->UpdateDisplay(&model, "");
    world.StepFrames(5);
    // The item itself exists by now. Its template leaves the caption empty, so an empty text means
    // that setup has not touched it.
    engine::GameObject* item = own->scenesView->GetAllContentItems().at(0);
    EXPECT_EQ(item->GetTransform()
                  .Find("Caption/Text")
                  ->GetGameObject()
                  .GetComponent<engine::Text>()
                  ->GetText(),
              "")
        << "no item is set up without the author picture";

    // Empties the list for a second attempt with the same model; the item pointer from the first
    // attempt is fetched again afterwards.
    own->scenesView->ClearContainers();
    // Takes the place of the 404 for the same address, so the second display gets its picture.
    fake->ReplyToUrl(model.profilePictureUrl, FakeReply::Ok(png));
    fake->ReplyToUrl(orvana::testing::kStorageBase +
                         std::string("orvana-lab/UserData/rina/Siklus%20Air/Thumbnail.png"),
                     FakeReply::Ok(png));
    own->UpdateDisplay(&model, "");
    world.StepFrames(10);
    item = own->scenesView->GetAllContentItems().at(0);
    EXPECT_NE(item->GetTransform()
                  .Find("Caption/AuthorPhoto")
                  ->GetGameObject()
                  .GetComponent<engine::Image>()
                  ->sprite,
              nullptr);
    // The picture is kept on disk as well as shown.
    EXPECT_TRUE(std::filesystem::exists(BrowsingCache::ProfilePicturePath()));
    // No step runs between the two taps, so the panel is still there for the second. Both taps hit
    // the same scene, and the remembered list must hold one entry, not two.
    for (int tap = 0; tap < 2; ++tap) {
        own->OnRefresh();
        item->GetComponent<engine::Button>()->Click();
    }
    // Read before the step below, because the panel is gone after it.
    EXPECT_EQ(own->offlineSceneFacadeModels.size(), 1u);
    world.Step();  // the viewer opens; the panel goes with the gallery
    EXPECT_EQ(world.ActiveScreen(), "SceneLoader");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneAuthorID), "rina");
    // Own scenes use the creator's question function, whereas a scene opened from a classroom uses
    // the viewer's.
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::QuestionLoadMethod), "creatorGetQuestionsFromScene");
    // The file outlives the panel and shows the same single entry after two taps.
    EXPECT_EQ(BinarySaveHandler<std::vector<SceneFacadeModel>>()
                  .LoadData(BrowsingCache::Directory(), "sceneInfo.dat")
                  ->size(),
              1u);
}

TEST_F(ListLayoutTest, TheLeftClassroomNoticeGoesOnTimeWhenAClassroomOpensMeanwhile) {
    // An empty scene list will do, as this test only needs the classroom to open.
    Reply("viewerGetSceneListFromClassroomID", FakeReply::Ok(R"({"result": {"scene_list": []}})"));
    // The notice has no parent among the panels, so hiding the classroom panel does not hide it
    // too.
    engine::Text* notice =
        world.CreateGameObject("Left Classroom Text")->AddComponent<engine::Text>();
    classrooms->exitClassroomText = notice;
    // The notice takes the name of the classroom just left from this key.
    PlayerPrefs::SetString(PrefsKey::CurrentClassroomName, "IPA Kelas 8B");
    world.Step();
    classrooms->UpdateExitClassroomText();
    EXPECT_EQ(notice->GetText(), "You have left the IPA Kelas 8B");
    // A classroom opens before the notice's time is up: its panel hides the classroom list.
    ClassroomCollectionModel model;
    model.AddToCollection(Classroom("kls-ipa-7a", "IPA Kelas 7A", "Sari"));
    classrooms->UpdateDisplay(model);
    ItemButton(*classrooms->classroomsView, 0)->Click();
    // The premise of the test: the panel that started the notice must be inactive while the time
    // runs, or the checks below would prove nothing about that case.
    ASSERT_FALSE(classroomPanel->ActiveSelf());
    // Counts 60 frames to a second and stops 5 frames short of the limit; the 10 frames after that
    // end 5 beyond it. With a limit of 2 seconds, that would be frame 115 with the notice shown
    // and frame 125 with it gone.
    world.StepFrames(static_cast<int>(ClassroomCollectionPanel::kExitTextSeconds * 60) - 5);
    EXPECT_TRUE(notice->GetGameObject().ActiveSelf());
    world.StepFrames(10);
    EXPECT_FALSE(notice->GetGameObject().ActiveSelf());
}

}  // namespace

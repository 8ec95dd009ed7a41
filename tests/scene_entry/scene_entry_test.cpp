// Scene entry by mode (the viewer variant and the wait for the turn out of portrait) and the
// shared-link tile.
#include <gtest/gtest.h>

#include "engine/image/image_codec.h"
#include "engine/services/vr_device.h"
#include "engine/storage/preferences.h"
#include "src/scene_entry/scene_selection.h"
#include "src/scene_entry/shared_content_loader.h"
#include "tests/scene_entry/tile_fixture.h"
#include "tests/support/browsing_test_environment.h"

namespace {

using namespace orvana;
using engine::FakeReply;
using engine::PlayerPrefs;
using orvana::testing::BrowsingTestEnvironment;
using orvana::testing::GreyPng;
using orvana::testing::kStorageBase;

// Each row sets a mode and a tilt, enters the scene, and checks what was stored and whether the
// viewer opened at once. Rows that wait are then tilted to landscape and must open too, so all
// rows end in the same checks of the headset state.
TEST(SceneSelectionTest, TheModeChoosesTheViewerVariantAndHeadModesWaitForTheTurn) {
    orvana::testing::BrowsingTestEnvironment env;
    // The screen builds nothing, because the test only looks at which screen is active.
    env.world.RegisterScreen("SceneLoader", [](engine::World&) {});
    auto* selection = env.world.CreateGameObject("Selection")->AddComponent<SceneSelection>();
    selection->instructionPanel = env.world.CreateGameObject("Instruction");
    selection->instructionPanel->SetActive(false);
    struct Case {
        std::string mode;
        // The tilt as gravity sees it: (0, -1, 0) is a phone held upright, (-1, 0, 0) one turned
        // on its side.
        engine::Vector3 acceleration;
        std::string device, loader;
        bool waits;
    };
    // The two VR rows differ only in tilt, which shows that the wait depends on it. The last row
    // is held upright as well, yet opens at once because its mode needs no turn.
    for (const Case& c : std::vector<Case>{{"VR", {0, -1, 0}, "cardboard", "VRSceneLoader", true},
                                           {"VR", {-1, 0, 0}, "cardboard", "VRSceneLoader", false},
                                           {"360", {0, -1, 0}, "", "SceneLoader360", true},
                                           {"", {0, -1, 0}, "", "SceneLoaderNonGyro", false}}) {
        SCOPED_TRACE("mode '" + c.mode + "'");
        // The headset state is static and outlives a round, so the previous row's device and
        // orientation must be cleared first.
        engine::VrDevice::Reset();
        env.world.GetInput().SetAcceleration(c.acceleration);
        selection->ChangeMode(c.mode);
        selection->EnterScene();
        env.world.StepFrames(5);
        EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentVRDevice), c.device);
        EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader), c.loader);
        // After five frames a row that does not wait has opened the viewer, while a waiting one is
        // still outside it.
        EXPECT_EQ(env.world.ActiveScreen() == "SceneLoader", !c.waits);
        if (c.waits) {
            EXPECT_EQ(engine::VrDevice::Orientation(), engine::ScreenOrientation::Portrait);
            env.world.GetInput().SetAcceleration({-1, 0, 0});
            env.world.StepFrames(3);
            EXPECT_EQ(env.world.ActiveScreen(), "SceneLoader");
        }
        // The headset kit is asked for its device and on before the viewer opens, the screen
        // turned (the device itself is loaded on the kit's next frame).
        engine::VrDevice::Advance();
        EXPECT_EQ(engine::VrDevice::LoadedDeviceName(), c.device);
        EXPECT_EQ(engine::VrDevice::Enabled(), c.mode == "VR");
        EXPECT_EQ(engine::VrDevice::Orientation(), engine::ScreenOrientation::LandscapeLeft);
        // Leaving the viewer keeps the old active screen from satisfying the next round's check.
        // The component is then made anew in the current screen; it gets no instruction panel, so
        // the "360" row waits without one.
        env.world.LoadScene("Other");
        env.world.Step();
        selection = env.world.CreateGameObject("Selection")->AddComponent<SceneSelection>();
    }
    engine::VrDevice::Reset();
    // The way back is not an exact mirror: an empty mode stored this loader, but it reads back as
    // "touch", and an empty loader name counts as "VR".
    EXPECT_EQ(ModeOfSceneLoader("SceneLoaderNonGyro"), "touch");
    EXPECT_EQ(ModeOfSceneLoader(""), "VR");
}

// The environment comes first among the bases, so its world and fake transport are ready when the
// constructor body uses them.
struct SharedContentTest : BrowsingTestEnvironment, ::testing::Test {
    SharedContentLoader* loader = nullptr;
    engine::GameObject* emptyContent = nullptr;
    SharedContentTest() {
        // The templates are registered before the loader exists, so they are there whenever it
        // builds a tile.
        orvana::testing::RegisterTileTemplates(world);
        world.RegisterScreen("VRSceneLoader", [](engine::World&) {});
        loader = world.CreateGameObject("Shared")->AddComponent<SharedContentLoader>();
        loader->MasterColumn = world.CreateGameObject("Master");
        emptyContent = world.CreateGameObject("Empty");
        loader->DefaultEmptyContent = emptyContent;
        // One grey picture answers every address that starts this way, however often it is asked
        // for.
        fake->ReplyToPrefix("http://", FakeReply::Ok(GreyPng()), engine::FakeTransport::kAlways);
    }
    // Finds the first tile by the numbered names the loader gives its columns and items. Null
    // means that no tile was built, which tests use as a result in itself.
    engine::GameObject* Tile() const {
        engine::Transform* t = loader->MasterColumn->GetTransform().Find("Column-1/Item-1");
        return t ? &t->GetGameObject() : nullptr;
    }
};

TEST_F(SharedContentTest, ALinkBecomesATileThatOpensTheHeadsetViewer) {
    world.Step();  // the panel starts showing what is stored: nothing
    EXPECT_TRUE(emptyContent->ActiveSelf());
    // With nothing stored, a link without values leaves the empty notice showing.
    loader->ProcessDeepLinkData("", "", "");
    EXPECT_TRUE(emptyContent->ActiveSelf());

    loader->ProcessDeepLinkData("sari-wulandari", "Siklus Air", "Sari Wulandari");
    EXPECT_FALSE(emptyContent->ActiveSelf());
    ASSERT_NE(Tile(), nullptr);
    EXPECT_EQ(Tile()
                  ->GetTransform()
                  .Find("Caption/Text")
                  ->GetGameObject()
                  .GetComponent<engine::Text>()
                  ->GetText(),
              "Siklus Air\nSari Wulandari");
    world.StepFrames(5);
    std::vector<std::string> urls;
    // The order counts: the author's photo is requested before the thumbnail. The space in the
    // scene name must be sent as %20.
    for (const auto& r : fake->Requests())
        urls.push_back(r->Url());
    EXPECT_EQ(urls,
              (std::vector<std::string>{
                  "http://127.0.0.1:8080/storage/orvana-lab/ProfilePictures/sari-wulandari.png",
                  std::string(kStorageBase) +
                      "orvana-lab/UserData/sari-wulandari/Siklus%20Air/Thumbnail.png"}));
    // The click stores the author and scene for the viewer; the step after it lets the screen
    // change take effect.
    Tile()->GetComponent<engine::Button>()->Click();
    world.Step();
    EXPECT_EQ(world.ActiveScreen(), "VRSceneLoader");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneAuthorID), "sari-wulandari");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::CurrentSceneName), "Siklus Air");
}

TEST_F(SharedContentTest, TheAuthorsOwnLinkChangesNothingAndNoUidRedisplaysTheStoredScene) {
    // The signed-in user has the same id as the link's author, which makes the link the user's
    // own.
    PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, true);
    PlayerPrefs::SetString(PrefsKey::UserID, "sari-wulandari");
    loader->ProcessDeepLinkData("sari-wulandari", "Siklus Air", "Sari Wulandari");
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::SharedSceneModel), "");
    EXPECT_EQ(Tile(), nullptr);

    // A stranger's link is stored, so the empty call that follows shows that scene again instead
    // of clearing it.
    loader->ProcessDeepLinkData("budi-santoso", "Tata Surya", "Budi");
    world.Step();
    loader->ProcessDeepLinkData("", "", "");
    world.Step();
    ASSERT_NE(Tile(), nullptr);
    EXPECT_EQ(SceneModel::CreateFromJSON(PlayerPrefs::GetString(PrefsKey::SharedSceneModel)).name,
              "Tata Surya");
}

}  // namespace

// The composed viewer screens: what each holds, how the load driver is wired to it, and a load
// from a chosen scene to its end or to the dialog that leads back to the gallery.
#include "src/screens/viewer_screens.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "src/app_shell/exit_application_menu_item.h"
#include "src/app_shell/native_back_button.h"
#include "src/app_shell/orvana_quit.h"
#include "src/configuration/app_settings.h"
#include "src/diagnostics/debugger.h"
#include "src/diagnostics/frame_rate_meter.h"
#include "src/diagnostics/log_mirror.h"
#include "src/diagnostics/viewer_logger.h"
#include "src/localization/text_localization_manager.h"
#include "src/screens/screens.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

using Driver = LoadAssetsFromPersistenceFile;

class ViewerScreensTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterScreens(world); }
    // Switches to the screen and runs its first frame (a duplicate singleton is gone then).
    void Open(std::string_view screen) {
        world.LoadScene(std::string(screen));
        world.StepFrames(2);
    }
    // The loader is looked up on every call because a screen change replaces it, and a kept
    // pointer would refer to the old screen's object. The result is null on a screen without a
    // loader.
    Driver* Loader() const { return world.FindObjectOfType<Driver>(); }

    testing::LoadTestEnvironment env;
    testing::TestWorld world;
};

// The screens are opened in sequence in one world. The counts of exactly one therefore also show
// that objects from the previous viewer screen do not pile up beside the new ones.
TEST_F(ViewerScreensTest, EveryViewerScreenHoldsTheLoaderAndWhatItIsWiredTo) {
    for (const ViewerScreen& screen : kViewerScreens) {
        SCOPED_TRACE(screen.name);
        ASSERT_TRUE(world.HasScreen(screen.name));
        Open(screen.name);

        EXPECT_EQ(world.FindObjectsOfType<ExecuteOnMainThread>().size(), 1u);
        ASSERT_NE(AnalyticsObject::Instance(), nullptr);
        EXPECT_EQ(world.FindObjectsOfType<AndroidDialog>().size(), 1u);
        EXPECT_EQ(world.FindObjectsOfType<AppSettings>().size(), 1u);
        EXPECT_EQ(world.FindObjectsOfType<OrvanaQuit>().size(), 1u);
        const auto buttons = world.FindObjectsOfType<NativeBackButton>();
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->action, NativeBackButton::Action::GO_TO_GALLERY);
        EXPECT_TRUE(Debugger::Instance() && ViewerLogger::Instance());
        EXPECT_EQ(world.FindObjectsOfType<DebugBuild>().size(), 1u);
        EXPECT_EQ(world.FindObjectsOfType<FPSTest>().size(), 1u);

        engine::GameObject* player = world.FindWithTag(ViewerObjectNames::Player);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->Name(), ViewerObjectNames::Player);

        RadialProgressBar* progress = RadialProgressBar::Find(world);
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->GetGameObject().Name(), RadialProgressBar::kObjectName);
        EXPECT_EQ(progress->GetTransform().Parent()->Parent()->GetGameObject().Name(),
                  ViewerObjectNames::LoadingPanel)
            << "the widget hides the panel two levels above it";
        EXPECT_TRUE(progress->LoadingBar && progress->OutterLoadingBar);
        EXPECT_EQ(progress->LoadingBar->fillMethod, engine::Image::FillMethod::Radial360);
        EXPECT_TRUE(progress->TextIndicator && progress->SubPercentTextIndicator &&
                    progress->TextLoading && progress->InfoText);

        Driver* loader = Loader();
        ASSERT_NE(loader, nullptr);
        // The checks from here on compare object identity: each reference must point to the object
        // this screen composed, not merely be set. The widget is checked twice, on the loader and
        // on its load data, because both must drive the same one.
        EXPECT_EQ(loader->playerCapsule.Get(), player);
        EXPECT_EQ(loader->lightingObj.Get(), world.Find(ViewerObjectNames::Light));
        EXPECT_EQ(loader->_rpb.Get(), progress);
        EXPECT_EQ(loader->CurrentlyLoadedData()->ProgressBar.Get(), progress);
        EXPECT_TRUE(loader->_skyLoader && loader->_quizLoader);
        ASSERT_TRUE(loader->BGMMusicObj);
        EXPECT_NE(loader->BGMMusicObj->GetComponent<engine::AudioSource>(), nullptr);
        ASSERT_TRUE(loader->_gallerySphere);
        EXPECT_TRUE(loader->_objectContainer && loader->_interactionContainer);
        ASSERT_TRUE(loader->_groundMenu);
        EXPECT_NE(loader->_groundMenu->GetComponentInChildren<ExitApplicationMenuItem>(true),
                  nullptr);
    }
    // The default of -1 separates a missing key from a stored false: only a value that was really
    // written gives 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PrefsKey::IsVRMode, -1), 0)
        << "the first start stores false";
}

TEST_F(ViewerScreensTest, OfflineSceneLoadsToItsEndOnTheViewer) {
    testing::LoadTestEnvironment::SaveSceneDocument(
        "Sistem Tata Surya", Json::parse(R"({"uid":"u","player":{"position":{"x":1,"y":0,"z":-2}},
                        "lighting":{"rotation":{"x":30,"y":0,"z":0}},"assets":{"bgms":[{}]}})"));
    // The document is saved and the scene chosen before the viewer opens, since the loader starts
    // from the stored choice once its screen is up.
    testing::LoadTestEnvironment::ChooseScene("Sistem Tata Surya", "author", /*offline=*/true);

    Open("SceneLoader");
    ASSERT_TRUE(world.StepUntil([&] { return Loader()->IsFinishedSettingUp(); }));
    EXPECT_TRUE(Driver::IsFinishLoading());
    // The body ends 1.6 above the height in the document: y is 0 there and 1.6 here, while x and z
    // are taken over as 1 and -2.
    const engine::Vector3 body = world.Find("Player")->GetTransform().Position();
    EXPECT_NEAR(body.x, 1, 1e-4);
    EXPECT_NEAR(body.y, 1.6f, 1e-4);
    EXPECT_NEAR(body.z, -2, 1e-4);
    EXPECT_NEAR(world.Find(ViewerObjectNames::Light)->GetTransform().EulerAngles().x, 30, 1e-3);
    // The document's only asset is one music entry without any fields, and it still counts towards
    // the total.
    EXPECT_EQ(RadialProgressBar::Find(world)->totalObjectsNumber, 1);
    EXPECT_EQ(env.EventsNamed("Assets Loading Data").size(), 1u);
}

TEST_F(ViewerScreensTest, LoadingTextsFollowTheChosenLanguage) {
    // The tables and the language are set before the screen opens, so the texts written during the
    // load can already be translated.
    LoadSharedTranslationTables(ORVANA_SOURCE_DIR "/data/localization");
    engine::PlayerPrefs::SetString(PrefsKey::LanguageSetting, "Indonesian");
    testing::LoadTestEnvironment::SaveSceneDocument("S", Json::parse(R"({"uid":"u"})"));
    testing::LoadTestEnvironment::ChooseScene("S", "author", /*offline=*/true);

    Open("SceneLoaderNonGyro");
    ASSERT_TRUE(world.StepUntil([&] { return Loader()->IsFinishedSettingUp(); }));
    RadialProgressBar* progress = RadialProgressBar::Find(world);
    EXPECT_EQ(progress->InfoText->GetText(), "Memuat Kuis")
        << "the last step's line, the questions' \"Load Quiz\"";
    // Calling rfind with position 0 only looks at the start of the text, so a result of 0 means
    // that it begins with "Memuat". Whatever follows the word is left open.
    EXPECT_EQ(progress->TextLoading->GetComponent<engine::Text>()->GetText().rfind("Memuat", 0), 0u)
        << progress->TextLoading->GetComponent<engine::Text>()->GetText();
}

TEST_F(ViewerScreensTest, FailedLoadLeadsFromTheViewerToTheGallery) {
    testing::LoadTestEnvironment::ChooseScene("Missing", "author");
    // Every storage address under this prefix answers with a network error, and no document was
    // saved for "Missing", so the load has to end in the dialog.
    env.fake->ReplyToPrefix(testing::kStorageBase, engine::FakeReply::NetworkError());

    Open("SceneLoader360");
    Open("VRSceneLoader");  // a second viewer screen: one dialog component stays
    ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }));
    EXPECT_EQ(world.FindObjectsOfType<AndroidDialog>().size(), 1u);
    EXPECT_EQ(env.dialogs->Current()->message, Driver::kNetworkErrorMessage);

    // The dialog's button starts the way back, and the two frames let the gallery replace the
    // viewer before the active screen is read.
    ASSERT_TRUE(env.dialogs->Press("Okay"));
    world.StepFrames(2);
    EXPECT_EQ(world.ActiveScreen(), "Gallery");
    EXPECT_EQ(Loader(), nullptr) << "the gallery opens without the viewer's objects";
}

}  // namespace
}  // namespace orvana

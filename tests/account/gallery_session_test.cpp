// The gallery's session (signed-in set-up, offline picture, pending sign-out, refresh) and the
// network checks (average speed, its text and warnings, the error panels).
#include <gtest/gtest.h>

#include "engine/image/image_codec.h"
#include "engine/storage/data_directory.h"
#include "src/account/account_error_observers.h"
#include "src/account/google_state_controller.h"
#include "src/account/network_connection_info.h"
#include "src/configuration/prefs_key.h"
#include "src/records/texture_files.h"
#include "tests/account/account_fixture.h"

namespace orvana {
namespace {

using engine::FakeReply;
using engine::PlayerPrefs;

using AccountPanels = testing::AccountTest;

// Drives the gallery's session controller, the error panels and the speed meter against fake
// services. The session tests write preferences first, then call Compose and let frames pass,
// because the controller acts on the stored state when it starts; its list callbacks write their
// names into calls, which makes the order of loading and stopping checkable. The remaining tests
// use the plain account fixture and feed errors, downloads and speeds in directly.
struct GallerySession : testing::AccountTest {
    GoogleStateController* controller = nullptr;
    engine::GameObject* profile = nullptr;
    std::vector<std::string> calls;

    // Composes the controller; it starts on the next frame.
    void Compose() {
        controller = world.CreateGameObject("Session")->AddComponent<GoogleStateController>();
        // The panels begin inactive, so a panel found active later was switched on by the
        // controller.
        for (auto* panel : {&controller->leftPanel, &controller->middlePanel,
                            &controller->rightPanel, &controller->backgroundImage}) {
            engine::GameObject* object = world.CreateGameObject("Panel");
            object->SetActive(false);
            *panel = object;
        }
        profile = world.CreateGameObject("Profile");
        profile->SetActive(false);
        controller->profilePanel = profile;
        controller->profileImage = world.CreateGameObject("Picture", &profile->GetTransform())
                                       ->AddComponent<engine::Image>();
        controller->nameText =
            world.CreateGameObject("Name", &profile->GetTransform())->AddComponent<engine::Text>();
        auto record = [this](std::string what) { return [this, what] { calls.push_back(what); }; };
        // Filled by position: load and stop for scenes, load and stop for classrooms, then the
        // lists of clear-view and reset-page callbacks.
        controller->lists = {record("load scenes"),     record("stop scenes"),
                             record("load classrooms"), record("stop classrooms"),
                             {record("clear view")},    {record("reset pages")}};
    }
};

TEST_F(GallerySession, ASignedInGalleryShowsTheProfileAndLoadsBothLists) {
    PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, true);
    PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "online");
    PlayerPrefs::SetString(PrefsKey::AccountDisplayName, "Budi Santoso");
    PlayerPrefs::SetString(PrefsKey::AccountPhotoURL, "http://pictures.test/budi.png");
    fake->ReplyToUrl("http://pictures.test/budi.png", FakeReply::Status(404));
    Compose();
    Frames(4);
    EXPECT_TRUE(profile->ActiveSelf());
    EXPECT_TRUE(controller->leftPanel->ActiveSelf());
    EXPECT_EQ(controller->nameText->GetText(), "Budi Santoso");
    // Start-up loads classrooms before scenes, whereas Refresh below loads scenes first; the
    // comparisons pin both orders.
    EXPECT_EQ(calls, (std::vector<std::string>{"load classrooms", "load scenes"}));
    // A failed picture download leaves the picture hidden.
    EXPECT_FALSE(controller->profileImage->GetGameObject().ActiveSelf());

    // Drops the start-up entries so that the next comparison holds Refresh alone. No frame runs in
    // between, so Refresh must call the lists before it returns.
    calls.clear();
    controller->Refresh();
    EXPECT_EQ(calls, (std::vector<std::string>{"stop scenes", "stop classrooms", "clear view",
                                               "reset pages", "load scenes", "load classrooms"}));
}

TEST_F(GallerySession, OfflineShowsTheSavedPictureWithoutNetworkWhateverIsLoggedInSays) {
    PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "offline");
    PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, false);
    PlayerPrefs::SetString(PrefsKey::AccountDisplayName, "Budi Santoso");
    // Two pixels by one at four bytes each make the 8 bytes; the width of 2 is what identifies the
    // picture after loading.
    engine::Texture picture{2, 1, std::vector<unsigned char>(8, 200)};
    ASSERT_TRUE(OrvanaHelper::SaveTextureToDiskPNG(
        picture, engine::DataDirectory::PersistentDataPath() +
                     std::string(GoogleStateController::kProfilePicture)));
    Compose();
    Frames(3);
    EXPECT_TRUE(controller->isOffline);
    EXPECT_EQ(controller->nameText->GetText(), "Budi Santoso");
    ASSERT_TRUE(controller->profileImage->sprite);
    EXPECT_EQ(controller->profileImage->sprite->width, 2);
    EXPECT_TRUE(controller->profileImage->GetGameObject().ActiveSelf());
    EXPECT_TRUE(fake->Requests().empty());
}

TEST_F(GallerySession, APendingSignOutReturnsToTheSignInScreenInPortrait) {
    PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, true);
    // The flag is the text "true" rather than a bool, and the controller answers by writing back
    // "false".
    PlayerPrefs::SetString(PrefsKey::ShouldLogout, "true");
    // VR mode and landscape are set so that the checks below can see both undone.
    engine::VrDevice::SetEnabled(true);
    engine::VrDevice::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    Compose();
    Frames(4);
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::ShouldLogout), "false");
    // The lists are stopped and emptied, and neither load appears: a pending sign-out replaces the
    // normal set-up although IsLoggedIn is true.
    EXPECT_EQ(calls, (std::vector<std::string>{"stop scenes", "stop classrooms", "clear view",
                                               "reset pages"}));
    EXPECT_FALSE(engine::VrDevice::Enabled());
    EXPECT_EQ(engine::VrDevice::Orientation(), engine::ScreenOrientation::Portrait);
    EXPECT_EQ(world.ActiveScreen(), "Dashboard");
    // The session itself stays for the sign-in screen to find.
    EXPECT_TRUE(PlayerPrefs::GetBool(PrefsKey::IsLoggedIn));
}

TEST_F(AccountPanels, ErrorPanelsReactOnlyToTheirOwnStatus) {
    // Hides the object after the component is added and returns the component, so each panel
    // starts closed.
    auto panel = [&](auto* observer) {
        observer->GetGameObject().SetActive(false);
        return observer;
    };
    auto* expired = panel(world.CreateGameObject("Expired")->AddComponent<SessionExpiredError>());
    auto* network = panel(world.CreateGameObject("Network")->AddComponent<NetworkError>());
    int posted = 0;
    expired->postErrorNotification.AddListener([&] { ++posted; });
    // Replaces the fixture's recorder, so errors->reports stays empty for the reports below.
    ErrorReceiver::Instance()->_observers = {expired, network};
    // NO_INTERNET opens the network panel alone; UNAUTHENTICATED then opens the other, raises its
    // notification once and sends "expired" on the session event.
    ErrorReceiver::Instance()->Notify(ErrorModel::Make("0", "NO_INTERNET"));
    EXPECT_TRUE(network->GetGameObject().ActiveSelf());
    EXPECT_FALSE(expired->GetGameObject().ActiveSelf());
    ErrorReceiver::Instance()->Notify(
        ErrorModel::Make("401", "UNAUTHENTICATED", "unauthenticated"));
    EXPECT_TRUE(expired->GetGameObject().ActiveSelf());
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(sessions, std::vector<std::string>{"expired"});

    auto* view_object = world.CreateGameObject("View");
    auto* view = view_object->AddComponent<NetworkErrorView>();
    engine::GameObject* content = world.CreateGameObject("Content");
    content->SetActive(false);
    view->errorContent = content->AddComponent<ErrorContent>();
    view->UpdateDisplay({}, "HTTP ERROR");
    EXPECT_FALSE(content->ActiveSelf());
    view->UpdateDisplay({}, "NETWORK ERROR");
    EXPECT_TRUE(content->ActiveSelf());
    view->UpdateDisplay({}, "DISABLE");
    EXPECT_FALSE(content->ActiveSelf());
}

TEST_F(AccountPanels, DownloadSpeedAveragesOverEveryDownloadOfTheMetersLife) {
    NetworkConnectionInfo meter;
    double speed = 0;
    for (int download = 0; download < 2; ++download) {
        const std::string url = "http://archives.test/" + std::to_string(download);
        // Chunks of 250 spread the 1000 bytes over several polls, so the meter sees partial totals
        // on the way.
        fake->ReplyToUrl(url, FakeReply::Ok(std::string(1000, 'x')).ChunkBytes(250));
        auto request = engine::HttpRequest::Get(url);
        engine::Http::Send(request);
        while (!request->IsDone()) {
            engine::Http::Poll(0);
            speed = meter.GetDownloadSpeed(request, 0.5);
        }
    }
    // 2000 bytes over the frames both downloads took; neither total was ever reset.
    EXPECT_EQ(meter.totalDownloadedData, 2000u);
    EXPECT_DOUBLE_EQ(speed, 2000 / meter.timer);
    // The text form divides length by seconds and rounds to two decimals: 3 / 2 = 1.5 and 10 / 3 =
    // 3.33.
    EXPECT_DOUBLE_EQ(NetworkConnectionInfo::GetDownloadSpeed("abc", 2), 1.5);
    EXPECT_DOUBLE_EQ(NetworkConnectionInfo::GetDownloadSpeed(std::string(10, 'x'), 3), 3.33);
}

TEST_F(AccountPanels, TheSpeedDisplayShowsUnitsAndWarnings) {
    auto* ui = world.CreateGameObject(std::string(NetworkConnectionInfoUI::kObjectName))
                   ->AddComponent<NetworkConnectionInfoUI>();
    ui->downloadSpeedText = world.CreateGameObject("Speed")->AddComponent<engine::Text>();
    ui->warningSpeedText = world.CreateGameObject("Warning")->AddComponent<engine::Text>();
    ui->lowSpeedWarning = "Low speed";
    ui->unstableSpeedWarning = "Unstable speed";
    struct Case {
        double speed;
        const char* text;
        const char* warning;  // "" for none
    };
    // The limits are 256 * 1024 = 262144 and 512 * 1024 = 524288 bytes per second: below the first
    // is low, from there up to and including the second is unstable, and above it there is no
    // warning. 262143 / 1024 is just under 256 and is shown as 256. Zero gives an empty text and
    // no warning.
    const Case cases[] = {
        {300, "300 B/sec", "Low speed"},          {1536, "1.5 KB/sec", "Low speed"},
        {262143, "256 KB/sec", "Low speed"},      {262144, "256 KB/sec", "Unstable speed"},
        {524288, "512 KB/sec", "Unstable speed"}, {524289, "512 KB/sec", ""},
        {3.5 * 1024 * 1024, "3.5 MB/sec", ""},    {0, "", ""},
    };
    for (const Case& c : cases) {
        // One display serves all cases in turn, so the step from 524288 to 524289 also checks that
        // a shown warning goes away.
        ui->UpdateDownloadSpeedText(c.speed);
        // 61 frames is just over a second at 60 frames per second, which gives the display time to
        // refresh.
        Frames(61);
        EXPECT_EQ(ui->downloadSpeedText->GetText(), c.text) << c.speed;
        // Made a std::string so that the comparison looks at the characters, not at pointers.
        const bool warned = std::string(c.warning) != "";
        EXPECT_EQ(ui->warningSpeedText->Enabled(), warned) << c.speed;
        if (warned) {
            EXPECT_EQ(ui->warningSpeedText->GetText(), c.warning) << c.speed;
        }
    }
}

}  // namespace
}  // namespace orvana

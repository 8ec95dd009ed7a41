// The one gallery screen shows the layout "CurrentGalleryScene" names, under either of its names,
// and carries the session: it loads that layout's lists only for a signed-in user, acts on a
// pending sign-out before any list loads, and its panels join the screen's one error receiver.
// List items answer a controller press with their own action.
#include <gtest/gtest.h>

#include "engine/services/vr_device.h"
#include "src/account/google_state_controller.h"
#include "src/app_shell/error_receiver.h"
#include "src/localization/text_localization_manager.h"
#include "src/screens/screens.h"
#include "src/vr_input/bluetooth_controller_button.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana {
namespace {

using engine::PlayerPrefs;

// The layout stored in "CurrentGalleryScene".
class GallerySessionScreensTest : public ::testing::TestWithParam<const char*> {
protected:
    // The preferences are stored before a screen opens, because the screen reads them while it is
    // set up. IsLoggedIn is not among them: the stored mode and token alone do not load the lists,
    // so a test that needs a signed-in user adds the flag before calling Open.
    void SetUp() override {
        RegisterScreens(world);
        PlayerPrefs::SetString(PrefsKey::CurrentGalleryScene, GetParam());
        PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "online");
        PlayerPrefs::SetString(PrefsKey::JWTToken, "token");
    }
    void TearDown() override { engine::VrDevice::Reset(); }
    void Open(const char* screen = "Gallery") {
        // The 60 frames let the set-up run on to its list requests, or to the switch away from the
        // gallery when a sign-out is pending.
        world.LoadScene(screen);
        world.StepFrames(60);
    }
    bool ListLayout() const { return std::string(GetParam()) == "Gallery"; }
    // Counts the requests for the classroom list and the own scenes and ignores all others. The
    // fake keeps every request since the test began, so the number adds up over several calls of
    // Open.
    int ListRequests() const {
        int count = 0;
        for (const auto& request : env.fake->Requests()) {
            const std::string& url = request->Url();
            if (url.find("viewerGetClassroomList") != std::string::npos ||
                url.find("creatorGetSceneList") != std::string::npos)
                ++count;
        }
        return count;
    }

    testing::LoadTestEnvironment env;
    testing::TestWorld world;
};

TEST_P(GallerySessionScreensTest, TheListsLoadOnlyForASignedInUser) {
    Open();
    ASSERT_NE(GoogleStateController::Instance(), nullptr);
    EXPECT_EQ(world.FindObjectsOfType<ErrorReceiver>().size(), 1u);
    EXPECT_GE(ErrorReceiver::Instance()->_observers.size(), 3u)
        << "the lists' observers and the session's share the receiver";
    // This zero is also the baseline for the second opening: as the count is cumulative, the 2
    // expected below can only come from the opening after sign-in.
    EXPECT_EQ(ListRequests(), 0);

    PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, true);
    Open();
    EXPECT_EQ(ListRequests(), 2) << "the classroom list and the own scenes, of one layout only";
}

// The stored layout and the name used to open the screen vary independently, which gives four
// combinations over both parameters. With "Gallery" stored, opening "Gallery New" must still show
// the List Canvas and leave the Gallery Canvas out.
TEST_P(GallerySessionScreensTest, BothNamesOpenTheScreenShowingTheStoredLayout) {
    PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, true);
    for (const char* screen : {"Gallery", "Gallery New"}) {
        SCOPED_TRACE(screen);
        Open(screen);
        engine::GameObject* list = world.Find("List Canvas");
        engine::GameObject* gallery = world.Find("Gallery Canvas");
        EXPECT_EQ(list != nullptr, ListLayout());
        EXPECT_EQ(gallery != nullptr, !ListLayout());
        // The lists shown are the session's middle panel: signed-in set-up keeps them shown.
        GoogleStateController* session = GoogleStateController::Instance();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->middlePanel.Get(), ListLayout() ? list : gallery);
    }
}

TEST_P(GallerySessionScreensTest, APendingSignOutOpensTheSignInScreenWithoutLoadingAList) {
    // The user is signed in as well, which would normally lead to two list requests. Zero requests
    // therefore shows that the sign-out is handled before the lists start.
    PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, true);
    PlayerPrefs::SetString(PrefsKey::ShouldLogout, "true");
    // A headset device is loaded and enabled first, so the empty device name expected afterwards
    // proves that it was unloaded and was not simply never there.
    engine::VrDevice::LoadDeviceByName("cardboard");
    engine::VrDevice::SetEnabled(true);
    Open();
    EXPECT_EQ(world.ActiveScreen(), "Dashboard");
    EXPECT_EQ(ListRequests(), 0);
    EXPECT_EQ(engine::VrDevice::LoadedDeviceName(), "")
        << "no headset device on the sign-in screen";
    EXPECT_EQ(engine::VrDevice::Orientation(), engine::ScreenOrientation::Portrait);
    // The flag is stored as the text "true" or "false", not as a bool. It must be back at "false",
    // or the next visit to the gallery would find the sign-out still pending.
    EXPECT_EQ(PlayerPrefs::GetString(PrefsKey::ShouldLogout), "false");
}

TEST(GalleryItemTemplates, AControllerPressOnAListItemTakesTheItemsAction) {
    testing::LoadTestEnvironment env;
    testing::TestWorld world;
    RegisterScreens(world);
    engine::VrDevice::SetEnabled(true);
    for (const char* path : {"Prefabs/List/Item", "Prefabs/Gallery/Item-Empty"}) {
        SCOPED_TRACE(path);
        engine::GameObject* item = world.Instantiate(path);
        ASSERT_NE(item, nullptr);
        int taps = 0;
        item->GetComponent<engine::Button>()->onClick.AddListener([&] { ++taps; });
        // One step runs after instantiating, so the item's components are started before the
        // pointer enters.
        world.Step();
        auto* controller = item->GetComponent<BluetoothControllerButton>();
        ASSERT_NE(controller, nullptr);
        // The pointer has to be on the item before the press. The button is then held for one step
        // and released for the next, and the pair must count as exactly one tap, neither none nor
        // one for each edge.
        controller->OnPointerEnter();
        world.GetInput().SetPrimaryPressed(true);
        world.Step();
        world.GetInput().SetPrimaryPressed(false);
        world.Step();
        EXPECT_EQ(taps, 1);
        // The listener holds a reference to this iteration's counter, so the item is destroyed and
        // a step run before the next template is tried.
        world.Destroy(item);
        world.Step();
    }
    engine::VrDevice::Reset();
}

// Runs every TEST_P above once for each stored layout name.
INSTANTIATE_TEST_SUITE_P(BothLayouts, GallerySessionScreensTest,
                         ::testing::Values("Gallery", "Gallery New"));

}  // namespace
}  // namespace orvana

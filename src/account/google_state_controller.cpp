// Online the profile picture is downloaded; offline it comes from the copy saved on the device.
// A pending sign-out request is acted on before anything is shown.
#include "src/account/google_state_controller.h"

#include "engine/core/world.h"
#include "engine/image/image_codec.h"
#include "engine/net/http.h"
#include "engine/services/vr_device.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/preferences.h"
#include "src/app_shell/screen_helpers.h"
#include "src/configuration/prefs_key.h"
#include "src/records/texture_files.h"

namespace orvana {
namespace {

// Fills and empties the signed-in screen according to the stored sign-in mode and session. Start
// picks between signing out, showing the panels and doing nothing; the lists are reached only
// through hooks, which may be unset and are therefore run through this helper. The picture
// download is kept as a task id so that SignOut can stop it before the panels go.
void Call(const std::function<void()>& hook) {
    if (hook)
        hook();
}

}  // namespace

// The most recently constructed controller becomes the shared instance.
GoogleStateController::GoogleStateController() {
    instance_ = this;
}

void GoogleStateController::Start() {
    using engine::PlayerPrefs;
    isOffline = PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) == "offline";
    if (PlayerPrefs::GetString(PrefsKey::ShouldLogout, "false") == "true") {
        // Reset before the sign-out so that the request is acted on once and does not sign the
        // user out again at the next start.
        PlayerPrefs::SetString(PrefsKey::ShouldLogout, "false");
        DoGoogleSignOut();
        return;
    }
    if (isOffline || PlayerPrefs::GetBool(PrefsKey::IsLoggedIn))
        SignedInSetUp();
}

void GoogleStateController::SignedInSetUp() {
    for (const auto* panel : {&leftPanel, &middlePanel, &rightPanel, &profilePanel})
        SetShown(*panel, true);
    // Hidden until a picture is there, so a failed download or a missing saved copy leaves no
    // empty frame.
    if (profileImage)
        profileImage->GetGameObject().SetActive(false);
    if (nameText) {
        nameText->SetText(engine::PlayerPrefs::GetString(PrefsKey::AccountDisplayName));
        nameText->SetEnabled(true);
    }
    if (!isOffline) {
        profile_load_ = StartTask(LoadProfilePicture(
            profileImage, engine::PlayerPrefs::GetString(PrefsKey::AccountPhotoURL)));
    } else if (profileImage) {
        auto picture = OrvanaHelper::LoadTextureFromDisk(
            engine::DataDirectory::PersistentDataPath() + std::string(kProfilePicture));
        if (picture) {
            profileImage->sprite = picture;
            profileImage->GetGameObject().SetActive(true);
        }
    }
    Call(lists.loadClassroomList);
    SetShown(backgroundImage, true);
    Call(lists.loadSceneList);
}

// The handle and the address are taken by value because they must outlive the call while the
// download runs. Each failure returns quietly and leaves the image hidden.
engine::Task GoogleStateController::LoadProfilePicture(engine::Handle<engine::Image> image,
                                                       std::string url) {
    if (image)
        image->GetGameObject().SetActive(false);
    if (url.empty())
        co_return;
    auto request = engine::HttpRequest::Get(url);
    // 8 << 20 is 8,388,608 bytes, the most a picture may take.
    request->SetMaxResponseBytes(std::size_t(8) << 20);
    engine::AbortUnlessDone guard(request);
    engine::Http::Send(request);
    co_await engine::WaitFor(request);
    // The image is tested again because it can be destroyed during the wait.
    if (request->Result() != engine::HttpResult::Success || !image)
        co_return;
    auto texture = engine::ImageCodec::Decode(request->Bytes());
    if (!texture)
        co_return;
    image->sprite = std::make_shared<const engine::Texture>(std::move(*texture));
    image->GetGameObject().SetActive(true);
}

void GoogleStateController::TerminateProfileLoad() {
    StopTask(profile_load_);
    profile_load_ = 0;
}

// Loads are stopped before the views are cleared, so that a load still running does not put
// entries back into an emptied view.
void GoogleStateController::StopAndClearLists() {
    Call(lists.stopSceneList);
    Call(lists.stopClassroomList);
    for (const auto& clear : lists.clearListViews)
        Call(clear);
    for (const auto& reset : lists.resetPageControllers)
        Call(reset);
}

void GoogleStateController::Refresh() {
    StopAndClearLists();
    Call(lists.loadSceneList);
    Call(lists.loadClassroomList);
}

// Takes the screen down and returns to the sign-in scene; it changes no stored keys itself.
engine::Task GoogleStateController::SignOut() {
    StopAndClearLists();
    for (const auto* panel : {&leftPanel, &middlePanel, &rightPanel})
        SetShown(*panel, false);
    // Must come before the scene changes, since a download that finished later would switch the
    // picture on again.
    TerminateProfileLoad();
    SetShown(profilePanel, false);
    SetShown(backgroundImage, false);
    if (profileImage)
        profileImage->SetEnabled(false);
    if (nameText)
        nameText->SetEnabled(false);
    if (engine::VrDevice::Enabled())
        engine::VrDevice::SetEnabled(false);
    engine::VrDevice::LoadDeviceByName("");
    // Gives the device change a frame before the screen is turned and the next scene is loaded.
    co_await engine::NextFrame{};
    engine::VrDevice::SetOrientation(engine::ScreenOrientation::Portrait);
    GetWorld().LoadScene("Dashboard");
}

}  // namespace orvana

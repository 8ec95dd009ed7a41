// The stored VR device is loaded a frame before VR is switched on, as a device loaded by name
// takes effect one frame later.
#include "src/account/should_login.h"

#include "engine/core/world.h"
#include "engine/services/vr_device.h"
#include "engine/storage/preferences.h"
#include "src/account/account_events.h"
#include "src/account/orvana_data_manager.h"
#include "src/account/session_checks.h"
#include "src/configuration/prefs_key.h"

namespace orvana {

engine::Task ShouldLogin::DetermineShouldLogin() {
    using engine::PlayerPrefs;
    // Either missing value also resets the device to "cardboard", so a stored device survives only
    // when both the scene and the loader are stored.
    if (PlayerPrefs::GetString(PrefsKey::CurrentGalleryScene).empty()) {
        PlayerPrefs::SetString(PrefsKey::CurrentGalleryScene, "Gallery New");
        PlayerPrefs::SetString(PrefsKey::CurrentVRDevice, "cardboard");
    }
    if (PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader).empty()) {
        PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, "VRSceneLoader");
        PlayerPrefs::SetString(PrefsKey::CurrentVRDevice, "cardboard");
    }
    PlayerPrefs::Save();
    if (!PlayerPrefs::GetBool(PrefsKey::IsLoggedIn)) {
        GetWorld().LoadScene("Dashboard");
        co_return;
    }
    OrvanaDataManager::Email = PlayerPrefs::GetString(PrefsKey::AccountEmail);
    // The gallery opens without the sign-in screen, which would have fetched the login time;
    // offline the device's clock stands in, as when the server cannot say.
    if (PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) == "offline")
        OrvanaDataManager::LoginTime = SessionChecks::DeviceUnixSeconds();
    else
        SessionChecks::StartLoginTimeFetch(GetWorld());
    engine::VrDevice::LoadDeviceByName(PlayerPrefs::GetString(PrefsKey::CurrentVRDevice));
    // The device requested above is enabled a frame after the load call, not in the same frame.
    co_await engine::NextFrame{};
    engine::VrDevice::SetEnabled(true);
    engine::VrDevice::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    AccountEvents::Session().Invoke("restored");
    GetWorld().LoadScene("Gallery");
}

}  // namespace orvana

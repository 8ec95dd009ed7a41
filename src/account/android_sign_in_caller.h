// The sign-in screen "Dashboard": the service status check (15 s limit), the Google sign-in, the
// exchange of the Google ID token for the bearer token (30 s limit), offline sign-in, sign-out,
// the viewing-mode choice and the way into the gallery. Errors go to the screen's ErrorReceiver;
// which panels show is the screen's composition, wired through the screen events below.
#pragma once

#include <string>
#include <string_view>

#include "engine/account/authentication_service.h"
#include "engine/account/google_sign_in.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/account/server_status.h"
#include "src/localization/text_localization_manager.h"

namespace orvana {

class AndroidSignInCaller : public engine::Component {
public:
    static constexpr double kStatusTimeoutSeconds = 15;
    static constexpr double kExchangeTimeoutSeconds = 30;

    // Settings and references, set when the screen is composed.
    std::string webClientId;
    bool checkServerOnStart = true;  // the screen starts the first server check
    engine::Handle<engine::GameObject> phoneInstructionPanel;
    engine::Handle<engine::Text> percentageText;
    engine::Handle<engine::Text> errorText;  // its parent object is the error panel
    engine::Handle<engine::GameObject> logInButton;
    engine::Handle<engine::GameObject> offlineSignInButton;
    engine::Handle<engine::GameObject> serverLoadingPanel;
    engine::Handle<engine::GameObject> checklist;
    engine::Handle<engine::Text> welcomeUserText;
    engine::Handle<engine::Text> welcomeUsername;

    // Screen events.
    engine::Event<> onLoginSuccess;
    engine::Event<> onLoginFailed;
    engine::Event<> onFirebaseSetupFinished;
    engine::Event<> onReadyToVR;
    engine::Event<> onSignedOut;
    engine::Event<> onOfflineMode;
    engine::Event<> onFreshLogin;  // the alternative layout: the service is up, no session
    engine::Handle<engine::GameObject> normalSignInButton;  // the alternative layout's button

    // State.
    bool isConnectedToOrvanalab = false;
    ServerStatus checkResult;
    int TotalProcess = 3;
    int LoadingProgress = 0;
    std::string savedUserId;
    std::string savedJWTToken;
    bool isReadyToLoadScene = false;
    std::string loadedVRDevice;
    std::string sceneLoader;
    std::string gallerySceneName;
    bool isNonGyro = false;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void CheckServer();
    void RetryConnecting();
    void TryToSignIn();
    void DoOfflineSignIn();
    void SignOut();
    void SetLoadVRDevice(std::string deviceName) { loadedVRDevice = std::move(deviceName); }
    void SetSceneLoader(std::string loader) { sceneLoader = std::move(loader); }
    void SetGallerySceneName(std::string galleryName) { gallerySceneName = std::move(galleryName); }
    void SetNonGyro(bool gyro) { isNonGyro = gyro; }
    void SetPhoneInstruction(engine::GameObject* panel) { phoneInstructionPanel = panel; }
    void TryToSetUpVR();
    // The greetings; each written greeting is written again in the new language when the
    // screen's language changes.
    void WelcomeTheUser();
    void WelcomeTheUserRichText();
    // Opens the system's Bluetooth settings (a failure is only logged), and reads whether the
    // adapter is on (false when unknown).
    void GoToBluetoothSettings();
    bool IsBluetoothOn() const;

    // The sign-in plug-in's callbacks.
    void OnSuccess(const engine::GoogleAccount& account);
    void OnFailure(std::string content);

    // "0%", "33%", "66%", "100%" for steps 0 to 3 of 3.
    static std::string ProgressText(int step, int total);

protected:
    // The alternative layout (SignInWithGoogleAndroid) differs at a few points only.
    bool alternative_ = false;

private:
    void FinishSignIn();
    engine::Task ServerCheck();
    engine::Task Exchange(engine::GoogleAccount account);
    engine::Task ReportFailure(std::string content);
    engine::Task ProbeThenFail();
    engine::Task FlatRendering();
    engine::Task SetUpVR();
    void SetProgress(int step);
    void ShowError(std::string_view sourceText);
    void QueueProbeThenFail();
    bool Succeeded(const engine::AuthOperation& operation);
    void FollowLanguage();
    void Regreet();

    engine::TaskId server_check_ = 0;
    engine::TaskId exchange_ = 0;
    int attempt_ = 0;  // a sign-in callback of an older attempt is ignored
    bool greeted_ = false;
    bool greeted_rich_ = false;
    engine::Handle<TextLocalizationManager> language_;
    engine::ListenerId language_listener_ = 0;
};

// The sign-in screen's alternative layout: the same checks, keys, texts and limits with a smaller
// set of elements. It raises onLoginFailed when the service cannot be used and onFreshLogin when
// it can and no session is stored; a slow exchange shows "Server Connection Timeout" instead of
// reporting; the greeting is "Welcome NAME!"; it offers no mode choice.
class SignInWithGoogleAndroid : public AndroidSignInCaller {
public:
    SignInWithGoogleAndroid() { alternative_ = true; }
};

}  // namespace orvana

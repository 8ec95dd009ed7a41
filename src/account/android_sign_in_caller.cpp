// The sign-in's tasks, frame-counted against their time limits. A late answer after a time-out is
// never read, and the bearer token is registered for redaction before anything can log it.
#include "src/account/android_sign_in_caller.h"

#include <algorithm>
#include <cmath>

#include "engine/account/authentication_service.h"
#include "engine/account/push_messaging.h"
#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/services/services.h"
#include "engine/services/vr_device.h"
#include "engine/storage/preferences.h"
#include "src/account/account_events.h"
#include "src/account/orvana_data_manager.h"
#include "src/account/session_checks.h"
#include "src/app_shell/error_receiver.h"
#include "src/app_shell/execute_on_main_thread.h"
#include "src/app_shell/screen_helpers.h"
#include "src/configuration/prefs_key.h"
#include "src/diagnostics/analytics_object.h"
#include "src/localization/text_localization_manager.h"
#include "src/logging/redaction.h"
#include "src/vr_input/bluetooth_system.h"

namespace orvana {
namespace {

// Runs the sign-in from service check to stored session as coroutines that poll once per frame.
// ServerCheck either restores the stored session or offers a sign-in; TryToSignIn then leads
// through OnSuccess to Exchange, which swaps the Google token for the bearer token and hands over
// to FinishSignIn, where the session is stored. Failures meet in OnFailure and ReportFailure,
// which choose the one status an error observer will claim. Callbacks and queued jobs hold a
// handle to the component and test it first, because they can run after it is gone. Report does
// nothing when the screen has no ErrorReceiver.
void Report(std::string code, std::string status, std::string message) {
    if (ErrorReceiver* receiver = ErrorReceiver::Instance())
        receiver->Notify(ErrorModel::Make(std::move(code), std::move(status), std::move(message)));
}

}  // namespace

// Rounds down, so 2 of 3 gives 66.67 and then "66%". A step beyond the total is capped, so 4 of 3
// gives "100%" and not "133%", and a total of zero or less gives "0%" instead of a division by
// zero.
std::string AndroidSignInCaller::ProgressText(int step, int total) {
    const int percent =
        total > 0 ? std::min(100, static_cast<int>(std::floor(100.0 * step / total))) : 0;
    return std::to_string(percent) + "%";
}

void AndroidSignInCaller::Start() {
    if (!alternative_) {
        engine::VrDevice::SetOrientation(engine::ScreenOrientation::Portrait);
        SetShown(logInButton, false);
        if (errorText)
            errorText->GetTransform().Parent()->GetGameObject().SetActive(false);
    }
    // Runs beside the server check; neither waits for the other.
    StartTask(FlatRendering());
    if (checkServerOnStart)
        CheckServer();
}

engine::Task AndroidSignInCaller::FlatRendering() {
    engine::VrDevice::LoadDeviceByName("");
    co_await engine::NextFrame{};
    engine::VrDevice::SetEnabled(true);
}

void AndroidSignInCaller::Update() {
    if (!isReadyToLoadScene)
        return;
    // Cleared before the call so that one finished exchange is stored once and not again on the
    // next frame. The flag is raised by the job that Exchange queues, in the main layout only; the
    // alternative layout calls FinishSignIn from that job directly.
    isReadyToLoadScene = false;
    FinishSignIn();
}

// Expects savedUserId and savedJWTToken to be filled by Exchange. The keys are written and saved
// before the events are raised, so a listener that reads the preferences finds the complete
// session.
void AndroidSignInCaller::FinishSignIn() {
    SetProgress(3);
    engine::PlayerPrefs::SetString(PrefsKey::UserID, savedUserId);
    engine::PlayerPrefs::SetString(PrefsKey::JWTToken, savedJWTToken);
    // This flag is what a later ServerCheck reads to restore the session without a new sign-in.
    engine::PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, true);
    engine::PlayerPrefs::SetBool(PrefsKey::ShouldPlaySwipeTutorial, true);
    engine::PlayerPrefs::Save();
    onFirebaseSetupFinished.Invoke();
    AccountEvents::Session().Invoke("signed-in");
}

void AndroidSignInCaller::CheckServer() {
    // Ends a check that is still running, so two checks never compete over the panels and
    // isConnectedToOrvanalab.
    StopTask(server_check_);
    server_check_ = StartTask(ServerCheck());
}

engine::Task AndroidSignInCaller::ServerCheck() {
    if (!alternative_)
        SetShown(offlineSignInButton, false);
    SetShown(serverLoadingPanel, true);
    auto request = engine::HttpRequest::Get(ServerStatus::Address());
    request->SetMaxResponseBytes(64 * 1024);
    engine::Http::Send(request);
    double timer = 0;
    // A finished request is tested before the timer, so an answer that arrives on the very frame
    // the limit is reached still counts. With frames of 0.5 s the time-out comes after 30 waits
    // (30 x 0.5 = 15).
    while (!request->IsDone()) {
        if (timer >= kStatusTimeoutSeconds) {
            // The request is left to finish on its own; its answer is never read.
            if (alternative_)
                onLoginFailed.Invoke();
            ShowError("Server Connection Timeout");
            isConnectedToOrvanalab = false;
            SetShown(serverLoadingPanel, false);
            SetShown(offlineSignInButton, true);
            co_return;
        }
        timer += GetWorld().GetClock().DeltaTime();
        co_await engine::NextFrame{};
    }
    SetShown(serverLoadingPanel, false);
    // Stays in force for every result other than Success; an answer that arrived but does not say
    // the service is available replaces it further down.
    std::string message = "Error communicating with server.";
    if (request->Result() == engine::HttpResult::Success) {
        checkResult = ServerStatus::CreateFromJSON(request->Text());
        AccountEvents::Status().Invoke(checkResult.status);
        if (checkResult.status == ServerStatus::kAvailable) {
            isConnectedToOrvanalab = true;
            // GoogleStateController::Start reads this mode, so an earlier "offline" has to be
            // overwritten once the service answers.
            engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "online");
            if (engine::PlayerPrefs::GetBool(PrefsKey::IsLoggedIn)) {
                onFirebaseSetupFinished.Invoke();
                // A restored session does not pass through OnSuccess, so the email held in memory
                // is refilled from the preferences here, before the login time fetch is started,
                // in the same order as there.
                OrvanaDataManager::Email = engine::PlayerPrefs::GetString(PrefsKey::AccountEmail);
                SessionChecks::StartLoginTimeFetch(GetWorld());
                AccountEvents::Session().Invoke("restored");
            } else if (alternative_) {
                onFreshLogin.Invoke();
            } else {
                SetShown(logInButton, true);
                SetShown(checklist, true);
            }
            co_return;
        }
        message = "Server currently under maintenance.";
    }
    // Reached by a failed request and by an unavailable service alike; the available case has
    // returned above.
    if (alternative_)
        onLoginFailed.Invoke();
    ShowError(message);
    isConnectedToOrvanalab = false;
    SetShown(offlineSignInButton, true);
}

// Takes the untranslated source text and translates it here, so callers must not translate it
// themselves. The parent is switched on as well because Start and TryToSignIn switch it off in the
// main layout.
void AndroidSignInCaller::ShowError(std::string_view sourceText) {
    if (!errorText)
        return;
    errorText->SetText(TextLocalizationManager::GetTranslatedText(sourceText));
    errorText->GetTransform().Parent()->GetGameObject().SetActive(true);
}

void AndroidSignInCaller::RetryConnecting() {
    if (alternative_)
        SetShown(offlineSignInButton, false);
    // Once a check has found the service available no new request is sent; only the layout's own
    // sign-in button is shown again. A timed-out or failed check clears the flag, so the next
    // retry asks the server again.
    if (isConnectedToOrvanalab) {
        SetShown(alternative_ ? normalSignInButton : logInButton, true);
        return;
    }
    CheckServer();
}

void AndroidSignInCaller::TryToSignIn() {
    if (errorText && !alternative_) {
        errorText->SetText("");
        errorText->GetTransform().Parent()->GetGameObject().SetActive(false);
    }
    // Counting up makes the callbacks of earlier attempts stale. If attempt 1 is still open when
    // the user tries again, attempt_ becomes 2 and the answer carrying 1 is dropped by the
    // comparison below.
    const int attempt = ++attempt_;
    engine::Handle<AndroidSignInCaller> self(this);
    engine::Services::SignIn().SignIn(
        webClientId,
        [self, attempt](const engine::GoogleAccount& account) {
            if (self && self->attempt_ == attempt)
                self->OnSuccess(account);
        },
        [self, attempt](const std::string& error) {
            if (self && self->attempt_ == attempt)
                self->OnFailure(error);
        });
}

// onLoginSuccess means only that Google accepted the account; the session exists once FinishSignIn
// has run. The token is registered as a secret first, ahead of the listeners and the exchange. An
// exchange left over from an earlier success is stopped so that it cannot overwrite the saved user
// and token.
void AndroidSignInCaller::OnSuccess(const engine::GoogleAccount& account) {
    Redaction::AddSecret(account.Token);
    onLoginSuccess.Invoke();
    OrvanaDataManager::Email = account.Email;
    SessionChecks::StartLoginTimeFetch(GetWorld());
    StopTask(exchange_);
    exchange_ = StartTask(Exchange(account));
}

// LoadingProgress is kept up to date even when the screen has no percentage text.
void AndroidSignInCaller::SetProgress(int step) {
    LoadingProgress = step;
    if (percentageText)
        percentageText->SetText(ProgressText(step, TotalProcess));
}

// Takes the account by value because the coroutine goes on after the callback that supplied the
// reference has returned. Steps 0 to 2 are shown here and step 3 by FinishSignIn.
engine::Task AndroidSignInCaller::Exchange(engine::GoogleAccount account) {
    SetProgress(0);
    if (percentageText)
        percentageText->GetGameObject().SetActive(true);
    // These keys do not make a session by themselves: ServerCheck goes by IsLoggedIn, which stays
    // untouched until FinishSignIn.
    engine::PlayerPrefs::SetString(PrefsKey::AccountDisplayName, account.DisplayName);
    engine::PlayerPrefs::SetString(PrefsKey::AccountEmail, account.Email);
    engine::PlayerPrefs::SetString(PrefsKey::AccountFamilyName, account.FamilyName);
    engine::PlayerPrefs::SetString(PrefsKey::AccountID, account.Id);
    engine::PlayerPrefs::SetString(PrefsKey::AccountPhotoURL, account.PhotoUrl);
    engine::PlayerPrefs::SetString(PrefsKey::AccountToken, account.Token);
    engine::PlayerPrefs::SetString(PrefsKey::UserToken, account.Token);

    bool reachable = false;
    co_await SessionChecks::InternetProbe(reachable);
    if (!reachable) {
        OnFailure("Network Error");
        co_return;
    }

    SetProgress(1);
    engine::AuthenticationService& auth = engine::Services::Authentication();
    auto sign_in = auth.SignInWithGoogleIdToken(account.Token);
    double timer = 0;
    while (sign_in->GetStatus() == engine::AuthOperation::Status::WaitingForActivation) {
        if (timer >= kExchangeTimeoutSeconds) {
            // A completion after this point is never looked at: no session is stored.
            if (alternative_)
                ShowError("Server Connection Timeout");
            else
                Report("0", "LOGIN_FAILED", "Login Failed");
            co_return;
        }
        timer += GetWorld().GetClock().DeltaTime();
        co_await engine::NextFrame{};
    }
    SetProgress(2);
    co_await engine::WaitFor(sign_in);
    // On false there is nothing left to do here, as Succeeded has already queued the report for a
    // faulted step. The same holds for the token step below.
    if (!Succeeded(*sign_in))
        co_return;
    auto token = auth.GetIdToken(true);
    co_await engine::WaitFor(token);
    if (!Succeeded(*token))
        co_return;
    // Prefers the service's current user and falls back to the user id that came with the token.
    savedUserId = auth.CurrentUserId().value_or(token->UserId());
    savedJWTToken = token->Token();
    // The bearer token is a second secret beside the Google token registered in OnSuccess, and
    // must be known to the redaction before the queued job stores it.
    Redaction::AddSecret(savedJWTToken);
    engine::Handle<AndroidSignInCaller> self(this);
    ExecuteOnMainThread::RunOnMainThread().Enqueue([self] {
        if (self && self->alternative_)
            self->FinishSignIn();
        else if (self)
            self->isReadyToLoadScene = true;
    });
}

// Not a plain query: a faulted operation also queues the probe and the failure report, so call it
// once per finished operation.
bool AndroidSignInCaller::Succeeded(const engine::AuthOperation& operation) {
    // A cancelled step ends quietly; a faulted one is a failed sign-in once the probe has said
    // whether the network is to blame.
    if (operation.GetStatus() == engine::AuthOperation::Status::Faulted)
        QueueProbeThenFail();
    return operation.GetStatus() == engine::AuthOperation::Status::Completed;
}

void AndroidSignInCaller::QueueProbeThenFail() {
    engine::Handle<AndroidSignInCaller> self(this);
    ExecuteOnMainThread::RunOnMainThread().Enqueue([self] {
        if (self)
            self->StartTask(self->ProbeThenFail());
    });
}

engine::Task AndroidSignInCaller::ProbeThenFail() {
    bool reachable = false;
    co_await SessionChecks::InternetProbe(reachable);
    // The text carries the probe's result onward: "Network Error" tells ReportFailure that the
    // network is already known to be down, so it does not probe again.
    OnFailure(reachable ? "" : "Network Error");
}

// The common end of a failed plug-in sign-in, an unreachable network and a faulted exchange step.
// onLoginFailed is raised at once, while the error panel's report may follow frames later because
// ReportFailure can wait for a probe.
void AndroidSignInCaller::OnFailure(std::string content) {
    if (!alternative_)
        SetProgress(0);
    onLoginFailed.Invoke();
    StartTask(ReportFailure(std::move(content)));
}

engine::Task AndroidSignInCaller::ReportFailure(std::string content) {
    bool reachable = content == "Network Error" ? false : true;
    if (content != "Network Error")
        co_await SessionChecks::InternetProbe(reachable);
    // A missing network outranks the other causes, so a sign-in cancelled while offline is
    // reported as "NO_INTERNET". Code "0" keeps ServerMaintenanceError, which matches "502", from
    // claiming these failures.
    if (!reachable) {
        Report("0", "NO_INTERNET", "No Internet Connection");
    } else if (content == engine::GoogleSignInErrors::Cancelled) {
        Report("0", "LOGIN_CANCELLED", "Login Cancelled");
    } else {
        Report("0", "LOGIN_FAILED", "Login Failed");
    }
}

// Leaves IsLoggedIn as it is; the stored mode alone is enough for GoogleStateController::Start to
// show the signed-in panels.
void AndroidSignInCaller::DoOfflineSignIn() {
    engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "offline");
    // The push channel this screen may have opened closes with the other server calls.
    engine::Services::Push().Stop();
    onOfflineMode.Invoke();
    AccountEvents::Session().Invoke("offline");
}

// Clears and saves the stored session before the service signs out and the events are raised, so
// listeners already find the user logged out.
void AndroidSignInCaller::SignOut() {
    engine::PlayerPrefs::SetBool(PrefsKey::IsLoggedIn, false);
    engine::PlayerPrefs::SetBool(PrefsKey::ShouldRefreshAssetBundle, true);
    for (std::string_view key : {PrefsKey::UserToken, PrefsKey::AccountToken, PrefsKey::UserID,
                                 PrefsKey::AccountPhotoURL, PrefsKey::JWTToken}) {
        engine::PlayerPrefs::DeleteKey(key);
    }
    engine::PlayerPrefs::Save();
    engine::Services::Authentication().SignOut();
    onSignedOut.Invoke();
    AccountEvents::Session().Invoke("signed-out");
}

void AndroidSignInCaller::TryToSetUpVR() {
    StartTask(SetUpVR());
}

// Uses the device, loader, gallery and gyro choices as they stand, so their setters must be called
// before TryToSetUpVR.
engine::Task AndroidSignInCaller::SetUpVR() {
    engine::PlayerPrefs::SetString(PrefsKey::CurrentVRDevice, loadedVRDevice);
    engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneLoader, sceneLoader);
    engine::PlayerPrefs::SetString(PrefsKey::CurrentGalleryScene, gallerySceneName);
    engine::PlayerPrefs::SetBool(PrefsKey::CurrentNonGyro, isNonGyro);
    // A non-gyro viewer skips the turning of the phone, onReadyToVR and the device load, and goes
    // straight to the gallery.
    if (!isNonGyro) {
        SetShown(phoneInstructionPanel, true);
        // Until the phone is turned for the headset.
        for (;;) {
            const engine::Vector3& a = GetWorld().GetInput().Acceleration();
            // Either condition failing ends the wait. An upright reading of x = 0, y = -1 keeps
            // waiting, while x = -0.9 or y = -0.1 is enough to go on. The reading is taken afresh
            // on each frame.
            if (!(a.x > -0.8f && a.y < -0.2f))
                break;
            co_await engine::NextFrame{};
        }
        onReadyToVR.Invoke();
        engine::VrDevice::LoadDeviceByName(loadedVRDevice);
        co_await engine::NextFrame{};
        // Other device names are loaded too, but VR rendering stays off for them.
        engine::VrDevice::SetEnabled(loadedVRDevice == "cardboard");
    }
    std::string mode;
    if (sceneLoader == "VRSceneLoader")
        mode = "VR";
    else if (sceneLoader == "360SceneLoader")
        mode = "360";
    else if (sceneLoader == "SceneLoaderNonGyro")
        mode = "Non Gyro";
    AnalyticsObject::Send("User Behavior", "Viewer Mode", mode);
    engine::VrDevice::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    GetWorld().LoadScene("Gallery");
}

void AndroidSignInCaller::WelcomeTheUser() {
    // Set before the text is looked up, so that Regreet knows which greeting to repeat after a
    // language change.
    greeted_ = true;
    FollowLanguage();
    if (!welcomeUserText)
        return;
    const std::string name = engine::PlayerPrefs::GetString(PrefsKey::AccountDisplayName);
    if (alternative_) {
        welcomeUserText->SetText(TextLocalizationManager::GetTranslatedText("Welcome") + " " +
                                 name + "!");
    } else {
        welcomeUserText->SetText(TextLocalizationManager::GetTranslatedText("Hello, ") + name);
    }
}

void AndroidSignInCaller::WelcomeTheUserRichText() {
    greeted_rich_ = true;
    FollowLanguage();
    if (welcomeUsername) {
        welcomeUsername->SetText(TextLocalizationManager::GetTranslatedText("Welcome ") +
                                 engine::PlayerPrefs::GetString(PrefsKey::AccountDisplayName));
    }
}

// Registers at most one listener: a non-zero id means it is in place, which also covers the calls
// that come back through Regreet. Without a manager nothing is recorded, so the next greeting
// tries again.
void AndroidSignInCaller::FollowLanguage() {
    if (language_listener_ != 0)
        return;
    TextLocalizationManager* manager = TextLocalizationManager::Find(GetWorld());
    if (!manager)
        return;
    language_ = manager;
    language_listener_ = manager->OnLanguageChanged.AddListener([this] { Regreet(); });
}

void AndroidSignInCaller::Regreet() {
    if (greeted_)
        WelcomeTheUser();
    if (greeted_rich_)
        WelcomeTheUserRichText();
}

void AndroidSignInCaller::OnDestroy() {
    // The listener captures a bare this, so it has to be removed before the component goes. The
    // handle covers the case where the manager was destroyed first.
    if (TextLocalizationManager* manager = language_.Get(); manager && language_listener_ != 0)
        manager->OnLanguageChanged.RemoveListener(language_listener_);
    language_listener_ = 0;
}

void AndroidSignInCaller::GoToBluetoothSettings() {
    BluetoothSystem::OpenSettings();
}

bool AndroidSignInCaller::IsBluetoothOn() const {
    return BluetoothSystem::AdapterOn();
}

}  // namespace orvana

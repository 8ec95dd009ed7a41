// One refresh at a time (a second notice while one runs is dropped); the new token is written and
// registered for redaction on the main thread.
#include "src/account/token_refresher.h"

#include "engine/account/authentication_service.h"
#include "engine/services/services.h"
#include "engine/storage/preferences.h"
#include "src/account/account_events.h"
#include "src/app_shell/execute_on_main_thread.h"
#include "src/configuration/prefs_key.h"
#include "src/logging/redaction.h"

namespace orvana {

TokenRefresher::TokenRefresher() {
    instance_ = this;
}

engine::WaitUntil TokenRefresher::WaitForToken() {
    // The instance is looked up at each poll, so a wait also ends when the refresher is destroyed.
    return engine::WaitUntil{[] {
        TokenRefresher* refresher = Instance();
        return !refresher || !refresher->FetchingToken.load();
    }};
}

void TokenRefresher::Awake() {
    subscription_ =
        engine::Services::Authentication().IdTokenChanged.AddListener([this] { OnTokenChanged(); });
    subscribed_ = true;
}

void TokenRefresher::OnDestroy() {
    if (subscribed_)
        engine::Services::Authentication().IdTokenChanged.RemoveListener(subscription_);
    subscribed_ = false;
}

void TokenRefresher::OnTokenChanged() {
    // Offline mode makes no server calls; the stored token waits for the next online start.
    if (engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) == "offline")
        return;
    if (!engine::Services::Authentication().CurrentUserId())
        return;
    bool idle = false;
    // Test and set are one atomic step, so a second notice during a refresh fails here and starts
    // nothing.
    if (!FetchingToken.compare_exchange_strong(idle, true))
        return;
    StartTask(Refresh());
}

engine::Task TokenRefresher::Refresh() {
    auto request = engine::Services::Authentication().GetIdToken(true);
    co_await engine::WaitFor(request);
    // The queued action can run after this component is gone; the handle guards the flag, while a
    // fetched token is stored either way.
    engine::Handle<TokenRefresher> self(this);
    const bool completed = request->GetStatus() == engine::AuthOperation::Status::Completed;
    std::string token = completed ? request->Token() : std::string();
    ExecuteOnMainThread::RunOnMainThread().Enqueue([self, completed, token] {
        if (completed) {
            Redaction::AddSecret(token);
            engine::PlayerPrefs::SetString(PrefsKey::JWTToken, token);
            engine::PlayerPrefs::Save();
        }
        // Cleared after the token is stored, so a waiting list load finds the new one; a failure
        // clears it too and keeps the old token, or the loads would go on waiting.
        if (self)
            self->FetchingToken = false;
        if (completed)
            AccountEvents::Session().Invoke("refreshed");
    });
}

}  // namespace orvana

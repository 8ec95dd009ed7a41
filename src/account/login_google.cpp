// The diagnostic sign-in's result on screen.
#include "src/account/login_google.h"

#include "engine/account/google_sign_in.h"
#include "engine/core/game_object.h"
#include "engine/services/services.h"

namespace orvana {
namespace {

// Prefers the assigned text and falls back to a text on the same object; the result may be null,
// so callers test it.
engine::Text* Widget(DebugBuild& build) {
    return build.textMesh ? build.textMesh.Get() : build.GetComponent<engine::Text>();
}

}  // namespace

void LoginGoogle::SignIn() {
    // Each press takes a new number: after a second press attempt_ is 2, so a late callback that
    // captured 1 returns without writing.
    const int attempt = ++attempt_;
    engine::Handle<LoginGoogle> self(this);
    engine::Services::SignIn().SignIn(
        webClientId,
        [self, attempt](const engine::GoogleAccount& account) {
            if (!self || self->attempt_ != attempt)
                return;
            // Success appends to the text already shown, while a failure replaces it.
            if (engine::Text* text = Widget(*self))
                text->SetText(text->GetText() + "\nDisplay Name: " + account.DisplayName);
        },
        [self, attempt](const std::string& error) {
            if (!self || self->attempt_ != attempt)
                return;
            if (engine::Text* text = Widget(*self))
                text->SetText("Login failss ! : " + error);
        });
}

}  // namespace orvana

// A small application for the account's tests: the call fixture's fake HTTP transport and fresh
// preferences, plus a Google sign-in and an authentication service the test answers itself, an
// error receiver that records every report, and the main-thread queue.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/account/authentication_service.h"
#include "engine/account/google_sign_in.h"
#include "engine/services/services.h"
#include "engine/services/vr_device.h"
#include "src/account/account_events.h"
#include "src/app_shell/error_receiver.h"
#include "src/app_shell/execute_on_main_thread.h"
#include "tests/support/call_fixture.h"

namespace orvana::testing {

// Puts services that record calls and hold back their answers behind the engine's interfaces, so a
// test decides when and how a sign-in ends. SetUp installs them on top of the call fixture and
// keeps raw pointers for the test to reach them; TearDown takes them out again before the base
// fixture ends. Errors collect in errors->reports and session events in sessions, and replies
// arrive as the world runs its frames.
class FakeSignIn : public engine::GoogleSignIn {
public:
    // Answers nothing by itself: the test calls success or failure later. A second call replaces
    // both callbacks.
    void SignIn(std::string_view webClientId, Success onSuccess, Failure onFailure) override {
        client_id = std::string(webClientId);
        ++calls;
        success = std::move(onSuccess);
        failure = std::move(onFailure);
    }
    std::string client_id;
    int calls = 0;
    Success success;
    Failure failure;
};

class FakeAuth : public engine::AuthenticationService {
public:
    // Hands out a fresh operation and keeps a share of it, so the test can complete what the
    // caller is waiting on; a later call replaces the member, not the caller's share.
    std::shared_ptr<engine::AuthOperation> SignInWithGoogleIdToken(
        std::string_view idToken) override {
        google_tokens.emplace_back(idToken);
        sign_in = std::make_shared<engine::AuthOperation>();
        return sign_in;
    }
    std::shared_ptr<engine::AuthOperation> GetIdToken(bool forceRefresh) override {
        forced.push_back(forceRefresh);
        token = std::make_shared<engine::AuthOperation>();
        return token;
    }
    std::optional<std::string> CurrentUserId() const override { return user; }
    void SignOut() override {
        user.reset();
        ++sign_outs;
    }

    std::vector<std::string> google_tokens;
    std::vector<bool> forced;
    std::shared_ptr<engine::AuthOperation> sign_in;
    std::shared_ptr<engine::AuthOperation> token;
    std::optional<std::string> user;
    int sign_outs = 0;
};

class RecordingObserver : public ErrorObserver {
public:
    void ObserveError(const ErrorModel& model) override { reports.push_back(model); }
    std::vector<ErrorModel> reports;
};

class AccountTest : public CallTest {
protected:
    void SetUp() override {
        CallTest::SetUp();
        auto sign_in = std::make_unique<FakeSignIn>();
        // Taken before the move, which leaves sign_in empty.
        google = sign_in.get();
        engine::Services::SetSignIn(std::move(sign_in));
        auto auth_service = std::make_unique<FakeAuth>();
        auth = auth_service.get();
        engine::Services::SetAuthentication(std::move(auth_service));
        engine::VrDevice::Reset();
        // HTTP and the services are polled inside the world's network phase, so a test that
        // advances frames also moves pending requests along.
        world.SetNetworkPhase([this] {
            engine::Http::Poll(0);
            engine::Services::Poll(world.GetClock().UnscaledTime());
        });
        world.CreateGameObject("Queue")->AddComponent<ExecuteOnMainThread>();
        auto* receiver = world.CreateGameObject("Errors")->AddComponent<ErrorReceiver>();
        errors = world.CreateGameObject("Recorder")->AddComponent<RecordingObserver>();
        // The recorder becomes the sole observer; a test that needs others assigns the list again.
        receiver->_observers = {errors};
        session_listener = AccountEvents::Session().AddListener(
            [this](const std::string& action) { sessions.push_back(action); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it must leave the session event before the
        // fixture is destroyed.
        AccountEvents::Session().RemoveListener(session_listener);
        engine::Services::SetSignIn(nullptr);
        engine::Services::SetAuthentication(nullptr);
        engine::VrDevice::Reset();
        CallTest::TearDown();
    }
    // Counts 60 frames to a second and rounds to the nearest frame: 0.04 gives 2.4 + 0.5, cut to
    // 2.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
    std::vector<std::string> Statuses() const {
        std::vector<std::string> statuses;
        for (const auto& report : errors->reports)
            statuses.push_back(report.status);
        return statuses;
    }

    FakeSignIn* google = nullptr;
    FakeAuth* auth = nullptr;
    RecordingObserver* errors = nullptr;
    std::vector<std::string> sessions;
    engine::ListenerId session_listener = 0;
};

}  // namespace orvana::testing

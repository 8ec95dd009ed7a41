// What a browsing test runs in: the loading tests' environment (data directory, preferences, the
// fake HTTP transport, analytics and log recorders) plus a screen's error receiver and analytics
// object, and a recorder of the error models reported to it.
#pragma once

#include <string>
#include <vector>

#include "engine/image/image_codec.h"
#include "src/app_shell/error_receiver.h"
#include "src/diagnostics/analytics_object.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana::testing {

inline constexpr const char* kFunctions = "http://functions.test/";

// Keeps every error model reported to the screen.
class RecordingErrorObserver : public ErrorObserver {
public:
    std::vector<ErrorModel> seen;
    void ObserveError(const ErrorModel& model) override { seen.push_back(model); }
};

// A one-pixel PNG picture, as a thumbnail or author picture reply.
inline std::string OnePixelPng() {
    engine::Texture t;
    t.width = t.height = 1;
    t.rgba = {1, 2, 3, 255};
    return *engine::ImageCodec::EncodePng(t);
}

// A two-by-two grey PNG picture.
inline std::string GreyPng() {
    engine::Texture t;
    t.width = t.height = 2;
    t.rgba.assign(16, 200);
    return *engine::ImageCodec::EncodePng(t);
}

struct BrowsingTestEnvironment : LoadTestEnvironment {
    TestWorld world;
    RecordingErrorObserver* errors = nullptr;

    BrowsingTestEnvironment() {
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "online");
        engine::PlayerPrefs::SetString(PrefsKey::JWTToken, "token");
        engine::GameObject* screen = world.CreateGameObject("Screen");
        screen->AddComponent<AnalyticsObject>();
        auto* receiver = screen->AddComponent<ErrorReceiver>();
        errors = screen->AddComponent<RecordingErrorObserver>();
        receiver->_observers = {errors};
    }

    static std::string Function(const std::string& name) { return kFunctions + name; }
    // Replies to the next call of a cloud function (any query).
    void Reply(const std::string& name, engine::FakeReply reply, int times = 1) {
        fake->ReplyToPrefix(Function(name), std::move(reply), times);
    }
    // Bodies sent to a cloud function, in order.
    std::vector<std::string> Sent(const std::string& name) const {
        std::vector<std::string> bodies;
        for (const auto& request : fake->Requests()) {
            if (request->Url().rfind(Function(name), 0) == 0)
                bodies.push_back(request->Body());
        }
        return bodies;
    }
};

}  // namespace orvana::testing

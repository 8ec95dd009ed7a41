#include "app/headless_driver.h"

#include <cmath>

#include "engine/net/http.h"
#include "engine/services/services.h"
#include "engine/storage/preferences.h"
#include "engine/ui/ui.h"
#include "src/logging/log_handler.h"
#include "src/logging/redaction.h"
#include "src/scene_loading/media_loading_process.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/widgets/radial_progress_bar.h"

namespace orvana::app {
namespace {

// Preferences whose values are credentials: the event stream shows them redacted.
bool IsSecretPref(const std::string& key) {
    return key == "JWTToken" || key == "UserToken" || key == "AccountToken";
}

nlohmann::ordered_json AnalyticsValueJson(const engine::AnalyticsValue& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return *integer;
    return std::get<double>(value);
}

// Forwards every analytics event to the event stream.
class StreamAnalyticsSink : public engine::AnalyticsSink {
public:
    explicit StreamAnalyticsSink(EventStream& events) : events_(events) {}
    void LogEvent(std::string_view name, const engine::AnalyticsParameters& parameters) override {
        nlohmann::ordered_json event{{"type", "analytics"}, {"category", std::string(name)}};
        if (parameters.empty()) {
            event["name"] = nullptr;
            event["value"] = nullptr;
        } else {
            event["name"] = parameters.front().first;
            event["value"] = AnalyticsValueJson(parameters.front().second);
        }
        events_.Emit(std::move(event));
    }

private:
    EventStream& events_;
};

std::string TextOf(const engine::Handle<engine::Text>& text) {
    return text ? text->GetText() : std::string();
}

}  // namespace

HeadlessDriver::HeadlessDriver(engine::World& world, EventStream& events)
    : world_(world), events_(events) {
    events_.SetTimeSource(
        [this] { return world_.GetClock().UnscaledTime(); },
        [this] { return static_cast<long long>(world_.GetClock().FrameCount()); });
    InstallObservers();
    browsing_ = std::make_unique<BrowsingDriver>(world_, events_);
}

HeadlessDriver::~HeadlessDriver() {
    LoadAssetsFromPersistenceFile::AnyLoadFinished().RemoveListener(load_finished_);
    MediaReports::Available().RemoveListener(media_available_);
    MediaReports::Dropped().RemoveListener(media_dropped_);
    engine::Http::SetCompletionObserver({});
    engine::Services::Dialog().SetShowObserver({});
    LogHandler::SetObserver({});
    engine::Services::SetAnalytics(nullptr);
}

void HeadlessDriver::InstallObservers() {
    world_.OnScreenLoaded.AddListener([this](const std::string& name) {
        events_.Emit({{"type", "screen"}, {"name", name}});
    });
    engine::Services::Dialog().SetShowObserver([this](const engine::Dialog& dialog) {
        events_.Emit(
            {{"type", "dialog"}, {"message", dialog.message}, {"buttons", dialog.buttons}});
    });
    engine::Http::SetCompletionObserver([this](const engine::HttpRequest& request) {
        std::string result = "success";
        if (request.Result() == engine::HttpResult::ConnectionError ||
            request.Result() == engine::HttpResult::DataProcessingError) {
            result = "connection-error";
        } else if (request.Result() == engine::HttpResult::ProtocolError) {
            result = "http-error";
        }
        // Addresses are shown without the password they may carry.
        events_.Emit({{"type", "request"},
                      {"method", request.Method()},
                      {"url", Redact(request.Url())},
                      {"status", request.StatusCode()},
                      {"result", result},
                      {"bytes", request.BytesReceived()}});
    });
    LogHandler::SetObserver([this](std::string_view text) {
        events_.Emit({{"type", "log"}, {"text", std::string(text)}});
    });
    engine::Services::SetAnalytics(std::make_unique<StreamAnalyticsSink>(events_));
    load_finished_ =
        LoadAssetsFromPersistenceFile::AnyLoadFinished().AddListener([this](double duration_ms) {
            events_.Emit({{"type", "load-finished"}, {"duration_ms", std::llround(duration_ms)}});
        });
    media_available_ = MediaReports::Available().AddListener([this](const MediaAvailable& media) {
        events_.Emit({{"type", "media"},
                      {"kind", media.kind},
                      {"file", media.file},
                      {"source", media.source},
                      {"bytes", media.bytes}});
    });
    media_dropped_ = MediaReports::Dropped().AddListener([this](const MediaDropped& media) {
        events_.Emit({{"type", "media-dropped"},
                      {"kind", media.kind},
                      {"file", media.file},
                      {"reason", Redact(media.reason)}});
    });
}

int HeadlessDriver::Run(const ParsedScript& script, std::optional<double> max_seconds) {
    max_seconds_ = max_seconds;
    for (const Command& command : script.commands) {
        if (Execute(command) == Flow::Stop)
            break;
        if (quit_ || time_limit_)
            break;
    }
    if (exit_code_ == kExitDone && time_limit_)
        exit_code_ = kExitTimeLimit;
    return exit_code_;
}

bool HeadlessDriver::Frame() {
    if (quit_ || time_limit_)
        return false;
    world_.Step();
    ++frames_;
    Observe();
    if (world_.QuitRequested() && !quit_) {
        quit_ = true;
        events_.Emit({{"type", "quit"}});
        return false;
    }
    if (max_seconds_ && world_.GetClock().UnscaledTime() + 1e-9 >= *max_seconds_) {
        time_limit_ = true;
        failure_ = "time limit of " + std::to_string(*max_seconds_) + " simulated seconds reached";
        return false;
    }
    return true;
}

void HeadlessDriver::Observe() {
    browsing_->Observe();
    if (RadialProgressBar* bar = RadialProgressBar::Find(world_)) {
        nlohmann::ordered_json progress{{"type", "progress"},
                                        {"inner", TextOf(bar->TextIndicator)},
                                        {"outer", TextOf(bar->SubPercentTextIndicator)},
                                        {"info", TextOf(bar->InfoText)}};
        std::string key = progress.dump();
        if (key != last_progress_) {
            last_progress_ = key;
            events_.Emit(std::move(progress));
        }
    }
}

HeadlessDriver::Flow HeadlessDriver::Fail(const Command& command, const std::string& why) {
    exit_code_ = kExitExpectationFailed;
    failure_ = "script line " + std::to_string(command.line) + " (" + command.text + "): " + why;
    return Flow::Stop;
}

HeadlessDriver::Flow HeadlessDriver::RunFrames(long long count) {
    for (long long i = 0; i < count; ++i) {
        if (!Frame())
            return Flow::Stop;
    }
    return Flow::Continue;
}

HeadlessDriver::Flow HeadlessDriver::RunSeconds(double seconds) {
    const engine::Clock& clock = world_.GetClock();
    if (clock.IsFixedStep())
        return RunFrames(static_cast<long long>(std::ceil(seconds / clock.Step() - 1e-9)));
    const double until = clock.UnscaledTime() + seconds;
    while (clock.UnscaledTime() < until) {
        if (!Frame())
            return Flow::Stop;
    }
    return Flow::Continue;
}

HeadlessDriver::Flow HeadlessDriver::RunUntilEvent(const Command& command) {
    const double deadline = world_.GetClock().UnscaledTime() + command.within;
    for (;;) {
        long long found = events_.Find(command.name, command.value, until_cursor_);
        if (found >= 0) {
            until_cursor_ = static_cast<std::size_t>(found) + 1;
            return Flow::Continue;
        }
        if (world_.GetClock().UnscaledTime() + 1e-9 >= deadline) {
            return Fail(command,
                        "no " + command.name + " event" +
                            (command.value.empty() ? "" : " with '" + command.value + "'") +
                            " within " + std::to_string(command.within) + " s");
        }
        if (!Frame()) {
            if (quit_ || time_limit_)
                return Flow::Stop;
        }
    }
}

HeadlessDriver::Flow HeadlessDriver::Execute(const Command& command) {
    using Kind = Command::Kind;
    switch (command.kind) {
        case Kind::Open:
            world_.LoadScene(command.name);
            return RunFrames(1);
        case Kind::Frames:
            return RunFrames(static_cast<long long>(command.number));
        case Kind::Wait:
            return RunSeconds(command.number);
        case Kind::Until:
            return RunUntilEvent(command);
        case Kind::Expect:
            if (events_.Find(command.name, command.value) < 0) {
                return Fail(command, "expected event not seen");
            }
            return Flow::Continue;
        case Kind::ExpectNot:
            if (events_.Find(command.name, command.value) >= 0) {
                return Fail(command, "unexpected event seen");
            }
            return Flow::Continue;
        case Kind::Press: {
            auto* dialogs =
                dynamic_cast<engine::HeadlessDialogService*>(&engine::Services::Dialog());
            if (!dialogs || !dialogs->Press(command.name)) {
                return Fail(command, "no open dialog has a button '" + command.name + "'");
            }
            events_.Emit({{"type", "dialog-press"}, {"label", command.name}});
            return RunFrames(1);
        }
        case Kind::PrefSet:
            engine::PlayerPrefs::SetString(command.name, command.value);
            return Flow::Continue;
        case Kind::PrefInt:
            engine::PlayerPrefs::SetInt(command.name, static_cast<std::int32_t>(command.number));
            return Flow::Continue;
        case Kind::PrefFloat:
            engine::PlayerPrefs::SetFloat(command.name, static_cast<float>(command.number));
            return Flow::Continue;
        case Kind::PrefDelete:
            engine::PlayerPrefs::DeleteKey(command.name);
            return Flow::Continue;
        case Kind::PrefGet:
            EmitPref(command.name);
            return Flow::Continue;
        case Kind::Gaze:
            return Gaze(command);
        case Kind::Tap:
            world_.GetInput().SetPrimaryPressed(true);
            if (RunFrames(1) == Flow::Stop)
                return Flow::Stop;
            world_.GetInput().SetPrimaryPressed(false);
            return RunFrames(1);
        case Kind::Key:
            world_.GetInput().PressKey(command.name);
            return RunFrames(1);
        case Kind::Click: {
            engine::GameObject* object = world_.Find(command.name);
            auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
            if (!button)
                return Fail(command, "no active button '" + command.name + "'");
            if (!button->Click())
                return Fail(command, "button '" + command.name + "' is disabled");
            return RunFrames(1);
        }
        case Kind::Pause:
            world_.SetApplicationPause(true);
            return RunFrames(1);
        case Kind::Resume:
            world_.SetApplicationPause(false);
            return RunFrames(1);
        case Kind::TapTile:
        case Kind::Swipe:
        case Kind::Keypad:
        case Kind::Confirm:
            return Browse(command);
        case Kind::Quit:
            world_.Quit();
            quit_ = true;
            events_.Emit({{"type", "quit"}});
            return Flow::Stop;
    }
    return Flow::Continue;
}

void HeadlessDriver::EmitPref(const std::string& key) {
    nlohmann::ordered_json event{{"type", "pref"}, {"key", key}};
    auto description = engine::PlayerPrefs::Describe(key);
    if (!description) {
        event["value"] = nullptr;
    } else if (IsSecretPref(key)) {
        event["value"] = "<redacted>";
    } else {
        event["value"] = description->text;
    }
    events_.Emit(std::move(event));
}

HeadlessDriver::Flow HeadlessDriver::Browse(const Command& command) {
    using Kind = Command::Kind;
    std::string failure;
    switch (command.kind) {
        case Kind::TapTile:
            failure = browsing_->TapTile(command.name);
            break;
        case Kind::Swipe:
            failure = browsing_->Swipe(command.name, command.value);
            break;
        case Kind::Keypad:
            failure = browsing_->PressKeypad(command.name);
            break;
        default:
            failure = browsing_->Confirm();
            break;
    }
    if (!failure.empty())
        return Fail(command, failure);
    // A swipe ends once its page has snapped into place.
    for (int i = 0; i < 600; ++i) {
        if (RunFrames(1) == Flow::Stop)
            return Flow::Stop;
        if (!browsing_->Settling())
            break;
    }
    return Flow::Continue;
}

engine::GameObject* HeadlessDriver::ResolveTarget(const std::string& target, bool& is_sky) {
    is_sky = target == "sky";
    if (is_sky)
        return nullptr;
    if (target.rfind("object:", 0) == 0)
        return world_.Find(target.substr(7));
    if (target.rfind("path:", 0) == 0)
        return world_.Find(target.substr(5));
    if (target_lookup_)
        return target_lookup_(target);
    return nullptr;
}

HeadlessDriver::Flow HeadlessDriver::Gaze(const Command& command) {
    bool is_sky = false;
    engine::GameObject* target = ResolveTarget(command.name, is_sky);
    if (!is_sky && !target)
        return Fail(command, "no gaze target '" + command.name + "'");
    engine::GameObject* eye = world_.FindWithTag("MainCamera");
    if (!eye)
        eye = world_.FindWithTag("Player");
    if (!eye)
        return Fail(command, "no camera or player to turn");
    engine::Transform& view = eye->GetTransform();
    if (is_sky) {
        view.SetRotation(engine::math::LookRotation(engine::math::Up, engine::math::Forward));
    } else {
        view.LookAt(target->GetTransform().Position());
    }
    return RunFrames(1);
}

}  // namespace orvana::app

// The frame loop under a script and the observers that turn the viewer's signals into events.
// Credentials never reach the stream: secret preferences and sign-in query values are redacted.
#include "app/headless_driver.h"

#include "app/layout_dump.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/account/authentication_service.h"
#include "engine/codec/percent_encoding.h"
#include "engine/core/layer_mask.h"
#include "engine/net/http.h"
#include "engine/services/services.h"
#include "engine/services/url_opener.h"
#include "engine/services/vr_device.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/file_io.h"
#include "engine/storage/preferences.h"
#include "engine/ui/pointer_raycast.h"
#include "engine/ui/shown_ui.h"
#include "engine/ui/ui.h"
#include "src/account/account_events.h"
#include "src/configuration/viewer_settings.h"
#include "src/logging/log_handler.h"
#include "src/logging/redaction.h"
#include "src/scene_loading/bgm_loading_process.h"
#include "src/scene_loading/media_loading_process.h"
#include "src/scene_loading/scene_load_driver.h"
#include "src/scene_placement/placement_report.h"
#include "src/scene_placement/sky_loader.h"
#include "src/scene_runtime/custom_image_interaction.h"
#include "src/scene_runtime/orvana_state_manager.h"
#include "src/widgets/radial_progress_bar.h"

namespace orvana::app {
namespace {

// Preferences whose values are credentials: the event stream shows them redacted.
bool IsSecretPref(const std::string& key) {
    // Keys are compared exactly, case included. EmitPref relies on this list alone, so a new
    // preference that holds a credential has to be added here before a script can ask for it.
    return key == "JWTToken" || key == "UserToken" || key == "AccountToken" ||
           key == engine::RestAuthenticationService::kSessionKey;
}

// Query values that carry sign-in secrets are shown as "<redacted>" in request events.
std::string RedactUrlQuery(const std::string& url) {
    // A key has to equal one of these names in full: `code` is hidden, while a longer key such as
    // `country_code` is left as it stands.
    static constexpr std::string_view kSecretKeys[] = {
        "code",     "state",        "code_verifier", "code_challenge",
        "id_token", "access_token", "refresh_token", "token"};
    // Without a `?` there is nothing to hide, so the address comes back unchanged. Otherwise
    // everything up to and including the `?` is copied as it is.
    const std::size_t query = url.find('?');
    if (query == std::string::npos)
        return url;
    std::string out = url.substr(0, query + 1);
    std::string_view rest(url);
    rest.remove_prefix(query + 1);
    bool first = true;
    // Each pass handles one `&`-separated pair. For `p?code=abc&x=1&state` the first pair is
    // `code=abc`, written as `code=<redacted>`; then `x=1` is copied, and `state`, which has no
    // `=`, is copied too. The result is `p?code=<redacted>&x=1&state`.
    while (true) {
        const std::size_t amp = rest.find('&');
        // For the last pair `amp` is npos, which substr takes as "to the end", so the tail needs
        // no case of its own. The same holds for a pair without `=`, whose key is the whole pair.
        std::string_view pair = rest.substr(0, amp);
        const std::size_t eq = pair.find('=');
        const std::string_view key = pair.substr(0, eq);
        // The `&` goes before every pair but the first, which keeps the separators exactly where
        // they were, even around empty pairs.
        out += first ? "" : "&";
        first = false;
        bool secret = false;
        for (std::string_view name : kSecretKeys)
            secret = secret || key == name;
        // Only a pair with an `=` has a value to replace. The key stays readable, so a reader of
        // the events can still see which parameters were sent.
        out += secret && eq != std::string_view::npos ? std::string(key) + "=<redacted>"
                                                      : std::string(pair);
        if (amp == std::string_view::npos)
            break;
        rest.remove_prefix(amp + 1);
    }
    return out;
}

// Tries text, then integer, and takes whatever is left as a double. std::get throws when the
// variant holds something else, so a new alternative in AnalyticsValue needs its own branch before
// the last line.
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
    // The stream is held by reference and must outlive the sink. HeadlessDriver creates the sink
    // in InstallObservers and takes it out of the services in its destructor.
    explicit StreamAnalyticsSink(EventStream& events) : events_(events) {}
    void LogEvent(std::string_view name, const engine::AnalyticsParameters& parameters) override {
        nlohmann::ordered_json event{{"type", "analytics"}, {"category", std::string(name)}};
        // Only the first parameter is reported; further ones are left out of the event. An event
        // without parameters still gets `name` and `value`, as null, so a reader finds the same
        // keys in both cases.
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

nlohmann::ordered_json VectorJson(const engine::Vector3& v) {
    return {{"x", v.x}, {"y", v.y}, {"z", v.z}};
}

// An empty handle gives an empty string, so Observe can report a progress bar that lacks one of
// its three texts.
std::string TextOf(const engine::Handle<engine::Text>& text) {
    return text ? text->GetText() : std::string();
}

}  // namespace

// hands_ receives a callback into RunFrames, so the frames a gesture needs go through the same
// loop as the script's own. They are observed, counted and bound by quit and time limit alike, and
// the callback returns false once the run is over.
HeadlessDriver::HeadlessDriver(engine::World& world, EventStream& events)
    : world_(world),
      events_(events),
      hands_(world, [this](long long frames) { return RunFrames(frames) == Flow::Continue; }) {
    // The time source is set before the observers go in, so that an event raised while the rest of
    // the constructor runs already finds its `t` and `frame`.
    events_.SetTimeSource(
        [this] { return world_.GetClock().UnscaledTime(); },
        [this] { return static_cast<long long>(world_.GetClock().FrameCount()); });
    InstallObservers();
    browsing_ = std::make_unique<BrowsingDriver>(world_, events_);
    interaction_ = std::make_unique<InteractionDriver>(world_, events_);
    objects_ = std::make_unique<ObjectDriver>(world_, events_);
    pointer_ = std::make_unique<PointerDriver>(world_, events_);
    video_ = std::make_unique<VideoDriver>(world_, events_);
    quiz_ = std::make_unique<QuizDriver>(world_, events_);
}

// The events and services below are reached through static calls and do not belong to the driver,
// while the callbacks on them capture `this`. They have to come off before the driver goes. A new
// listener on one of them needs an id kept in a member and its removal here.
HeadlessDriver::~HeadlessDriver() {
    RemoveAccountObservers();
    LoadAssetsFromPersistenceFile::AnyLoadFinished().RemoveListener(load_finished_);
    PlacementReport::Placed().RemoveListener(placed_);
    PlacementReport::Skipped().RemoveListener(skipped_);
    SkyLoader::AnySkyApplied().RemoveListener(sky_);
    BGMLoadingProcess::AnyMusicStarted().RemoveListener(music_);
    OrvanaStateManager::AnyStateChanged().RemoveListener(state_);
    MediaReports::Available().RemoveListener(media_available_);
    MediaReports::Dropped().RemoveListener(media_dropped_);
    CustomImageInteraction::AnyPageShown().RemoveListener(gallery_);
    // These observers are a single slot rather than a list with ids, so an empty function takes
    // the place of the driver's callback.
    engine::Http::SetCompletionObserver({});
    engine::Services::Dialog().SetShowObserver({});
    LogHandler::SetObserver({});
    // The installed sink refers to events_, which this driver does not own, so it is not left
    // behind in the services.
    engine::Services::SetAnalytics(nullptr);
}

// Each callback here turns one signal into one event at the moment it is raised, in contrast to
// Observe, which polls after a frame. AddListener's return value is kept where the destructor
// needs it to remove the listener.
void HeadlessDriver::InstallObservers() {
    world_.OnScreenLoaded.AddListener([this](const std::string& name) {
        events_.Emit({{"type", "screen"}, {"name", name}});
    });
    engine::Services::Dialog().SetShowObserver([this](const engine::Dialog& dialog) {
        events_.Emit(
            {{"type", "dialog"}, {"message", dialog.message}, {"buttons", dialog.buttons}});
    });
    engine::Http::SetCompletionObserver([this](const engine::HttpRequest& request) {
        // The result is reduced to three words. A data processing error counts as
        // "connection-error", an error reported by the protocol as "http-error", and anything not
        // named in the two tests stays "success".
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
                      {"url", RedactUrlQuery(Redact(request.Url()))},
                      {"status", request.StatusCode()},
                      {"result", result},
                      {"bytes", request.BytesReceived()}});
    });
    LogHandler::SetObserver([this](std::string_view text) {
        events_.Emit({{"type", "log"}, {"text", std::string(text)}});
    });
    engine::Services::SetAnalytics(std::make_unique<StreamAnalyticsSink>(events_));
    InstallAccountObservers();
    // The duration is rounded to whole milliseconds, with halves away from zero: 12.5 is reported
    // as 13.
    load_finished_ =
        LoadAssetsFromPersistenceFile::AnyLoadFinished().AddListener([this](double duration_ms) {
            events_.Emit({{"type", "load-finished"}, {"duration_ms", std::llround(duration_ms)}});
        });
    InstallSceneObservers();
}

void HeadlessDriver::InstallSceneObservers() {
    placed_ = PlacementReport::Placed().AddListener([this](const PlacementRecord& record) {
        nlohmann::ordered_json event{
            {"type", "placed"}, {"kind", record.kind}, {"id", record.id}, {"name", record.name}};
        // Only placements with an interaction kind are remembered. interactions_ is what
        // ResolveTarget searches for an `interaction:<id>` target; a later placement with the same
        // id replaces the earlier one, so the target means the newest copy.
        if (record.interactionKind) {
            event["interaction_kind"] = *record.interactionKind;
            interactions_[record.id] = record.copy;
        }
        event["position"] = VectorJson(record.position);
        events_.Emit(std::move(event));
    });
    skipped_ = PlacementReport::Skipped().AddListener([this](const PlacementRecord& record) {
        events_.Emit({{"type", "skipped"},
                      {"kind", record.kind},
                      {"id", record.id},
                      {"name", record.name},
                      {"reason", record.reason}});
    });
    sky_ = SkyLoader::AnySkyApplied().AddListener([this](const std::string& material) {
        events_.Emit({{"type", "sky"}, {"material", material}});
    });
    music_ = BGMLoadingProcess::AnyMusicStarted().AddListener(
        [this](const std::string& clip, bool playing) {
            events_.Emit({{"type", "music"}, {"clip", clip}, {"playing", playing}});
        });
    state_ = OrvanaStateManager::AnyStateChanged().AddListener([this](std::string_view name) {
        events_.Emit({{"type", "state"}, {"name", std::string(name)}});
    });
    media_available_ = MediaReports::Available().AddListener([this](const MediaAvailable& media) {
        events_.Emit({{"type", "media"},
                      {"kind", media.kind},
                      {"file", media.file},
                      {"source", media.source},
                      {"bytes", media.bytes}});
    });
    // The reason is free text that may quote an address, so it passes through Redact before it is
    // sent.
    media_dropped_ = MediaReports::Dropped().AddListener([this](const MediaDropped& media) {
        events_.Emit({{"type", "media-dropped"},
                      {"kind", media.kind},
                      {"file", media.file},
                      {"reason", Redact(media.reason)}});
    });
    gallery_ =
        CustomImageInteraction::AnyPageShown().AddListener([this](const GalleryPageShown& page) {
            events_.Emit({{"type", "gallery"},
                          {"id", page.id},
                          {"index", page.index},
                          {"count", page.count}});
        });
}

// Runs the commands in order until one returns Stop or the run has ended by quit or time limit.
// Without max_seconds there is no limit. Failures are not thrown: they are left in exit_code_ and
// failure_.
int HeadlessDriver::Run(const ParsedScript& script, std::optional<double> max_seconds) {
    max_seconds_ = max_seconds;
    for (const Command& command : script.commands) {
        if (Execute(command) == Flow::Stop)
            break;
        if (quit_ || time_limit_)
            break;
    }
    // The time limit only replaces the "done" code. A run that already failed an expectation keeps
    // that code, so the more specific outcome wins.
    if (exit_code_ == kExitDone && time_limit_)
        exit_code_ = kExitTimeLimit;
    return exit_code_;
}

// Returns false when the run is over, and from then on steps nothing more. The world is stepped
// and observed before the end conditions are tested, so what happened in the last frame still
// reaches the event stream.
bool HeadlessDriver::Frame() {
    if (quit_ || time_limit_)
        return false;
    StepWorld();
    Observe();
    // Quit is tested before the time limit: when both fall into the same frame, the run counts as
    // quit and not as timed out.
    if (world_.QuitRequested() && !quit_) {
        FinishQuit();
        return false;
    }
    // The 1e-9 absorbs rounding in the clock: a time of 0.9999999999 meets a limit of 1 instead of
    // costing another frame. Because the test follows the step, a limit of 0 still runs one frame.
    if (max_seconds_ && world_.GetClock().UnscaledTime() + 1e-9 >= *max_seconds_) {
        time_limit_ = true;
        failure_ = "time limit of " + std::to_string(*max_seconds_) + " simulated seconds reached";
        return false;
    }
    return true;
}

// One bare step with the optional hooks around it. It tests neither quit nor time limit and
// observes nothing; Frame adds those, and FinishQuit depends on their absence.
void HeadlessDriver::StepWorld() {
    if (before_frame_)
        before_frame_();
    world_.Step();
    if (after_frame_)
        after_frame_();
    ++frames_;
}

// While something holds the quit, the world keeps stepping for at most kQuitWaitSeconds of
// simulated time; then the quit counts in any case. The loop calls StepWorld and not Frame,
// because Frame would see the pending quit request and enter this method again.
void HeadlessDriver::FinishQuit() {
    const engine::Clock& clock = world_.GetClock();
    const double until = clock.UnscaledTime() + kQuitWaitSeconds;
    while (world_.QuitHeld() && clock.UnscaledTime() + 1e-9 < until)
        StepWorld();
    // Set only after the wait. From here on Frame returns false, which unwinds whatever command is
    // still stepping.
    quit_ = true;
    events_.Emit({{"type", "quit"}});
}

// Covers state that is polled here instead of arriving through a listener. It runs once per Frame,
// so a value that comes and goes within a single step is not seen.
void HeadlessDriver::Observe() {
    browsing_->Observe();
    objects_->Observe();
    if (RadialProgressBar* bar = RadialProgressBar::Find(world_)) {
        nlohmann::ordered_json progress{{"type", "progress"},
                                        {"inner", TextOf(bar->TextIndicator)},
                                        {"outer", TextOf(bar->SubPercentTextIndicator)},
                                        {"info", TextOf(bar->InfoText)}};
        // The serialized event doubles as the comparison key: an event is sent only when at least
        // one of the three texts changed. The key has to be taken before `progress` is moved into
        // Emit. A bar that disappears and returns with the same texts is not reported again.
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

// Stop means the run ended during one of the frames. A count of zero or less runs nothing and
// returns Continue.
HeadlessDriver::Flow HeadlessDriver::RunFrames(long long count) {
    for (long long i = 0; i < count; ++i) {
        if (!Frame())
            return Flow::Stop;
    }
    return Flow::Continue;
}

// Waits in simulated time. With a fixed step the time is turned into a whole number of frames,
// which makes the same script run the same number of frames each time; otherwise the clock decides
// when to stop.
HeadlessDriver::Flow HeadlessDriver::RunSeconds(double seconds) {
    const engine::Clock& clock = world_.GetClock();
    // Rounds up, so the wait is never cut short by a part of a step: with a step of 0.25, 1 s is 4
    // frames and 1.1 s (4.4 steps) is 5. Subtracting 1e-9 keeps a quotient such as 4.0000000001 at
    // 4 instead of 5.
    if (clock.IsFixedStep())
        return RunFrames(static_cast<long long>(std::ceil(seconds / clock.Step() - 1e-9)));
    const double until = clock.UnscaledTime() + seconds;
    while (clock.UnscaledTime() < until) {
        if (!Frame())
            return Flow::Stop;
    }
    return Flow::Continue;
}

// until_cursor_ is shared by all `until` commands and points just behind the last match. After a
// match at index 7 the next search starts at 8, so two equal `until` lines need two events. An
// event recorded before the command started also counts if it lies behind the cursor.
HeadlessDriver::Flow HeadlessDriver::RunUntilEvent(const Command& command) {
    const double deadline = world_.GetClock().UnscaledTime() + command.within;
    for (;;) {
        long long found = events_.Find(command.name, command.value, until_cursor_);
        if (found >= 0) {
            until_cursor_ = static_cast<std::size_t>(found) + 1;
            return Flow::Continue;
        }
        // The deadline is tested after the search, so `within` 0 still looks through what is
        // already recorded, and an event from the frame that reaches the deadline is still found.
        if (world_.GetClock().UnscaledTime() + 1e-9 >= deadline) {
            return Fail(command,
                        "no " + command.name + " event" +
                            (command.value.empty() ? "" : " with '" + command.value + "'") +
                            " within " + std::to_string(command.within) + " s");
        }
        if (!Frame()) {
            // An end by quit or time limit is not a failed expectation. Stop is returned without
            // Fail, and Run settles the exit code.
            if (quit_ || time_limit_)
                return Flow::Stop;
        }
    }
}

// Carries out one command; Stop ends the script. Commands that only look or store, such as
// `expect` and the preferences, step no frame. Those that change input or application state run at
// least one, so that the viewer can react before the next command.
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
            // Searches the whole stream from its first event, regardless of until_cursor_, and
            // does not move that cursor. It does not wait: the event must already be there.
            if (events_.Find(command.name, command.value) < 0) {
                return Fail(command, "expected event not seen");
            }
            return Flow::Continue;
        case Kind::ExpectNot:
            // Also covers the whole run so far, so an event from long before this command makes it
            // fail.
            if (events_.Find(command.name, command.value) >= 0) {
                return Fail(command, "unexpected event seen");
            }
            return Flow::Continue;
        case Kind::Press: {
            // An open dialog is asked first. The cast gives null when another dialog service is
            // installed, and the label is then looked for among the shown controls only.
            auto* dialogs =
                dynamic_cast<engine::HeadlessDialogService*>(&engine::Services::Dialog());
            if (!dialogs || !dialogs->Press(command.name)) {
                // Not a dialog's: the object menus' controls and the ground menu's items, or a
                // shown panel's button (the portal confirmation).
                std::vector<engine::GameObject*> controls = objects_->Controls(command.name);
                // Panel buttons are appended behind the object controls. PressFirst goes by this
                // order, so an object's control wins over a panel button with the same label.
                for (engine::GameObject* button : interaction_->PanelButtons(command.name))
                    controls.push_back(button);
                return PressFirst(
                    command, controls,
                    "no open dialog or shown control has a button '" + command.name + "'",
                    command.name);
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
            hands_.Tap();
            return hands_.Stopped() ? Flow::Stop : Flow::Continue;
        case Kind::AppButton:
            return PressForOneFrame(&engine::Input::SetAppButtonPressed);
        case Kind::Key:
            world_.GetInput().PressKey(command.name);
            return RunFrames(1);
        case Kind::Click: {
            // Only an object with a Button or a Toggle is accepted. Anything else becomes an empty
            // candidate list, for which PressFirst reports the "no active button" text.
            engine::GameObject* object = world_.Find(command.name);
            const bool control = object && (object->GetComponent<engine::Button>() ||
                                            object->GetComponent<engine::Toggle>());
            return PressFirst(command,
                              control ? std::vector{object} : std::vector<engine::GameObject*>{},
                              "no active button '" + command.name + "'");
        }
        case Kind::Dump:
            return Dump(command);
        case Kind::Layout:
            return Layout(command);
        case Kind::VideoToggle:
        case Kind::VideoBar:
        case Kind::VideoClose:
            return UseVideoControl(command);
        case Kind::Pause:
            world_.SetApplicationPause(true);
            return RunFrames(1);
        case Kind::Resume:
            world_.SetApplicationPause(false);
            return RunFrames(1);
        case Kind::SignIn:
            return SignIn(command);
        case Kind::TapTile:
        case Kind::Swipe:
        case Kind::Keypad:
        case Kind::Confirm:
        case Kind::Tilt:
            return Browse(command);
        case Kind::Quiz: {
            // Controls fills the list and returns a failure text, empty on success. The controls
            // are then pressed one after the other, and the first press that fails ends the
            // command. No "none found" text is needed, because each call passes exactly one
            // candidate.
            std::vector<engine::GameObject*> controls;
            if (std::string failure = quiz_->Controls(command.name, command.value, controls);
                !failure.empty())
                return Fail(command, failure);
            for (engine::GameObject* control : controls) {
                if (PressFirst(command, {control}, {}) == Flow::Stop)
                    return Flow::Stop;
            }
            return Flow::Continue;
        }
        case Kind::Screenshot:
            return Screenshot(command);
        case Kind::WindowEvent:
            if (!window_events_)
                return Fail(command, "window-event needs the window (leave out --headless)");
            // For this command `number` and `within` are simply the two numeric arguments of the
            // event; `within` is not a time limit here.
            window_events_(command.name, static_cast<float>(command.number),
                           static_cast<float>(command.within));
            return RunFrames(1);
        case Kind::Quit:
            // No Frame follows that would notice the request, so FinishQuit is called directly to
            // wait out a held quit and emit the event.
            world_.Quit();
            FinishQuit();
            return Flow::Stop;
    }
    // Every case above returns, so this is reached only by a kind that has no case.
    return Flow::Continue;
}

// Holds the button for exactly one frame and then runs another with it released, so that both the
// press and the release are seen. When the run ends during the first frame, the release is
// skipped, as no further frame would read it.
HeadlessDriver::Flow HeadlessDriver::PressForOneFrame(void (engine::Input::*press)(bool)) {
    (world_.GetInput().*press)(true);
    if (RunFrames(1) == Flow::Stop)
        return Flow::Stop;
    (world_.GetInput().*press)(false);
    return RunFrames(1);
}

void HeadlessDriver::EmitPref(const std::string& key) {
    nlohmann::ordered_json event{{"type", "pref"}, {"key", key}};
    auto description = engine::PlayerPrefs::Describe(key);
    // A missing key is tested before secrecy. A script can thus tell an unset token (null) from a
    // stored one ("<redacted>") without seeing its value.
    if (!description) {
        event["value"] = nullptr;
    } else if (IsSecretPref(key)) {
        event["value"] = "<redacted>";
    } else {
        event["value"] = description->text;
    }
    events_.Emit(std::move(event));
}

HeadlessDriver::Flow HeadlessDriver::PressFirst(const Command& command,
                                                const std::vector<engine::GameObject*>& candidates,
                                                const std::string& none, const std::string& label) {
    // Candidates are tried in order, and the first that can be aimed at and is not disabled gets
    // the click. With the first covered, the second disabled and the third usable, the third is
    // clicked and nothing is reported. If none is usable, the reason of the first is given; `none`
    // is used only for an empty list.
    std::string first_failure;
    for (engine::GameObject* control : candidates) {
        const DriverHands::Aim aim = hands_.AimAt(*control);
        if (!aim.failure.empty()) {
            if (first_failure.empty())
                first_failure = aim.failure;
            continue;
        }
        // A control without a Selectable component has no disabled state and goes through.
        if (const auto* selectable = control->GetComponent<engine::Selectable>();
            selectable && !selectable->interactable) {
            if (first_failure.empty())
                first_failure = Quoted(*control) + " is disabled";
            continue;
        }
        // Only the `press` command passes a label. The object driver has to hear of it before the
        // click, since the click itself can already set off the control's action.
        if (!label.empty())
            objects_->WillPress(*control, label);
        // From here there is no falling back: if the click itself fails, the command fails, even
        // with candidates left.
        return AfterHands(command, hands_.Click(*control));
    }
    return Fail(command, first_failure.empty() ? none : first_failure);
}

HeadlessDriver::Flow HeadlessDriver::AfterHands(const Command& command,
                                                const std::string& failure) {
    // The failure text is examined first, so a gesture that went wrong is reported as such even
    // when the run ended as well.
    if (!failure.empty())
        return Fail(command, failure);
    return hands_.Stopped() ? Flow::Stop : Flow::Continue;
}

// Handles the commands that may set pages moving. Those that succeed all pass through the settling
// loop at the end, so the next command finds the page at rest where possible.
HeadlessDriver::Flow HeadlessDriver::Browse(const Command& command) {
    using Kind = Command::Kind;
    Flow flow = Flow::Continue;
    switch (command.kind) {
        case Kind::TapTile:
            flow = PressFirst(command, browsing_->Tiles(command.name),
                              "no tile with the caption '" + command.name + "'");
            break;
        case Kind::Swipe: {
            const std::string& direction = command.name;
            if (direction != "left" && direction != "right")
                return Fail(command, "swipe left or right, not '" + direction + "'");
            std::string why;
            engine::GameObject* strip = browsing_->Strip(command.value, why);
            if (!strip)
                return Fail(command, why);
            // Half the screen width: a finger moving left asks for the next page.
            const float half = static_cast<float>(world_.GetInput().ScreenWidth()) / 2;
            // The sign gives the direction: on a screen 1080 wide, `left` drags by -540 and
            // `right` by 540.
            flow = AfterHands(command, hands_.Drag(*strip, direction == "left" ? -half : half, 8));
            break;
        }
        case Kind::Keypad:
            // Every character is one press, so "42" presses 4 and then 2. The keys are looked up
            // anew for each character, because a press runs frames that may change what is shown.
            // The first key that cannot be pressed ends the command.
            for (char digit : command.name) {
                flow = PressFirst(command, browsing_->Keys(digit),
                                  std::string("no keypad key '") + digit + "' is shown");
                if (flow == Flow::Stop)
                    return flow;
            }
            break;
        case Kind::Tilt:
            if (std::string failure = browsing_->Tilt(command.name); !failure.empty())
                return Fail(command, failure);
            break;
        // Confirm is the only kind that gets here, as Execute sends no others than the five it
        // lists.
        default:
            flow = PressFirst(command, browsing_->Confirmations(), "nothing to confirm is shown");
            break;
    }
    if (flow == Flow::Stop)
        return flow;
    // A swipe ends once its page has snapped into place.
    for (int i = 0; i < 600; ++i) {
        // The frame comes before the question, so at least one always runs and the input can take
        // effect. After 600 frames the command goes on even if the page still moves.
        if (RunFrames(1) == Flow::Stop)
            return Flow::Stop;
        if (!browsing_->Settling())
            break;
    }
    return Flow::Continue;
}

// Turns a target name into an object. The sky has none, so null is returned with is_sky set;
// callers must look at is_sky before they take null for "not found".
engine::GameObject* HeadlessDriver::ResolveTarget(const std::string& target, bool& is_sky) {
    is_sky = target == "sky";
    if (is_sky)
        return nullptr;
    // The number given to substr is the length of the prefix: 7 for `object:`, 5 for `path:`. Both
    // return the result of Find directly, so a miss does not go on to target_lookup_.
    if (target.rfind("object:", 0) == 0)
        return world_.Find(target.substr(7));
    if (target.rfind("path:", 0) == 0)
        return world_.Find(target.substr(5));
    if (target.rfind("interaction:", 0) == 0) {
        // Finds the copy remembered when the interaction was placed. The handle is tested as well,
        // since the object may be gone by now; then, as for an unknown id, the lookup hook gets
        // its turn.
        auto placed = interactions_.find(std::atoi(target.c_str() + 12));
        if (placed != interactions_.end() && placed->second)
            return placed->second.Get();
    }
    if (target_lookup_)
        return target_lookup_(target);
    return nullptr;
}

HeadlessDriver::Flow HeadlessDriver::Dump(const Command& command) {
    bool is_sky = false;
    // Only `interaction:` names are resolved by prefix; all others go to Find unaltered, so
    // `object:` is not stripped here. With that prefix is_sky cannot become true.
    engine::GameObject* object = command.name.rfind("interaction:", 0) == 0
                                     ? ResolveTarget(command.name, is_sky)
                                     : world_.Find(command.name);
    if (!object)
        return Fail(command, "no scene object '" + command.name + "'");
    const engine::Transform& transform = object->GetTransform();
    nlohmann::ordered_json components = nlohmann::ordered_json::array();
    for (const auto& component : object->Components())
        components.push_back(component->TypeName());
    nlohmann::ordered_json dump{{"type", "dump"},
                                {"name", object->Name()},
                                {"position", VectorJson(transform.Position())},
                                {"rotation", VectorJson(transform.EulerAngles())},
                                {"scale", VectorJson(transform.LossyScale())},
                                {"layer", engine::LayerMask::LayerToName(object->Layer())},
                                {"tag", object->Tag()},
                                {"active", object->ActiveInHierarchy()},
                                {"components", std::move(components)}};
    // What a control shows: its text (credentials redacted), a toggle's state, a slider's value.
    if (const auto* text = object->GetComponent<engine::Text>())
        dump["text"] = Redact(text->GetText());
    if (const auto* toggle = object->GetComponent<engine::Toggle>())
        dump["on"] = toggle->IsOn();
    if (const auto* slider = object->GetComponent<engine::Slider>())
        dump["value"] = slider->Value();
    // Describe answers with a null value for an object it has nothing to say about, and the key is
    // then left out.
    if (auto video = video_->Describe(*object); !video.is_null())
        dump["video"] = std::move(video);
    // Where it shows on the pointer's view (pixels from the bottom-left): a drawn UI element's
    // rectangle, else the point its object stands at when that is in view.
    const engine::ViewCamera view = engine::PointerView(world_);
    const auto shown = engine::ShownElementOf(world_, view.width, view.height, *object);
    // At most one of `drawn` and `pixel` appears. Neither does when the object is not drawn as a
    // UI element and its position is out of view, so readers must not count on them.
    if (const auto drawn = shown ? engine::ViewRectOf(*shown, view) : std::nullopt) {
        dump["drawn"] = {
            {"x", drawn->x}, {"y", drawn->y}, {"width", drawn->width}, {"height", drawn->height}};
    } else if (const auto pixel = view.PixelOf(transform.Position())) {
        dump["pixel"] = {{"x", pixel->x}, {"y", pixel->y}};
    }
    events_.Emit(std::move(dump));
    return Flow::Continue;
}

HeadlessDriver::Flow HeadlessDriver::Layout(const Command& command) {
    const LayoutDump dump = DumpLayout(world_, engine::VrDevice::Stereo());
    // A relative name is written in the data folder (--data-dir), beside the run's other files.
    std::filesystem::path file(command.name);
    if (file.is_relative())
        file = engine::DataDirectory::Root() / file;
    if (const std::string failure = engine::WriteFileAtomically(file, dump.json.dump(2));
        !failure.empty())
        return Fail(command, "cannot write the layout: " + failure);
    // The event names only the views and carries the problems; the full layout is in the file.
    // `file` repeats the name from the script, not the resolved path, which keeps the stream
    // independent of where the data folder lies.
    nlohmann::ordered_json views = nlohmann::ordered_json::array();
    for (const auto& view : dump.json["views"])
        views.push_back(view["view"]);
    events_.Emit({{"type", "layout"},
                  {"file", command.name},
                  {"views", std::move(views)},
                  {"problems", dump.problems}});
    return Flow::Continue;
}

HeadlessDriver::Flow HeadlessDriver::Screenshot(const Command& command) {
    // Both hooks are needed, and they are used on either side of one frame: keep asks for the next
    // picture, the frame draws it, and save writes it.
    if (!screenshots_.keep || !screenshots_.save)
        return Fail(command, "screenshot needs the window (leave out --headless)");
    // The window keeps the frame it draws next: the state as it stands now.
    screenshots_.keep();
    if (RunFrames(1) == Flow::Stop)
        return Flow::Stop;
    // A relative name is written in the data folder, as a layout's is.
    std::filesystem::path file(command.name);
    if (file.is_relative())
        file = engine::DataDirectory::Root() / file;
    // save returns false on failure and fills `why`, which becomes part of the script's failure
    // message.
    if (std::string why; !screenshots_.save(file.string(), &why))
        return Fail(command, "cannot write the screenshot: " + why);
    events_.Emit({{"type", "screenshot"}, {"file", command.name}});
    return Flow::Continue;
}

HeadlessDriver::Flow HeadlessDriver::UseVideoControl(const Command& command) {
    std::string why;
    // The bar is held at a chosen point and not clicked: the command's number is the point's first
    // coordinate, and the second stays at 0.5. Hold reports its failure as text, as Click does,
    // hence AfterHands.
    if (command.kind == Command::Kind::VideoBar) {
        engine::GameObject* bar = video_->BarControl(command.name, why);
        if (!bar)
            return Fail(command, why);
        return AfterHands(
            command, hands_.Hold(*bar, {static_cast<float>(command.number), 0.5f}, command.within));
    }
    // Both lookups explain a null result through `why`. Once a control is found, PressFirst has
    // one candidate and reports its own reason if that cannot be pressed.
    engine::GameObject* control = command.kind == Command::Kind::VideoToggle
                                      ? video_->ToggleControl(command.name, why)
                                      : video_->CloseControl(why);
    if (!control)
        return Fail(command, why);
    return PressFirst(command, {control}, why);
}

HeadlessDriver::Flow HeadlessDriver::Gaze(const Command& command) {
    std::string turn_failure;
    // A true result means that TurnEye took the name as its own, whether or not the turn worked;
    // the text tells which. Only on false is the name resolved as a target.
    if (pointer_->TurnEye(command.name, turn_failure))
        return turn_failure.empty() ? RunFrames(1) : Fail(command, turn_failure);
    bool is_sky = false;
    engine::GameObject* target = ResolveTarget(command.name, is_sky);
    if (!is_sky && !target)
        return Fail(command, "no gaze target '" + command.name + "'");
    // The object tagged MainCamera is turned if there is one, otherwise the one tagged Player.
    engine::GameObject* eye = world_.FindWithTag("MainCamera");
    if (!eye)
        eye = world_.FindWithTag("Player");
    if (!eye)
        return Fail(command, "no camera or player to turn");
    engine::Transform& view = eye->GetTransform();
    if (is_sky) {
        // Looks straight up. The up direction must not be parallel to the view direction, or the
        // roll would be undefined, so Forward is given as the second vector instead of Up.
        view.SetRotation(engine::math::LookRotation(engine::math::Up, engine::math::Forward));
    } else {
        // The eye is turned once, towards the target's position at this moment. It does not follow
        // a target that moves later.
        view.LookAt(target->GetTransform().Position());
    }
    return RunFrames(1);
}

// Each entry pairs a number with a listener id. An id means something only to the event that
// issued it, and the number tells RemoveAccountObservers which one that was: 0 session, 1 version,
// 2 status, 3 notification. A further listener needs a new number and a matching case there.
void HeadlessDriver::InstallAccountObservers() {
    account_listeners_.emplace_back(
        0, AccountEvents::Session().AddListener([this](const std::string& action) {
            events_.Emit({{"type", "session"}, {"action", action}});
        }));
    account_listeners_.emplace_back(
        1, AccountEvents::Version().AddListener([this](const VersionVerdict& verdict) {
            events_.Emit({{"type", "version"},
                          {"current", verdict.current},
                          {"server", verdict.server},
                          {"force_update", verdict.force_update}});
        }));
    account_listeners_.emplace_back(
        2, AccountEvents::Status().AddListener([this](const std::string& status) {
            events_.Emit({{"type", "status"}, {"status", status}});
        }));
    account_listeners_.emplace_back(
        3, AccountEvents::Notification().AddListener(
               [this](const std::string& title, const std::vector<std::string>& buttons) {
                   events_.Emit({{"type", "notification"}, {"title", title}, {"buttons", buttons}});
               }));
    // The addresses the viewer opens: a sign-in page waits for `signin`; others are reported.
    if (auto* opener = dynamic_cast<engine::HeadlessUrlOpener*>(&engine::Services::Opener())) {
        opener->SetObserver([this](const std::string& url) {
            const std::string& page = ViewerSettings::Current().googleAuthorizationUrl;
            // An address counts as the sign-in page when it starts with the configured one,
            // whatever query follows. The full address is kept for SignIn, while the event says
            // only that the page was opened.
            if (url.rfind(page, 0) == 0) {
                sign_in_page_ = url;
                events_.Emit({{"type", "sign-in-page"}});
            } else {
                events_.Emit({{"type", "open-url"}, {"url", RedactUrlQuery(Redact(url))}});
            }
        });
    }
}

void HeadlessDriver::RemoveAccountObservers() {
    for (const auto& [which, id] : account_listeners_) {
        // The numbers must match those in InstallAccountObservers. Any number without a case is
        // removed from Notification, so a new kind must not be left to the default.
        switch (which) {
            case 0:
                AccountEvents::Session().RemoveListener(id);
                break;
            case 1:
                AccountEvents::Version().RemoveListener(id);
                break;
            case 2:
                AccountEvents::Status().RemoveListener(id);
                break;
            default:
                AccountEvents::Notification().RemoveListener(id);
                break;
        }
    }
    account_listeners_.clear();
    if (auto* opener = dynamic_cast<engine::HeadlessUrlOpener*>(&engine::Services::Opener()))
        opener->SetObserver({});
}

// The browser's part: the stand-in account chooser answers the page with a redirect to the
// viewer's loopback address, which the HTTP client follows like a browser would.
HeadlessDriver::Flow HeadlessDriver::SignIn(const Command& command) {
    // The wait for the page is bounded to 10 simulated seconds. If the viewer opened it before
    // this command, sign_in_page_ is already filled and no frame is run.
    const double deadline = world_.GetClock().UnscaledTime() + 10;
    while (sign_in_page_.empty()) {
        if (world_.GetClock().UnscaledTime() >= deadline)
            return Fail(command, "the viewer opened no sign-in page");
        if (!Frame())
            return Flow::Stop;
    }
    // "cancel" is a reserved word and cannot serve as an account name. Other names are encoded, so
    // that an `&` in one does not begin a new parameter. The choice is appended with `&`, which
    // requires that the page's address already has a query.
    const std::string choice = command.name == "cancel"
                                   ? "&cancel=1"
                                   : "&account=" + engine::PercentEncodeQueryValue(command.name);
    auto browser = engine::HttpRequest::Get(sign_in_page_ + choice);
    // The page is used up here, so a second `signin` waits for a newly opened one instead of
    // answering the old one again.
    sign_in_page_.clear();
    browser->SetTimeoutSeconds(30);
    engine::Http::Send(browser);
    const double limit = world_.GetClock().UnscaledTime() + 60;
    // Frames keep running while the request is under way, because the redirect leads back to the
    // viewer, which has to go on working to answer it. The limit of 60 simulated seconds stands
    // beside the request's own timeout of 30.
    while (!browser->IsDone()) {
        if (world_.GetClock().UnscaledTime() >= limit)
            return Fail(command, "the sign-in page did not answer");
        if (!Frame())
            return Flow::Stop;
    }
    // Success here is that of the whole exchange. An unwanted answer fails the command with its
    // status code.
    if (browser->Result() != engine::HttpResult::Success)
        return Fail(command, "the sign-in page answered " + std::to_string(browser->StatusCode()));
    return RunFrames(1);
}

}  // namespace orvana::app

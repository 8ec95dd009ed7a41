// The headless driver: runs the world frame by frame on the fixed clock, carries out a script's
// commands, and reports what the viewer does as events (screens, dialogs, requests, analytics,
// log lines, loading progress). The system-specific observations sit in one place, Observe().
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/browsing_driver.h"
#include "app/driver_hands.h"
#include "app/event_stream.h"
#include "app/interaction_driver.h"
#include "app/object_driver.h"
#include "app/pointer_driver.h"
#include "app/quiz_driver.h"
#include "app/script.h"
#include "app/video_driver.h"
#include "app/viewer_options.h"
#include "engine/core/world.h"

namespace orvana::app {

class HeadlessDriver {
public:
    HeadlessDriver(engine::World& world, EventStream& events);
    ~HeadlessDriver();
    HeadlessDriver(const HeadlessDriver&) = delete;
    HeadlessDriver& operator=(const HeadlessDriver&) = delete;

    // Runs the script to its end (or a quit); returns the exit status.
    int Run(const ParsedScript& script, std::optional<double> max_seconds);

    // Finds the object a `gaze` target names, for targets the engine cannot resolve alone
    // ("interaction:ID"); set by the screens layer.
    using TargetLookup = std::function<engine::GameObject*(const std::string& target)>;
    void SetTargetLookup(TargetLookup lookup) { target_lookup_ = std::move(lookup); }

    // Run around every frame by a front end (a window polls its events before and draws after).
    void SetFrameHooks(std::function<void()> before, std::function<void()> after) {
        before_frame_ = std::move(before);
        after_frame_ = std::move(after);
    }
    // A window's own event queue, for `window-event` ("mouse-move" at x, y, "mouse-down",
    // "mouse-up"); headless runs have none.
    using WindowEvents = std::function<void(const std::string& what, float x, float y)>;
    void SetWindowEvents(WindowEvents events) { window_events_ = std::move(events); }
    // The window's pictures, for `screenshot`: `keep` has it keep each frame it draws from now on,
    // `save` writes the last one to a file (false with the reason).
    struct Screenshots {
        std::function<void()> keep;
        std::function<bool(const std::string& file, std::string* error)> save;
    };
    void SetScreenshots(Screenshots screenshots) { screenshots_ = std::move(screenshots); }

    // After a quit, the work the quit waits for (the visit's statistics post) gets frames for
    // this long at most before the run ends.
    static constexpr double kQuitWaitSeconds = 3;

    // The failure that ended the run with status 3 or 4, for the transcript.
    const std::string& FailureMessage() const { return failure_; }
    long long FramesRun() const { return frames_; }

private:
    enum class Flow { Continue, Stop };

    Flow Execute(const Command& command);
    // One frame; false once the run must stop (quit or time limit).
    bool Frame();
    // One world step with the front end's hooks around it.
    void StepWorld();
    // Runs frames while the world holds its quit, within kQuitWaitSeconds, then ends the run.
    void FinishQuit();
    void Observe();
    void InstallObservers();
    Flow Fail(const Command& command, const std::string& why);
    Flow RunFrames(long long count);
    // Frames for that many seconds of the run's clock (fixed step or real time).
    Flow RunSeconds(double seconds);
    Flow RunUntilEvent(const Command& command);
    Flow Gaze(const Command& command);
    // Pressed for one frame and released the next (two frames).
    Flow PressForOneFrame(void (engine::Input::*press)(bool));
    Flow Dump(const Command& command);
    Flow Layout(const Command& command);
    Flow Screenshot(const Command& command);
    Flow UseVideoControl(const Command& command);
    // Presses the first of `candidates` the hands can reach; fails with the first one's reason,
    // or with `none` when there are no candidates.
    Flow PressFirst(const Command& command, const std::vector<engine::GameObject*>& candidates,
                    const std::string& none, const std::string& label = {});
    // Fails when the hands could not act; stops when the run ended meanwhile.
    Flow AfterHands(const Command& command, const std::string& failure);
    void InstallSceneObservers();
    Flow Browse(const Command& command);
    engine::GameObject* ResolveTarget(const std::string& target, bool& is_sky);
    void EmitPref(const std::string& key);
    // The account's events (session, version, status, notification) and the browser's part
    // of the sign-in.
    void InstallAccountObservers();
    void RemoveAccountObservers();
    Flow SignIn(const Command& command);

    engine::World& world_;
    EventStream& events_;
    TargetLookup target_lookup_;
    std::function<void()> before_frame_;
    std::function<void()> after_frame_;
    WindowEvents window_events_;
    Screenshots screenshots_;
    std::optional<double> max_seconds_;
    std::size_t until_cursor_ = 0;
    long long frames_ = 0;
    bool quit_ = false;
    bool time_limit_ = false;
    int exit_code_ = kExitDone;
    std::string failure_;
    std::string last_progress_;
    engine::ListenerId load_finished_ = 0;
    std::vector<std::pair<int, engine::ListenerId>> account_listeners_;
    std::string sign_in_page_;  // the authorization address the viewer opened last
    engine::ListenerId placed_ = 0;
    engine::ListenerId skipped_ = 0;
    engine::ListenerId sky_ = 0;
    engine::ListenerId music_ = 0;
    engine::ListenerId state_ = 0;
    // Placed interactions by scene id, for `gaze interaction:ID`.
    std::map<int, engine::Handle<engine::GameObject>> interactions_;
    std::unique_ptr<VideoDriver> video_;
    engine::ListenerId media_available_ = 0;
    engine::ListenerId media_dropped_ = 0;
    engine::ListenerId gallery_ = 0;
    std::unique_ptr<BrowsingDriver> browsing_;
    std::unique_ptr<InteractionDriver> interaction_;
    std::unique_ptr<QuizDriver> quiz_;
    std::unique_ptr<ObjectDriver> objects_;
    std::unique_ptr<PointerDriver> pointer_;
    DriverHands hands_;
};

}  // namespace orvana::app

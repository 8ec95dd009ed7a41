// The scene state machine: one current state that decides which interactions are live (a blank
// sky while the scene loads, normal exploration, ...). Any state may replace any other.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "src/scene_runtime/scene_instance.h"
#include "src/scene_runtime/state_collaborators.h"

namespace engine {
class Canvas;
class World;
}  // namespace engine

namespace orvana {

class IOrvanaState {
public:
    virtual ~IOrvanaState() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Update() = 0;
    // The state's class name, as the driver's state events show it.
    virtual std::string_view Name() const = 0;
};

class OrvanaStateManager : public SceneInstance<OrvanaStateManager> {
public:
    // Stops the current state, then stores and starts the new one (none is allowed). Called while
    // a state starts or stops, the change follows once that state has finished.
    void setState(std::shared_ptr<IOrvanaState> state);
    const std::shared_ptr<IOrvanaState>& State() const { return state_; }

    void Update() override;

    // Raised on every change of state of any manager, with the new state's name ("" for none).
    static engine::Event<std::string_view>& AnyStateChanged();

private:
    std::shared_ptr<IOrvanaState> state_;
    std::deque<std::shared_ptr<IOrvanaState>> pending_;
    bool switching_ = false;
};

// While a scene loads: the plain gallery sphere around the viewer is shown.
class OrvanaBlankSkyState : public IOrvanaState {
public:
    explicit OrvanaBlankSkyState(engine::Handle<engine::GameObject> sphere)
        : gallerySphere(std::move(sphere)) {}

    void Start() override;
    void Stop() override;
    void Update() override {}
    std::string_view Name() const override { return "OrvanaBlankSkyState"; }

    engine::Handle<engine::GameObject> gallerySphere;
};

// Normal exploration; entering and leaving it changes nothing.
class OrvanaNormalState : public IOrvanaState {
public:
    void Start() override {}
    void Stop() override {}
    void Update() override {}
    std::string_view Name() const override { return "OrvanaNormalState"; }
};

class ISelectionResponse;
class InteractionObjectContainer;

// A running quiz: every other family of interactions is switched off, the popups show questions,
// the quiz timer runs and there is no dwell circle. Leaving it restores all and asks for the score.
class OrvanaQuizState : public IOrvanaState {
public:
    static constexpr std::string_view kCircleLoadingCanvas = "Circle Loading Canvas";

    // `quizTimer` and `timeIsUpPanel` may be null; `quizTimer` must be a component.
    OrvanaQuizState(engine::World& world, IQuizTimer* quizTimer, engine::GameObject* timeIsUpPanel);

    void Start() override;
    void Stop() override;
    void Update() override {}
    std::string_view Name() const override { return "OrvanaQuizState"; }

private:
    IQuizTimer* QuizTimer() const;
    void CacheLookups();
    void SwitchDwellAndSelection(bool enabled);

    engine::World& world_;
    engine::Handle<engine::Component> quiz_timer_;
    engine::Handle<engine::GameObject> time_is_up_panel_;
    engine::Handle<engine::Canvas> circle_loading_canvas_;
    engine::Handle<engine::Component> object_context_response_;
};

// A playing 360 video: only the video and its controls are shown.
class OrvanaVideo360State : public IOrvanaState {
public:
    OrvanaVideo360State(engine::World& world, std::string url);

    void Start() override {}
    void Stop() override;
    void Update() override {}
    std::string_view Name() const override { return "OrvanaVideo360State"; }

    // Starts the shared 360 player (a local file when `useLocal`), then hides the placed objects
    // and interactions.
    void Play(bool useLocal);
    const std::string& Url() const { return url_; }

private:
    void CacheLookups();

    engine::World& world_;
    std::string url_;
    engine::Handle<engine::GameObject> assets_wrapper_;
    engine::Handle<InteractionObjectContainer> interactions_wrapper_;
};

}  // namespace orvana

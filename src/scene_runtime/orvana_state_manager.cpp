// The states' entry and exit steps. Collaborators are found among the screen's components by the
// interface they implement, inactive ones included, so a hidden group is switched too.
#include "src/scene_runtime/orvana_state_manager.h"

#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/core/run_event.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/player.h"
#include "src/scene_runtime/popup_interactions.h"
#include "src/scene_runtime/raycast_based_selector.h"

namespace orvana {

// Runs one scene state at a time and holds the steps for entering and leaving a quiz or a 360
// video. setState queues the new state, then stops the old one, starts the new one and raises
// AnyStateChanged. The quiz state switches the scene's interaction groups, the dwell canvas and
// object selection off in Start and on again in Stop; the video state hides the scene's containers
// in Play and brings them back in Stop. Both keep what they find in handles and search again when
// a handle is empty.
engine::Event<std::string_view>& OrvanaStateManager::AnyStateChanged() {
    return engine::RunEvent<&OrvanaStateManager::AnyStateChanged>();
}

void OrvanaStateManager::setState(std::shared_ptr<IOrvanaState> state) {
    pending_.push_back(std::move(state));
    // A change asked for while a state starts or stops (a quiz whose time is up as its timer
    // starts) waits until that state has finished, so no state is replaced under its own feet.
    if (switching_)
        return;
    switching_ = true;
    // The destructor clears the flag even if a state throws; were it left set, every later
    // setState would only queue its state and return.
    struct SwitchEnd {
        bool& flag;
        ~SwitchEnd() { flag = false; }
    } end{switching_};
    while (!pending_.empty()) {
        // If B's Start asks for C, C waits in the queue: B finishes starting and is announced, and
        // only then does the next round stop B and start C.
        std::shared_ptr<IOrvanaState> next = std::move(pending_.front());
        pending_.pop_front();
        if (state_)
            state_->Stop();
        state_ = std::move(next);
        if (state_)
            state_->Start();
        // A null state is allowed: it stops the current one and is announced with an empty name.
        // The flag is still set here, so a listener that calls setState is queued too.
        AnyStateChanged().Invoke(state_ ? state_->Name() : std::string_view());
    }
}

void OrvanaStateManager::Update() {
    if (state_)
        state_->Update();
}

void OrvanaBlankSkyState::Start() {
    if (engine::GameObject* sphere = gallerySphere.Get())
        sphere->SetActive(true);
}

void OrvanaBlankSkyState::Stop() {
    if (engine::GameObject* sphere = gallerySphere.Get())
        sphere->SetActive(false);
}

}  // namespace orvana

namespace orvana {
namespace {

constexpr std::string_view kObjectContainer = "Orvana Object Container";
constexpr std::string_view kInteractionContainer = "Interaction Object Container";
constexpr std::string_view kVideoFacade = "Video Facade";

// Every implementation of the interface among the screen's components, inactive ones included.
template <typename T>
std::vector<T*> Collaborators(const engine::World& world) {
    return world.FindObjectsOfType<T>(true);
}

void SwitchGroups(const engine::World& world, std::initializer_list<InteractionGroupKind> kinds,
                  bool active) {
    const auto groups = Collaborators<IInteractionGroup>(world);
    // Groups are switched in the order in which the kinds are listed, not in the order in which
    // they were found.
    for (InteractionGroupKind kind : kinds) {
        for (IInteractionGroup* group : groups) {
            if (group->GroupKind() != kind)
                continue;
            if (active)
                group->Activate();
            else
                group->Deactivate();
        }
    }
}

IFlatVideoGroup* FlatVideos(const engine::World& world) {
    engine::GameObject* facade = world.Find(kVideoFacade);
    return facade ? facade->GetComponent<IFlatVideoGroup>() : nullptr;
}

}  // namespace

// The timer is kept as a component handle, and QuizTimer casts it back to the interface. A null
// timer, or one that is not a component, leaves the handle empty, and the quiz then runs without a
// timer.
OrvanaQuizState::OrvanaQuizState(engine::World& world, IQuizTimer* quizTimer,
                                 engine::GameObject* timeIsUpPanel)
    : world_(world),
      quiz_timer_(dynamic_cast<engine::Component*>(quizTimer)),
      time_is_up_panel_(timeIsUpPanel) {}

IQuizTimer* OrvanaQuizState::QuizTimer() const {
    return dynamic_cast<IQuizTimer*>(quiz_timer_.Get());
}

void OrvanaQuizState::CacheLookups() {
    // Only an empty handle is looked up again, so an object missing at the first call can still be
    // found at a later one.
    if (!circle_loading_canvas_) {
        if (engine::GameObject* circle = world_.Find(kCircleLoadingCanvas))
            circle_loading_canvas_ = circle->GetComponent<engine::Canvas>();
    }
    if (!object_context_response_) {
        if (engine::GameObject* player = world_.FindWithTag(Player::kTag))
            object_context_response_ =
                dynamic_cast<engine::Component*>(player->GetComponent<ISelectionResponse>());
    }
}

void OrvanaQuizState::SwitchDwellAndSelection(bool enabled) {
    CacheLookups();
    if (engine::Canvas* canvas = circle_loading_canvas_.Get())
        canvas->SetEnabled(enabled);
    if (auto* response = dynamic_cast<ISelectionResponse*>(object_context_response_.Get()))
        response->Enable(enabled);
}

void OrvanaQuizState::Start() {
    SwitchGroups(world_, {InteractionGroupKind::StandPoints, InteractionGroupKind::Portals}, false);
    if (IFlatVideoGroup* videos = FlatVideos(world_)) {
        videos->StopAllVideos();
        videos->DeactivateInteraction();
    }
    SwitchGroups(world_, {InteractionGroupKind::Videos360, InteractionGroupKind::CustomImages},
                 false);
    for (IPopupGroup* popups : Collaborators<IPopupGroup>(world_)) {
        popups->StopAudio();
        popups->NotifyOnQuiz();
        popups->RescaleOnQuizBegin();
    }
    if (IQuizTimer* timer = QuizTimer())
        timer->StartTimer();
    // A timer that runs out as it starts may ask for another state, but setState holds that back
    // until this line is done. Otherwise Stop would run inside StartTimer, and this line would
    // then leave dwell and selection off after the quiz.
    SwitchDwellAndSelection(false);
}

void OrvanaQuizState::Stop() {
    // The quiz popups are collected before the groups and popups below are told that the quiz is
    // over. They are held as handles because those calls may remove some, and the loop skips the
    // ones that are gone.
    const auto quizPopups = world_.FindObjectsOfType<PopupQuizInteraction>(true);
    std::vector<engine::Handle<PopupQuizInteraction>> collected(quizPopups.begin(),
                                                                quizPopups.end());
    SwitchGroups(world_, {InteractionGroupKind::StandPoints, InteractionGroupKind::Portals}, true);
    if (IFlatVideoGroup* videos = FlatVideos(world_))
        videos->ActivateInteraction();
    SwitchGroups(world_, {InteractionGroupKind::Videos360, InteractionGroupKind::CustomImages},
                 true);
    for (IPopupGroup* popups : Collaborators<IPopupGroup>(world_)) {
        popups->NotifyOnQuizStopped();
        popups->RescaleOnQuizEnd();
    }
    IQuizTimer* timer = QuizTimer();
    if (timer)
        timer->StopTimer();
    // A quiz popup is hidden by switching its quiz canvas off.
    for (const auto& popup : collected) {
        if (!popup)
            continue;
        if (engine::Transform* canvas = popup->GetTransform().Find(Player::kQuizCanvas)) {
            if (auto* component = canvas->GetGameObject().GetComponent<engine::Canvas>())
                component->SetEnabled(false);
        }
    }
    // The score is fetched after the timer has stopped, so the time no longer runs on; timer is
    // null when the quiz has none.
    if (IQuizScore* score = world_.FindObjectOfType<IQuizScore>(true))
        score->RetrieveScore(time_is_up_panel_.Get(), timer);
    SwitchDwellAndSelection(true);
}

OrvanaVideo360State::OrvanaVideo360State(engine::World& world, std::string url)
    : world_(world), url_(std::move(url)) {}

void OrvanaVideo360State::CacheLookups() {
    if (!assets_wrapper_)
        assets_wrapper_ = world_.Find(kObjectContainer);
    if (!interactions_wrapper_) {
        if (engine::GameObject* container = world_.Find(kInteractionContainer))
            interactions_wrapper_ = container->GetComponent<InteractionObjectContainer>();
    }
}

void OrvanaVideo360State::Play(bool useLocal) {
    if (IVideo360Player* player = world_.FindObjectOfType<IVideo360Player>(true)) {
        if (useLocal)
            player->PlayLocal(url_);
        else
            player->Play(url_);
    }
    // The containers are hidden even when no 360 player was found.
    CacheLookups();
    if (engine::GameObject* assets = assets_wrapper_.Get())
        assets->SetActive(false);
    if (InteractionObjectContainer* interactions = interactions_wrapper_.Get())
        interactions->DeactivateAll();
}

void OrvanaVideo360State::Stop() {
    // The lookup is repeated here so that Stop can also work when Play has not filled the handles.
    CacheLookups();
    if (engine::GameObject* assets = assets_wrapper_.Get())
        assets->SetActive(true);
    if (InteractionObjectContainer* interactions = interactions_wrapper_.Get())
        interactions->ActivateAll();
}

}  // namespace orvana

// A quiz popup's buttons drive the scene's quiz through its navigation interface; during a quiz
// the facade switches the info popups' colliders off, so the gaze cannot open them.
#include "src/scene_runtime/popup_interactions.h"

#include <cmath>
#include <functional>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "src/app_shell/screen_helpers.h"
#include "src/diagnostics/analytics_object.h"
#include "src/scene_loading/question_model.h"
#include "src/scene_runtime/audio_manager.h"
#include "src/scene_runtime/interaction_report.h"
#include "src/scene_runtime/player.h"
#include "src/vr_input/bluetooth_controller_button.h"

namespace orvana {
namespace {

engine::GameObject* ChildObject(engine::GameObject& parent, std::string_view path) {
    engine::Transform* found = parent.GetTransform().Find(path);
    return found ? &found->GetGameObject() : nullptr;
}

template <typename T>
T* ChildComponent(engine::GameObject* parent, std::string_view path) {
    // A null parent is passed through as null, which lets FindParts chain lookups without checking
    // each level.
    engine::GameObject* child = parent ? ChildObject(*parent, path) : nullptr;
    return child ? child->GetComponent<T>() : nullptr;
}

template <typename Interface>
Interface* FindByInterface(engine::GameObject* object) {
    if (!object)
        return nullptr;
    // The interfaces looked for are not component types, so every component is tried by cast; the
    // first one that fits wins.
    for (const auto& component : object->Components()) {
        if (auto* typed = dynamic_cast<Interface*>(component.get()))
            return typed;
    }
    return nullptr;
}

IQuizNavigation* SceneQuiz(engine::World& world) {
    // This walks over every component found in the world, which is acceptable for a click but too
    // costly for each frame.
    for (engine::Component* component : world.FindObjectsOfType<engine::Component>(true)) {
        if (auto* quiz = dynamic_cast<IQuizNavigation*>(component))
            return quiz;
    }
    return nullptr;
}

}  // namespace

// --- info popup

void PopupInfoInteraction::Awake() {
    engine::GameObject& self = GetGameObject();
    info_canvas_ = self.GetComponentInChildren<engine::Canvas>(true);
    narration_ = self.GetComponent<engine::AudioSource>();
    sfx_source_ = ChildComponent<engine::AudioSource>(&self, kSfx);
    audio_indicator_ = ChildObject(self, kAudioIndicator);
    SetShown(audio_indicator_, false);
}

bool PopupInfoInteraction::IsShown() const {
    const engine::Canvas* canvas = info_canvas_.Get();
    // Shown means that the canvas object is active, whether or not the Canvas component is
    // enabled. NotifyOnQuiz only disables the component, so an open popup still counts as shown
    // during a quiz.
    return canvas && canvas->GetGameObject().ActiveSelf();
}

bool PopupInfoInteraction::HasNarration() const {
    const engine::AudioSource* source = narration_.Get();
    // Without a source or a clip the popup is silent: showing and hiding it then leave the
    // indicator, the timers and the music alone.
    return source && source->clip;
}

void PopupInfoInteraction::FadeMusic(float volume) {
    if (AudioManager* audio = AudioManager::instance())
        audio->FadeToBGM(volume, &GetGameObject(), kFadeSeconds);
}

void PopupInfoInteraction::OnGazed(Player* gazedBy) {
    (void)gazedBy;
    if (isOnQuiz)
        return;
    ChangePopupInfoState();
}

void PopupInfoInteraction::ChangePopupInfoState() {
    PlayableInteractionStateManager* playing = PlayableInteractionStateManager::Instance();
    if (!IsShown()) {
        // Left as the last playable one when it was closed without gaze (for a quiz): stopping
        // it again would close it as soon as it opens.
        if (playing && playing->LastPlayableInteraction() == this)
            playing->ClearLastInteraction();
        ShowPopupInfo();
        if (playing)
            playing->ChangeInteraction(this);
    } else {
        // Closing also forgets the last interaction, so the next one to start does not stop a
        // popup that is already closed.
        HidePopupInfo();
        if (playing)
            playing->ClearLastInteraction();
    }
}

void PopupInfoInteraction::ShowPopupInfo() {
    AnalyticsObject::Send("Interaction", "Popup Info Interaction", "Using Popup Info Interaction");
    const bool wasShown = IsShown();
    if (engine::Canvas* canvas = info_canvas_.Get())
        canvas->GetGameObject().SetActive(true);
    // The second check matters when there is no canvas: nothing has opened then, so nothing is
    // reported. Showing an open popup again reports nothing either, but does play its sounds
    // again.
    if (!wasShown && IsShown())
        ReportInteractionAction(GetGameObject(), "opened");
    if (engine::AudioSource* sfx = sfx_source_.Get())
        sfx->Play();
    if (!HasNarration())
        return;
    engine::AudioSource& narration = *narration_.Get();
    SetShown(audio_indicator_, true);
    narration.Play();
    // Timers of an earlier showing must go first. With a 10 second clip shown again after 4
    // seconds, the old timer would bring the music back 6 seconds into the new playback.
    StopTask(tracker_);
    StopTask(restore_);
    tracker_ = StartTask(TrackNarration());
    restore_ = StartTask(RestoreMusicAfterNarration(narration.clip->Length()));
    // Set while the music is turned down for this popup. Whichever comes first of the timer,
    // HidePopupInfo and OnDisable clears it and fades the music back up.
    restore_pending_ = true;
    FadeMusic(0);
}

void PopupInfoInteraction::HidePopupInfo() {
    const bool wasShown = IsShown();
    if (engine::Canvas* canvas = info_canvas_.Get())
        canvas->GetGameObject().SetActive(false);
    // Hiding a popup that is already closed reports nothing, though with a narration the steps
    // below still run.
    if (wasShown)
        ReportInteractionAction(GetGameObject(), "closed");
    if (!HasNarration())
        return;
    SetShown(audio_indicator_, false);
    narration_->Stop();
    // Both tasks are stopped because their work is done right here; a restore timer left running
    // could raise the music during a later narration.
    StopTask(tracker_);
    StopTask(restore_);
    restore_pending_ = false;
    FadeMusic(1);
}

void PopupInfoInteraction::OnDisable() {
    // The restore timer ends with the object: a popup hidden while its narration ducks the music
    // gives the music back now, or it would stay silent.
    if (restore_pending_) {
        restore_pending_ = false;
        FadeMusic(1);
    }
}

engine::Task PopupInfoInteraction::TrackNarration() {
    // Polling the source also catches a narration cut short by StopAudio, so the indicator goes
    // out then too. The handle is tested each frame because the source may be destroyed during the
    // wait.
    while (narration_ && narration_->IsPlaying())
        co_await engine::NextFrame{};
    SetShown(audio_indicator_, false);
}

engine::Task PopupInfoInteraction::RestoreMusicAfterNarration(float seconds) {
    // Waits for the clip's length as measured at the start and does not look at whether the
    // narration is still playing.
    co_await engine::WaitSeconds{seconds};
    restore_pending_ = false;
    FadeMusic(1);
}

void PopupInfoInteraction::StopAudio() {
    // Stops the sound alone: TrackNarration notices and hides the indicator, while the restore
    // timer runs on.
    if (engine::AudioSource* narration = narration_.Get())
        narration->Stop();
}

// Unlike HidePopupInfo this reports nothing, leaves the music and its timer alone and does not
// tell the playable interaction manager, which may still hold this popup as the last one.
void PopupInfoInteraction::DeactivatePopupInfo() {
    StopAudio();
    if (engine::Canvas* canvas = info_canvas_.Get())
        canvas->GetGameObject().SetActive(false);
}

void PopupInfoInteraction::NotifyOnQuiz() {
    isOnQuiz = true;
    SetShown(ChildObject(GetGameObject(), kInfoIcon), false);
    // The component is disabled and the object left active, so whether the popup was open survives
    // the quiz.
    if (engine::Canvas* canvas = info_canvas_.Get())
        canvas->SetEnabled(false);
    StopAudio();
}

void PopupInfoInteraction::NotifyQuizHasStopped() {
    isOnQuiz = false;
    SetShown(ChildObject(GetGameObject(), kInfoIcon), true);
    // A popup that was open before the quiz becomes visible again, but its narration is not
    // resumed.
    if (engine::Canvas* canvas = info_canvas_.Get())
        canvas->SetEnabled(true);
}

// --- quiz popup

void PopupQuizInteraction::Awake() {
    // The parts must be found before the listeners below are attached, since a button not found
    // gets none.
    FindParts();
    if (engine::Button* zoom = zoom_button_.Get())
        zoom->onClick.AddListener([this] { ZoomIn(); });
    if (engine::Button* close = close_button_.Get())
        close->onClick.AddListener([this] { ZoomOut(); });
    engine::World& world = GetWorld();
    // Next and Prev are Bluetooth-capable: their actions go on the controller button's own click
    // (a headset or controller press, a tap, Enter), or on the plain button without one.
    auto attach = [](engine::Button* button, std::function<void()> action) {
        if (!button)
            return;
        if (auto* controller = button->GetGameObject().GetComponent<BluetoothControllerButton>())
            controller->AddListener(std::move(action));
        else
            button->onClick.AddListener(std::move(action));
    };
    // The quiz is looked up at each click and not here, so one created after this popup is still
    // found; without a quiz the click does nothing.
    attach(next_button_.Get(), [&world] {
        if (IQuizNavigation* quiz = SceneQuiz(world))
            quiz->GoToNextQuestion();
    });
    attach(prev_button_.Get(), [&world] {
        if (IQuizNavigation* quiz = SceneQuiz(world))
            quiz->GoToPrevQuestion();
    });
    if (engine::Button* finish = finish_quiz_button_.Get())
        finish->onClick.AddListener([&world] {
            if (IQuizNavigation* quiz = SceneQuiz(world))
                quiz->StartAbandon();
        });
    current_question_index_ = -1;
    // Taken before any quiz rescales the popup, as this is the value RescaleOnQuizEnd returns to.
    original_scale_ = GetTransform().LocalScale();
    if (engine::Canvas* canvas = quiz_canvas_.Get())
        canvas->SetEnabled(false);
}

void PopupQuizInteraction::FindParts() {
    engine::GameObject* canvas = ChildObject(GetGameObject(), kQuizCanvas);
    quiz_canvas_ = canvas ? canvas->GetComponent<engine::Canvas>() : nullptr;
    engine::GameObject* mask = canvas ? ChildObject(*canvas, kMaskArea) : nullptr;
    mask_area_ = mask ? mask->GetComponent<engine::RectTransform>() : nullptr;
    layout_element_ = mask ? mask->GetComponent<engine::LayoutElement>() : nullptr;
    engine::GameObject* image = mask ? ChildObject(*mask, "Masked Image") : nullptr;
    masked_image_rect_ = image ? image->GetComponent<engine::RectTransform>() : nullptr;
    masked_image_ = image ? image->GetComponent<engine::RawImage>() : nullptr;
    zoom_button_ = ChildComponent<engine::Button>(mask, "Zoom Image Button");
    close_button_ = image ? image->GetComponentInChildren<engine::Button>(true) : nullptr;
    question_text_ = ChildComponent<engine::Text>(canvas, kQuestionText);
    // The slot numbers carry meaning: DisplayConfig sets currentQuizType to 0 for multiple choice
    // and 1 for multiple answer and uses it as the index here.
    quiz_types_[0] = canvas ? ChildObject(*canvas, kMultipleChoice) : nullptr;
    quiz_types_[1] = canvas ? ChildObject(*canvas, kMultipleAnswer) : nullptr;
    next_button_ = ChildComponent<engine::Button>(canvas, "Next");
    prev_button_ = ChildComponent<engine::Button>(canvas, "Prev");
    finish_quiz_button_ = ChildComponent<engine::Button>(canvas, "Finish Quiz Button");
    // The sizes as composed are recorded before a picture or a zoom changes them. Run after
    // either, this would take the changed size for the original, and later pictures and zooms
    // would work from it.
    if (const engine::RectTransform* rect = masked_image_rect_.Get())
        full_image_size_ = rect->sizeDelta;
    if (const engine::RectTransform* rect = mask_area_.Get())
        mask_area_size_ = rect->sizeDelta;
}

engine::GameObject* PopupQuizInteraction::CloseButton() const {
    engine::Button* close = close_button_.Get();
    return close ? &close->GetGameObject() : nullptr;
}

engine::GameObject* PopupQuizInteraction::CurrentQuizView() const {
    // Any type other than 0 maps to the second view, which keeps the index in range.
    return quiz_types_[currentQuizType == 0 ? 0 : 1].Get();
}

void PopupQuizInteraction::DisplayConfig(const QuestionModel& question) {
    engine::GameObject* canvas = ChildObject(GetGameObject(), kQuizCanvas);
    quiz_types_[0] = canvas ? ChildObject(*canvas, kMultipleChoice) : nullptr;
    quiz_types_[1] = canvas ? ChildObject(*canvas, kMultipleAnswer) : nullptr;
    // Every type string other than "multiple_choice", an empty one included, gets the multiple
    // answer view.
    currentQuizType = question.type == "multiple_choice" ? 0 : 1;
    if (engine::Canvas* quizCanvas = quiz_canvas_.Get())
        quizCanvas->SetEnabled(true);
    engine::GameObject* area = mask_area_ ? &mask_area_->GetGameObject() : nullptr;
    SetShown(area, false);
    const engine::Texture* picture = question.questionImage.get();
    // A picture with a zero side is treated as none, which also keeps the division by the shorter
    // side below from dividing by zero.
    if (picture && picture->width > 0 && picture->height > 0) {
        SetShown(area, true);
        if (engine::RawImage* image = masked_image_.Get())
            image->texture = question.questionImage;
        // The shorter side fills the area; the mask crops the longer one.
        const float shorter = static_cast<float>(std::min(picture->width, picture->height));
        if (engine::RectTransform* rect = masked_image_rect_.Get())
            rect->sizeDelta = {picture->width / shorter * full_image_size_.x,
                               picture->height / shorter * full_image_size_.y};
    } else if (engine::RawImage* image = masked_image_.Get()) {
        image->texture = nullptr;
    }
    IQuizView* shown = FindByInterface<IQuizView>(quiz_types_[currentQuizType].Get());
    IQuizView* other = FindByInterface<IQuizView>(quiz_types_[1 - currentQuizType].Get());
    if (shown)
        shown->display(question);
    if (other)
        other->hide();
    // Comes last because a gradual walk disables the canvas enabled above while the player is on
    // the way and enables it again on arrival.
    PullPlayer();
}

void PopupQuizInteraction::Hide() {
    if (engine::Canvas* canvas = quiz_canvas_.Get())
        canvas->SetEnabled(false);
}

void PopupQuizInteraction::PullPlayer() {
    engine::GameObject* body = GetWorld().FindWithTag(Player::kTag);
    // Without a tagged player the question is simply shown where the popup stands.
    if (Player* player = body ? body->GetComponent<Player>() : nullptr)
        player->MoveToQuiz(this);
}

void PopupQuizInteraction::ZoomIn() {
    if (!mask_area_ || !masked_image_rect_)
        return;
    hidden_by_zoom_.clear();
    engine::GameObject* controls[] = {question_text_ ? &question_text_->GetGameObject() : nullptr,
                                      zoom_button_ ? &zoom_button_->GetGameObject() : nullptr,
                                      next_button_ ? &next_button_->GetGameObject() : nullptr,
                                      prev_button_ ? &prev_button_->GetGameObject() : nullptr,
                                      CurrentQuizView()};
    for (engine::GameObject* control : controls) {
        // Only controls that are active now are hidden and remembered, so zooming out does not
        // reveal one that was hidden before the zoom, such as an inactive Prev button.
        if (control && control->ActiveSelf()) {
            control->SetActive(false);
            hidden_by_zoom_.emplace_back(control);
        }
    }
    // The layout has to leave the area alone while its size is animated; FinishZoomOut hands it
    // back.
    if (engine::LayoutElement* layout = layout_element_.Get())
        layout->ignoreLayout = true;
    StopTask(zoom_);
    // The target is the image size computed in DisplayConfig, so the mask opens until the cropped
    // part shows as well. The earlier zoom task is stopped first, as two would write the same
    // size.
    zoom_ = StartTask(AnimateMaskArea(masked_image_rect_->sizeDelta, true));
}

void PopupQuizInteraction::ZoomOut() {
    if (!mask_area_)
        return;
    // Hidden at once and not at the end, so the button cannot be pressed again while the area
    // shrinks.
    SetShown(CloseButton(), false);
    StopTask(zoom_);
    zoom_ = StartTask(AnimateMaskArea(mask_area_size_, false));
}

engine::Task PopupQuizInteraction::AnimateMaskArea(engine::Vector2 to, bool zoomingIn) {
    // Starts from the current size, so a zoom that replaces another goes on from where that one
    // stopped. The callers have checked mask_area_ before starting the task.
    const engine::Vector2 from = mask_area_->sizeDelta;
    const engine::Clock& clock = GetWorld().GetClock();
    for (double elapsed = 0; elapsed < kZoomSeconds;) {
        co_await engine::NextFrame{};
        elapsed += clock.DeltaTime();
        // Capped at 1 so that a long last frame does not carry the size past its target. Going
        // from 300 to 600, a progress of 0.25 gives 375; sizes are rounded to whole units.
        const float progress = static_cast<float>(std::min(elapsed / kZoomSeconds, 1.0));
        if (engine::RectTransform* area = mask_area_.Get()) {
            const engine::Vector2 size = glm::mix(from, to, progress);
            area->sizeDelta = {std::round(size.x), std::round(size.y)};
        }
    }
    if (zoomingIn) {
        SetShown(CloseButton(), true);
    } else {
        FinishZoomOut();
    }
}

void PopupQuizInteraction::FinishZoomOut() {
    // Runs only after the area is back at its small size, so the controls do not appear over a
    // picture that is still shrinking.
    for (const auto& control : hidden_by_zoom_)
        SetShown(control.Get(), true);
    hidden_by_zoom_.clear();
    if (engine::LayoutElement* layout = layout_element_.Get())
        layout->ignoreLayout = false;
}

void PopupQuizInteraction::RescaleOnQuizBegin() {
    GetTransform().SetLocalScale({1, 1, 1});
}

void PopupQuizInteraction::RescaleOnQuizEnd() {
    // Relies on Awake having recorded the scale.
    GetTransform().SetLocalScale(original_scale_);
}

// --- facade

void PopupFacade::OnRegister() {
    // Cleared first so that registering again does not list a popup twice.
    interactions_.clear();
    for (PopupInfoInteraction* popup : GetWorld().FindObjectsOfType<PopupInfoInteraction>(true))
        AddPopupToFacade(popup);
}

void PopupFacade::AddPopupToFacade(PopupInfoInteraction* popup) {
    // Null is ignored. Duplicates are not filtered: a popup added twice is visited twice by
    // ForEach.
    if (popup)
        interactions_.emplace_back(popup);
}

template <typename Action>
void PopupFacade::ForEach(Action action) {
    // Destroyed popups are skipped but stay in the list as empty handles. An action must not add
    // popups, since that would change the list being walked.
    for (const auto& popup : interactions_) {
        if (PopupInfoInteraction* live = popup.Get())
            action(*live);
    }
}

namespace {

void SetColliderEnabled(engine::GameObject& object, bool enabled) {
    if (auto* collider = object.GetComponent<engine::Collider>())
        collider->SetEnabled(enabled);
}

}  // namespace

void PopupFacade::Activate() {
    // Only the objects come back; canvases closed by Deactivate stay closed until the popup is
    // opened again.
    ForEach([](PopupInfoInteraction& popup) { popup.GetGameObject().SetActive(true); });
}

void PopupFacade::Deactivate() {
    ForEach([](PopupInfoInteraction& popup) {
        // The canvas is closed before the object goes inactive, so the popup is not already open
        // when Activate brings it back. Music still turned down is restored by the popup's
        // OnDisable.
        popup.DeactivatePopupInfo();
        popup.GetGameObject().SetActive(false);
    });
}

void PopupFacade::StopAudio() {
    ForEach([](PopupInfoInteraction& popup) { popup.StopAudio(); });
}

void PopupFacade::NotifyOnQuiz() {
    ForEach([](PopupInfoInteraction& popup) {
        popup.NotifyOnQuiz();
        SetColliderEnabled(popup.GetGameObject(), false);
    });
}

void PopupFacade::NotifyOnQuizStopped() {
    ForEach([](PopupInfoInteraction& popup) {
        popup.NotifyQuizHasStopped();
        // The collider is switched on whatever its state was before the quiz.
        SetColliderEnabled(popup.GetGameObject(), true);
    });
}

void PopupFacade::RescaleOnQuizBegin() {
    ForEach([](PopupInfoInteraction& popup) {
        // Reaches only quiz popups that sit on the same object as a listed info popup; the others
        // are passed over.
        if (auto* quiz = popup.GetComponent<PopupQuizInteraction>())
            quiz->RescaleOnQuizBegin();
    });
}

void PopupFacade::RescaleOnQuizEnd() {
    ForEach([](PopupInfoInteraction& popup) {
        if (auto* quiz = popup.GetComponent<PopupQuizInteraction>())
            quiz->RescaleOnQuizEnd();
    });
}

void PopupInfoInteractionState::SetCurrentPopupInfo(PopupInfoInteraction* popup) {
    // The current popup is hidden even when the same one is passed again; null hides it and leaves
    // none current.
    if (PopupInfoInteraction* current = currentPopupInfo.Get())
        current->HidePopupInfo();
    currentPopupInfo = popup;
}

}  // namespace orvana

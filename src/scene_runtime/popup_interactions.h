// Popups: an anchor in the scene that carries an information popup (the teacher's text with its
// recorded narration, which ducks the music while it plays) and a quiz popup, where the scene's
// quiz shows the questions of this anchor. PopupFacade switches all of them between exploration
// and quiz.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "src/app_shell/singleton_pattern.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/playable_interaction_state_manager.h"
#include "src/scene_runtime/quiz_collaborators.h"
#include "src/scene_runtime/scene_instance.h"
#include "src/scene_runtime/state_collaborators.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace orvana {

class PopupInfoInteraction : public InteractionObject, public PlayableInteraction {
public:
    static constexpr std::string_view kSfx = "SFX";
    static constexpr std::string_view kAudioIndicator = "Audio Indicator";
    static constexpr std::string_view kInfoIcon = "Info Icon";
    static constexpr float kFadeSeconds = 1;

    // A quiz is running: gaze does nothing.
    bool isOnQuiz = false;

    // Finds the info canvas, the narration, the opening sound and the (hidden) indicator.
    void Awake() override;
    void OnDisable() override;

    void OnGazed(Player* gazedBy) override;
    void ChangePopupInfoState();
    void ShowPopupInfo();
    void HidePopupInfo();
    void StopInteraction() override { HidePopupInfo(); }
    void StopAudio();
    void DeactivatePopupInfo();
    void NotifyOnQuiz();
    void NotifyQuizHasStopped();

    bool IsShown() const;
    engine::Canvas* InfoCanvas() const { return info_canvas_.Get(); }
    engine::AudioSource* Narration() const { return narration_.Get(); }
    engine::GameObject* AudioIndicator() const { return audio_indicator_.Get(); }

private:
    bool HasNarration() const;
    void FadeMusic(float volume);
    engine::Task TrackNarration();
    engine::Task RestoreMusicAfterNarration(float seconds);

    engine::Handle<engine::GameObject> audio_indicator_;
    engine::Handle<engine::Canvas> info_canvas_;
    engine::Handle<engine::AudioSource> narration_;
    engine::Handle<engine::AudioSource> sfx_source_;
    engine::TaskId tracker_ = 0;
    engine::TaskId restore_ = 0;
    bool restore_pending_ = false;
};

class PopupQuizInteraction : public InteractionObject {
public:
    static constexpr std::string_view kQuizCanvas = "Popup Quiz Canvas";
    static constexpr std::string_view kMaskArea = "Question Panel/Layout/Mask Area";
    static constexpr std::string_view kQuestionText = "Question Panel/Layout/Text";
    static constexpr std::string_view kMultipleChoice = "Quiz UI - Multiple Choice";
    static constexpr std::string_view kMultipleAnswer = "Quiz UI - Multiple Answer";
    static constexpr float kZoomSeconds = 1;

    int currentQuizType = 0;

    void setAnchorId(int id) { anchor_id_ = id; }
    int GetAnchorId() const { return anchor_id_; }
    int AnchorId() const { return anchor_id_; }

    // Finds the quiz canvas and its parts, wires its buttons and hides it.
    void Awake() override;

    // Shows `question` on this popup and brings the student here.
    void DisplayConfig(const QuestionModel& question);
    void Hide();
    void PullPlayer();
    void ZoomIn();
    void ZoomOut();
    void RescaleOnQuizBegin();
    void RescaleOnQuizEnd();
    // Gaze has no effect on a quiz popup.
    void OnGazed(Player* gazedBy) override { (void)gazedBy; }

    engine::Canvas* QuizCanvas() const { return quiz_canvas_.Get(); }
    engine::RectTransform* MaskArea() const { return mask_area_.Get(); }
    engine::RectTransform* MaskedImage() const { return masked_image_rect_.Get(); }
    engine::GameObject* CloseButton() const;
    bool IsZooming() const { return IsTaskRunning(zoom_); }
    // The current quiz view's object (multiple choice or multiple answer).
    engine::GameObject* CurrentQuizView() const;

private:
    void FindParts();
    engine::Task AnimateMaskArea(engine::Vector2 to, bool zoomingIn);
    void FinishZoomOut();

    int anchor_id_ = 0;
    int current_question_index_ = -1;
    bool parts_found_ = false;
    engine::Handle<engine::GameObject> quiz_types_[2];
    engine::Handle<engine::Canvas> quiz_canvas_;
    engine::Handle<engine::RectTransform> mask_area_;
    engine::Handle<engine::RectTransform> masked_image_rect_;
    engine::Handle<engine::RawImage> masked_image_;
    engine::Handle<engine::Button> zoom_button_;
    engine::Handle<engine::Button> close_button_;
    engine::Handle<engine::LayoutElement> layout_element_;
    engine::Handle<engine::Text> question_text_;
    engine::Handle<engine::Button> next_button_;
    engine::Handle<engine::Button> prev_button_;
    engine::Handle<engine::Button> finish_quiz_button_;
    engine::Vector2 full_image_size_{0, 0};
    engine::Vector2 mask_area_size_{0, 0};
    engine::Vector3 original_scale_{1, 1, 1};
    // The controls ZoomIn hid, shown again by ZoomOut.
    std::vector<engine::Handle<engine::GameObject>> hidden_by_zoom_;
    engine::TaskId zoom_ = 0;
};

class PopupFacade : public SceneInstance<PopupFacade>, public IPopupGroup {
public:
    // Takes every info popup of the scene (after placement has made them).
    void OnRegister();
    void AddPopupToFacade(PopupInfoInteraction* popup);
    void Activate();
    void Deactivate();
    void StopAudio() override;
    void NotifyOnQuiz() override;
    void NotifyOnQuizStopped() override;
    void RescaleOnQuizBegin() override;
    void RescaleOnQuizEnd() override;

    const std::vector<engine::Handle<PopupInfoInteraction>>& Interactions() const {
        return interactions_;
    }

private:
    template <typename Action>
    void ForEach(Action action);

    std::vector<engine::Handle<PopupInfoInteraction>> interactions_;
};

// The info popup open now; opening another one closes it.
class PopupInfoInteractionState : public SingletonPattern<PopupInfoInteractionState> {
public:
    engine::Handle<PopupInfoInteraction> currentPopupInfo;
    void SetCurrentPopupInfo(PopupInfoInteraction* popup);
};

}  // namespace orvana

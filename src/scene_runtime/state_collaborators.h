// What the scene states switch on entry and exit, each implemented by the subsystem that owns it:
// the interaction families, the flat videos, the info popups, the quiz timer and score, the shared
// 360 player. The states find implementations among the screen's components by interface and
// skip what the screen does not hold.
#pragma once

#include <string>

namespace engine {
class GameObject;
}

namespace orvana {

// A family of interactions the quiz and video states switch on and off as a whole.
enum class InteractionGroupKind { StandPoints, Portals, Videos360, CustomImages };

class IInteractionGroup {
public:
    virtual ~IInteractionGroup() = default;
    virtual InteractionGroupKind GroupKind() const = 0;
    // Sets the scene objects of the family's interactions active or inactive.
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
};

// The scene's flat videos (the component on "Video Facade").
class IFlatVideoGroup {
public:
    virtual ~IFlatVideoGroup() = default;
    virtual void StopAllVideos() = 0;
    virtual void DeactivateInteraction() = 0;
    virtual void ActivateInteraction() = 0;
};

// The scene's info popups and the quiz popups beside them.
class IPopupGroup {
public:
    virtual ~IPopupGroup() = default;
    virtual void StopAudio() = 0;
    virtual void NotifyOnQuiz() = 0;
    virtual void NotifyOnQuizStopped() = 0;
    virtual void RescaleOnQuizBegin() = 0;
    virtual void RescaleOnQuizEnd() = 0;
};

// The quiz's count-down (the component on "Timer Controller").
class IQuizTimer {
public:
    virtual ~IQuizTimer() = default;
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
    virtual void Pause() = 0;
    virtual void Unpause() = 0;
};

// Submits the answers and shows the result when the quiz state ends.
class IQuizScore {
public:
    virtual ~IQuizScore() = default;
    virtual void RetrieveScore(engine::GameObject* quizFinished, IQuizTimer* quizTimer) = 0;
};

// The one 360 video player of the screen.
class IVideo360Player {
public:
    virtual ~IVideo360Player() = default;
    virtual void Play(const std::string& url) = 0;
    virtual void PlayLocal(const std::string& path) = 0;
};

}  // namespace orvana

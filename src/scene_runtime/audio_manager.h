// The background music's ducking: whoever speaks (narration, a video) asks for silence and for
// the music back when done; the music returns only when the last of them has finished. Fades are
// serialised: one steps at a time, 2 % of the distance per second of fade every 0.016 seconds.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace orvana {

class AudioManager : public engine::Component {
public:
    static constexpr double kFadeStepSeconds = 0.016;
    static constexpr float kFadeStepFraction = 0.02f;

    // The screen's one manager; a second one destroys itself when it wakes.
    static AudioManager* instance() { return instance_.Get(); }

    engine::Handle<engine::AudioSource> bgmSource;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Ducks (target below the volume) on behalf of `audioUser`, or restores (target above it, or
    // 1) once no other user still needs silence.
    void FadeToBGM(float targetVolume, engine::GameObject* audioUser, float timeToFade);

    bool IsAdjusting() const { return isAdjusting; }
    // The users that asked for silence and have not asked back (one entry per request).
    std::size_t AudioUserCount() const { return audioUsers.size(); }

    // Raised for every manager when a fade sets the music to its target.
    static engine::Event<engine::AudioSource&>& AnyFadeEnded();

private:
    engine::Task FadeProcess(float targetVolume, engine::Handle<engine::GameObject> audioUser,
                             float timeToFade);
    void EndFade(float targetVolume);

    static inline engine::Handle<AudioManager> instance_;
    bool isAdjusting = false;
    std::vector<engine::Handle<engine::GameObject>> audioUsers;
};

}  // namespace orvana

// A fade waits for the one under way, counts its steps up front (so rounding never adds one), and
// a restore leaves the music silent while any other user still speaks.
#include "src/scene_runtime/audio_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/run_event.h"
#include "engine/core/world.h"

namespace orvana {

engine::Event<engine::AudioSource&>& AudioManager::AnyFadeEnded() {
    return engine::RunEvent<&AudioManager::AnyFadeEnded>();
}

void AudioManager::Awake() {
    if (instance_ && instance_.Get() != this) {
        GetWorld().Destroy(&GetGameObject());
        return;
    }
    instance_ = this;
}

void AudioManager::OnDestroy() {
    if (instance_.Get() == this)
        instance_ = nullptr;
}

void AudioManager::OnDisable() {
    // Its fades end with it.
    isAdjusting = false;
}

void AudioManager::FadeToBGM(float targetVolume, engine::GameObject* audioUser, float timeToFade) {
    StartTask(FadeProcess(targetVolume, audioUser, timeToFade));
}

void AudioManager::EndFade(float targetVolume) {
    isAdjusting = false;
    if (engine::AudioSource* music = bgmSource.Get()) {
        music->volume = targetVolume;
        AnyFadeEnded().Invoke(*music);
    }
}

engine::Task AudioManager::FadeProcess(float targetVolume,
                                       engine::Handle<engine::GameObject> audioUser,
                                       float timeToFade) {
    while (isAdjusting)
        co_await engine::NextFrame{};
    engine::AudioSource* music = bgmSource.Get();
    const float start = music ? music->volume : 1.0f;
    // A fade of no duration (or a broken one) jumps in a single step.
    const float step = timeToFade > 0 && std::isfinite(timeToFade)
                           ? std::fabs(start - targetVolume) / timeToFade
                           : std::fabs(start - targetVolume) / kFadeStepFraction;
    const float increment = step * kFadeStepFraction;
    // The steps the volume needs to pass the target, counted up front so that rounding in the
    // running sum never adds one.
    const bool restore = start < targetVolume || targetVolume >= 0.999f;
    // A restore only ever raises the volume, a duck only lowers it.
    const bool moves = restore ? start < targetVolume : start > targetVolume;
    const int steps =
        increment > 0 && moves
            ? static_cast<int>(std::ceil(std::fabs(start - targetVolume) / increment - 1e-3f))
            : 0;
    if (restore) {
        auto user = std::find(audioUsers.begin(), audioUsers.end(), audioUser);
        if (user != audioUsers.end())
            audioUsers.erase(user);
        if (!audioUsers.empty())
            co_return;
    } else {
        audioUsers.push_back(audioUser);
    }
    const float direction = restore ? 1.0f : -1.0f;
    for (int i = 0; i < steps && (music = bgmSource.Get()); ++i) {
        isAdjusting = true;
        music->volume += direction * increment;
        co_await engine::WaitSeconds{kFadeStepSeconds};
    }
    EndFade(targetVolume);
}

}  // namespace orvana

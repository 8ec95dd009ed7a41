#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

void AudioSource::Play() {
    if (!clip)
        return;
    if (!paused_)
        time_ = 0;
    paused_ = false;
    playing_ = true;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

void AudioSource::Pause() {
    if (!playing_)
        return;
    playing_ = false;
    paused_ = true;
}

void AudioSource::UnPause() {
    if (paused_)
        Play();
}

void AudioSource::SetTime(float seconds) {
    float length = clip ? clip->Length() : 0.0f;
    time_ = std::clamp(seconds, 0.0f, length);
}

void AudioSource::OnEnable() {
    if (playOnAwake)
        Play();
}

// A disabled source goes silent; it does not resume by itself.
void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Update() {
    if (!playing_)
        return;
    float length = clip ? clip->Length() : 0.0f;
    if (length <= 0) {
        Stop();
        return;
    }
    time_ += static_cast<float>(GetWorld().GetClock().DeltaTime());
    if (time_ >= length) {
        if (loop)
            time_ = std::fmod(time_, length);
        else
            Stop();
    }
}

}  // namespace engine

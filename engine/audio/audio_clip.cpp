// The audio source's playback state; every change is announced through AnyPlaybackChanged, so
// the driver and tests see what plays without a mixer.
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"

namespace engine {

namespace {
struct AnyAudioPlaybackChanged {
    Event<const AudioSource&> event;
};
}  // namespace

Event<const AudioSource&>& AudioSource::AnyPlaybackChanged(World& world) {
    return world.RunState<AnyAudioPlaybackChanged>().event;
}

AudioSource::AudioSource() {
    SetNeedsUpdate(false);
}

void AudioSource::SetPlaying(bool playing) {
    const bool changed = playing != playing_;
    playing_ = playing;
    // Only a playing source advances its position.
    SetNeedsUpdate(playing);
    if (changed)
        AnyPlaybackChanged(GetWorld()).Invoke(*this);
}

void AudioSource::Play() {
    if (!clip)
        return;
    // Calling this while already playing restarts the clip without raising the event; only a
    // position held by a pause survives.
    if (!paused_)
        time_ = 0;
    paused_ = false;
    SetPlaying(true);
}

void AudioSource::Stop() {
    paused_ = false;
    time_ = 0;
    SetPlaying(false);
}

void AudioSource::Pause() {
    if (!playing_)
        return;
    paused_ = true;
    SetPlaying(false);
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
        // With a 2 s clip, a step from 1.9 s to 2.2 s goes on at 0.2 s.
        if (loop)
            time_ = std::fmod(time_, length);
        else
            Stop();
    }
}

}  // namespace engine

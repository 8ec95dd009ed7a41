// Sound in the engine: decoded clips and the audio source component that plays one. A front end
// mixes the playing sources; headless runs advance their time with the world's clock, so what
// plays and for how long is observable in tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

// Decoded sound: interleaved float samples in [-1, 1].
struct AudioClip {
    std::string name;
    int channels = 0;
    int frequency = 0;
    std::vector<float> samples;  // samplesPerChannel * channels values

    long SamplesPerChannel() const {
        return channels > 0 ? static_cast<long>(samples.size()) / channels : 0;
    }
    // Length in seconds.
    float Length() const {
        return frequency > 0 ? static_cast<float>(SamplesPerChannel()) / frequency : 0.0f;
    }
};

// Plays one clip; volume in [0, 1]. The play position advances with the world's scaled clock
// while playing; at the end of the clip it wraps when looping, else playback stops.
class AudioSource : public Component {
public:
    AudioSource();

    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    // From the start (or from the paused position after Pause); nothing without a clip.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    // Play position in seconds within the clip.
    float Time() const { return time_; }
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Raised for every source of the world's run whose playing state changes (starts, stops,
    // pauses, resumes).
    static Event<const AudioSource&>& AnyPlaybackChanged(World& world);

private:
    void SetPlaying(bool playing);

    float time_ = 0;
    bool playing_ = false;
    bool paused_ = false;
};

}  // namespace engine

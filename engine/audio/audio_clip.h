// Sound in the engine: decoded clips and the audio source component that plays one. A front end
// mixes the playing sources; headless runs advance their time with the world's clock, so what
// plays and for how long is observable in tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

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

// Plays one clip; volume in [0, 1].
class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
};

}  // namespace engine

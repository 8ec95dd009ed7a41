// Sound made while something plays (a video's track) rather than held as a clip: an output pulls
// its interleaved float samples on the main thread as it needs them.
#pragma once

#include <cstddef>
#include <span>

namespace engine {

class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual int AudioChannels() const = 0;
    virtual int AudioSampleRate() const = 0;
    // Moves up to out.size() samples out; returns how many.
    virtual std::size_t ReadAudio(std::span<float> out) = 0;
};

}  // namespace engine

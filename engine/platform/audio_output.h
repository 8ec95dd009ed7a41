// Sound through SDL audio. Once per frame the main thread hands the mixer what plays (each playing
// audio source's clip, position and volume); SDL's audio thread mixes from its own cursors,
// following the engine's position when the two drift apart. The engine stays the one owner of
// play state: volumes and ducking are what its sources hold.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class World;

class AudioMixer {
public:
    // Cursors further than this from the engine's position jump to it.
    static constexpr double kResyncSeconds = 0.15;

    struct Voice {
        const void* source = nullptr;  // identifies the playing source between frames
        std::shared_ptr<const AudioClip> clip;
        double time = 0;  // the engine's play position, seconds
        float volume = 1;
        bool loop = false;
    };

    explicit AudioMixer(int output_rate = 48000) : rate_(output_rate) {}

    // The playing, unmuted sources of the world (main thread, once per frame).
    void Collect(const World& world);
    void SetVoices(std::vector<Voice> voices);
    // Mixes `frames` stereo frames into `out` (interleaved, overwritten; audio thread).
    void Mix(float* out, int frames);

private:
    struct Cursor {
        Voice voice;
        double position = 0;  // seconds into the clip, advanced by the mixer
    };
    int rate_;
    std::mutex mutex_;
    std::vector<Cursor> cursors_;
};

// The SDL output device that pulls from a mixer; silent (and logged) when none can be opened.
class AudioOutput {
public:
    explicit AudioOutput(AudioMixer& mixer) : mixer_(mixer) {}
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool Open();

private:
    static void Callback(void* self, std::uint8_t* stream, int length);
    AudioMixer& mixer_;
    std::uint32_t device_ = 0;
};

}  // namespace engine

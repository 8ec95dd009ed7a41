// Sound through SDL audio. Once per frame the main thread hands the mixer what plays (each playing
// audio source's clip, position and volume); SDL's audio thread mixes from its own cursors,
// following the engine's position when the two drift apart. The engine stays the one owner of
// play state: volumes and ducking are what its sources hold. A playing video's sound is pulled
// from its player on the main thread into a short queue the audio thread drains.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_stream.h"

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

    // The most sound queued from a stream ahead of the output (the delay it adds at worst).
    static constexpr double kStreamSeconds = 0.2;

    // A sound stream and the volume of the source it plays through.
    struct StreamVoice {
        const void* source = nullptr;  // identifies the stream between frames
        AudioStream* stream = nullptr;
        float volume = 1;
    };

    explicit AudioMixer(int output_rate = 48000) : rate_(output_rate) {}

    // The playing, unmuted sources of the world (main thread, once per frame).
    void Collect(const World& world);
    void SetVoices(std::vector<Voice> voices);
    // Tops up each stream's queue from its stream; streams not listed stop (main thread).
    void PullStreams(const std::vector<StreamVoice>& voices);
    // Mixes `frames` stereo frames into `out` (interleaved, overwritten; audio thread).
    void Mix(float* out, int frames);

private:
    struct Cursor {
        Voice voice;
        double position = 0;  // seconds into the clip, advanced by the mixer
    };
    struct StreamQueue {
        const void* source = nullptr;
        int channels = 0;
        int rate = 0;
        float volume = 1;
        std::deque<float> samples;
        double position = 0;  // frames into `samples`, below one after each mix
    };
    void MixStreams(float* out, int frames);

    int rate_;
    std::mutex mutex_;
    std::vector<Cursor> cursors_;
    std::vector<StreamQueue> streams_;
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

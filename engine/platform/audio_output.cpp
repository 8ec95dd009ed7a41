// The mixer's two sides: Collect and PullStreams on the main thread, Mix on SDL's audio thread,
// which sums every voice at its volume and clamps the result, so loud overlaps clip, not wrap.
#include "engine/platform/audio_output.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/video/video_player.h"

namespace engine {

// Turns playing sources and videos into one stereo float signal for SDL. Once per frame the main
// thread lists what is audible here; SetVoices carries the clips' cursors over into a new list,
// and PullStreams tops up a sample queue per video. SDL's thread enters through Callback into Mix,
// which advances the cursors and drains the queues. Both threads touch cursors and queues only
// under mutex_. Clips without channels or a frequency are dropped here because Mix divides by the
// frequency without a check.
void AudioMixer::Collect(const World& world) {
    std::vector<Voice> voices;
    for (const AudioSource* source : world.FindObjectsOfType<AudioSource>()) {
        if (!source->IsPlaying() || source->IsPaused() || source->mute || !source->clip ||
            source->clip->channels <= 0 || source->clip->frequency <= 0)
            continue;
        voices.push_back({source, source->clip, source->Time(), source->volume, source->loop});
    }
    SetVoices(std::move(voices));

    // A video plays through the audio source on its object or above it (an audio track's
    // player sits under its video), at that source's volume.
    std::vector<StreamVoice> streams;
    for (VideoPlayer* player : world.FindObjectsOfType<VideoPlayer>()) {
        if (!player->IsPlaying() || player->AudioChannels() <= 0 || player->AudioSampleRate() <= 0)
            continue;
        const AudioSource* source = player->GetGameObject().GetComponentInParent<AudioSource>();
        if (source && source->mute)
            continue;
        streams.push_back({player, player, source ? source->volume : 1.0f});
    }
    PullStreams(streams);
}

// Measures each queue's room under the lock, reads the streams without it, then locks again to
// build the new list. In between the audio thread can only drain queues, so the measured room
// still fits. A voice no longer listed loses its queue with whatever was left in it.
void AudioMixer::PullStreams(const std::vector<StreamVoice>& voices) {
    // Counted in floats but always whole frames: 48000 Hz stereo gives 0.2 * 48000 = 9600 frames,
    // so 19200 floats.
    auto capacity = [](const AudioStream& stream) {
        const auto channels = static_cast<std::size_t>(std::clamp(stream.AudioChannels(), 0, 8));
        return static_cast<std::size_t>(kStreamSeconds *
                                        std::clamp(stream.AudioSampleRate(), 0, 384000)) *
               channels;
    };
    // A stream that changes its channel count or rate starts an empty queue, as its old samples
    // would be read with the wrong spacing or speed.
    auto same = [](const StreamQueue& queue, const StreamVoice& voice) {
        return queue.source == voice.source && queue.channels == voice.stream->AudioChannels() &&
               queue.rate == voice.stream->AudioSampleRate();
    };
    // How much each queue can take, then the reading without the lock the audio thread needs.
    std::vector<std::vector<float>> fresh(voices.size());
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < voices.size(); ++i) {
            std::size_t queued = 0;
            for (const StreamQueue& queue : streams_)
                if (same(queue, voices[i]))
                    queued = queue.samples.size();
            const std::size_t room = capacity(*voices[i].stream);
            fresh[i].resize(room > queued ? room - queued : 0);
        }
    }
    for (std::size_t i = 0; i < voices.size(); ++i) {
        const std::size_t channels = std::clamp(voices[i].stream->AudioChannels(), 1, 8);
        std::size_t count = voices[i].stream->ReadAudio(fresh[i]);
        // A trailing part of a frame is cut (7 stereo floats become 6), or all later samples in
        // the queue would swap channels.
        fresh[i].resize(std::min(count, fresh[i].size()) / channels * channels);
    }
    std::lock_guard lock(mutex_);
    std::vector<StreamQueue> next;
    next.reserve(voices.size());
    for (std::size_t i = 0; i < voices.size(); ++i) {
        const StreamVoice& voice = voices[i];
        StreamQueue queue;
        queue.source = voice.source;
        queue.channels = voice.stream->AudioChannels();
        queue.rate = voice.stream->AudioSampleRate();
        // Moving the old queue over keeps its unread samples and fractional position, so the sound
        // runs on across the update.
        for (StreamQueue& old : streams_)
            if (same(old, voice))
                queue = std::move(old);
        queue.volume = voice.volume;
        queue.samples.insert(queue.samples.end(), fresh[i].begin(), fresh[i].end());
        const std::size_t room = capacity(*voice.stream);
        if (queue.samples.size() > room)
            queue.samples.erase(
                queue.samples.begin(),
                queue.samples.begin() + static_cast<std::ptrdiff_t>(queue.samples.size() - room));
        if (queue.channels > 0 && queue.channels <= 8 && queue.rate > 0)
            next.push_back(std::move(queue));
    }
    streams_ = std::move(next);
}

// The caller must hold mutex_, as Mix does. Each output frame takes the input frame at or before
// the position, without blending: a 24000 Hz stream at 48000 output steps by 0.5, so its frames
// are used twice.
void AudioMixer::MixStreams(float* out, int frames) {
    for (StreamQueue& queue : streams_) {
        const auto channels = static_cast<std::size_t>(queue.channels);
        const std::size_t available = queue.samples.size() / channels;
        const double step = static_cast<double>(queue.rate) / rate_;
        const float volume = std::clamp(queue.volume, 0.0f, 1.0f);
        double at = queue.position;
        for (int i = 0; i < frames; ++i) {
            const auto index = static_cast<std::size_t>(at);
            if (index >= available)
                break;  // the stream is behind: silence until it catches up
            const float left = queue.samples[index * channels];
            const float right = channels > 1 ? queue.samples[index * channels + 1] : left;
            out[2 * i] += left * volume;
            out[2 * i + 1] += right * volume;
            at += step;
        }
        // A step above one can pass the end: 5 frames at step 2 leave at = 6, used = 5 and a
        // position of 1, which is reset so the next batch starts at its first frame.
        const auto used = std::min(static_cast<std::size_t>(at), available);
        queue.samples.erase(queue.samples.begin(),
                            queue.samples.begin() + static_cast<std::ptrdiff_t>(used * channels));
        queue.position = at - static_cast<double>(used);
        if (queue.position >= 1)
            queue.position = 0;
    }
}

// A source still on the same clip keeps its cursor while that is within 0.15 s of the engine's
// time: 2.00 against 2.10 stays at 2.00, but a seek to 5.00 jumps there.
void AudioMixer::SetVoices(std::vector<Voice> voices) {
    std::lock_guard lock(mutex_);
    std::vector<Cursor> next;
    next.reserve(voices.size());
    for (Voice& voice : voices) {
        double position = voice.time;
        for (const Cursor& old : cursors_) {
            if (old.voice.source == voice.source && old.voice.clip == voice.clip &&
                std::abs(old.position - voice.time) < kResyncSeconds)
                position = old.position;  // keep the mixer's smoother cursor
        }
        next.push_back({std::move(voice), position});
    }
    cursors_ = std::move(next);
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    for (Cursor& cursor : cursors_) {
        const AudioClip& clip = *cursor.voice.clip;
        const long length = clip.SamplesPerChannel();
        if (length <= 0)
            continue;
        const double step = static_cast<double>(clip.frequency) / rate_;
        double at = cursor.position * clip.frequency;
        const float volume = std::clamp(cursor.voice.volume, 0.0f, 1.0f);
        for (int i = 0; i < frames; ++i) {
            auto index = static_cast<long>(at);
            if (index >= length) {
                if (!cursor.voice.loop)
                    break;
                // The remainder keeps the fraction across the seam: in a clip of 1000 frames,
                // 1000.4 goes on at 0.4.
                at = std::fmod(at, static_cast<double>(length));
                index = static_cast<long>(at);
            }
            const float* frame = clip.samples.data() + index * clip.channels;
            const float left = frame[0];
            const float right = clip.channels > 1 ? frame[1] : left;
            out[2 * i] += left * volume;
            out[2 * i + 1] += right * volume;
            at += step;
        }
        // Kept in seconds so SetVoices can compare it with the engine's time.
        cursor.position = at / clip.frequency;
    }
    MixStreams(out, frames);
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Closing the device ends the callbacks, which use this object and the mixer, so the mixer must
// outlive the output.
AudioOutput::~AudioOutput() {
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
}

bool AudioOutput::Open() {
    SDL_AudioSpec want{};
    // Has to equal the mixer's output rate (48000 by default), or everything plays at the wrong
    // pitch.
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The last 0 allows no format changes: SDL converts for the hardware, and the callback can
    // count on stereo floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::Warning(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    // SDL opens a device paused; the callbacks begin after this call.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// The length is in bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
void AudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
    auto* output = static_cast<AudioOutput*>(self);
    output->mixer_.Mix(reinterpret_cast<float*>(stream),
                       length / static_cast<int>(2 * sizeof(float)));
}

}  // namespace engine

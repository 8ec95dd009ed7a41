#include "engine/platform/audio_output.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void AudioMixer::Collect(const World& world) {
    std::vector<Voice> voices;
    for (const AudioSource* source : world.FindObjectsOfType<AudioSource>()) {
        if (!source->IsPlaying() || source->IsPaused() || source->mute || !source->clip ||
            source->clip->channels <= 0 || source->clip->frequency <= 0)
            continue;
        voices.push_back({source, source->clip, source->Time(), source->volume, source->loop});
    }
    SetVoices(std::move(voices));
}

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
        cursor.position = at / clip.frequency;
    }
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

AudioOutput::~AudioOutput() {
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
}

bool AudioOutput::Open() {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::Warning(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
    auto* output = static_cast<AudioOutput*>(self);
    output->mixer_.Mix(reinterpret_cast<float*>(stream),
                       length / static_cast<int>(2 * sizeof(float)));
}

}  // namespace engine

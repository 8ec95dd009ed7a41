// Advancing takes decoded frames up to the clock's position; on the fixed clock it waits for the
// decoder, and a stalled source also waits a little real time, as it would on the server.
#include "engine/video/video_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/data_directory.h"

namespace engine {

// Replaces any earlier decoder and starts from zero. Opening goes on in the worker, but a refused
// address has failed already, so CheckPrepared can report it here and leave `decoder_` null again.
void VideoPlayer::Prepare() {
    decoder_ = std::make_unique<VideoDecoder>(url, DataDirectory::Root());
    info_ = {};
    current_.reset();
    prepared_ = false;
    ended_ = false;
    position_ = 0;
    frames_shown_ = 0;
    CheckPrepared();
}

void VideoPlayer::Play() {
    if (!decoder_)
        Prepare();
    // Prepare may have failed and, through Fail and Stop, dropped the decoder.
    if (!decoder_)
        return;
    if (!prepared_) {
        // Remembered until CheckPrepared sees the decoder Ready, which then starts playback and
        // fires `started`.
        play_when_prepared_ = true;
        return;
    }
    if (ended_)
        SetTime(0);
    if (!playing_) {
        playing_ = true;
        started.Invoke();
    }
}

void VideoPlayer::Pause() {
    play_when_prepared_ = false;
    playing_ = false;
}

// Destroying the decoder interrupts its read and joins the worker, so this can wait briefly for
// that thread.
void VideoPlayer::Stop() {
    decoder_.reset();
    info_ = {};
    current_.reset();
    prepared_ = false;
    playing_ = false;
    play_when_prepared_ = false;
    ended_ = false;
    position_ = 0;
    frames_shown_ = 0;
}

void VideoPlayer::SetTime(double seconds) {
    if (!decoder_)
        return;
    if (info_.length > 0)
        seconds = std::min(seconds, info_.length);
    position_ = std::max(0.0, seconds);
    ended_ = false;
    // Lets Advance show the first frame after the seek even if its time is past the new position.
    show_next_ = true;
    decoder_->Seek(position_);
}

// At 30 frames a second, position 2.5 gives frame 75. The result is held between 0 and the frame
// count, so an unknown count of 0 gives 0.
std::int64_t VideoPlayer::Frame() const {
    if (!prepared_)
        return 0;
    auto frame = static_cast<std::int64_t>(std::llround(position_ * info_.frame_rate));
    return std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(0, info_.frame_count));
}

void VideoPlayer::SetFrame(std::int64_t frame) {
    if (prepared_ && info_.frame_rate > 0)
        SetTime(static_cast<double>(std::max<std::int64_t>(0, frame)) / info_.frame_rate);
}

// With 300 frames, 0.5 becomes frame 150, which SetFrame turns into 5 s at 30 frames a second.
// Values outside 0 to 1 are clamped.
void VideoPlayer::SeekFraction(double fraction) {
    SetFrame(static_cast<std::int64_t>(std::clamp(fraction, 0.0, 1.0) *
                                       static_cast<double>(info_.frame_count)));
}

std::size_t VideoPlayer::ReadAudio(std::span<float> out) {
    return decoder_ ? decoder_->ReadAudio(out) : 0;
}

// Stops before telling listeners, so a handler finds a reset player and may prepare it again.
void VideoPlayer::Fail(const std::string& why) {
    std::string text = why;
    Stop();
    Log::Warning("video: " + text);
    errorReceived.Invoke(text);
}

void VideoPlayer::CheckPrepared() {
    if (!decoder_ || prepared_)
        return;
    auto state = decoder_->GetState();
    if (state == VideoDecoder::State::Failed) {
        Fail(decoder_->Error());
        return;
    }
    if (state != VideoDecoder::State::Ready)
        return;
    info_ = decoder_->Info();
    prepared_ = true;
    prepareCompleted.Invoke();
    // A `prepareCompleted` handler may have called Stop, so the decoder is tested again.
    if (play_when_prepared_ && decoder_) {
        play_when_prepared_ = false;
        playing_ = true;
        started.Invoke();
    }
}

void VideoPlayer::Advance(double seconds, bool wait) {
    if (!decoder_)
        return;
    if (!prepared_ && wait && play_when_prepared_)
        decoder_->WaitForFrame(kStallAfter, std::chrono::seconds(2));
    CheckPrepared();
    if (!decoder_ || !prepared_ || !playing_)
        return;
    // Negative time or speed counts as 0, so playback never runs backwards. From 1.0, a step of
    // 0.02 at speed 1.5 gives 1.03.
    double target = position_ + std::max(0.0, seconds) * std::max(0.0, playbackSpeed);
    for (;;) {
        auto next = decoder_->PeekFrameTime();
        if (!next && wait) {
            decoder_->WaitForFrame(kStallAfter, std::chrono::seconds(2));
            next = decoder_->PeekFrameTime();
            if (!next && decoder_->IsStalled(kStallAfter)) {
                // A stalled source: this frame waits a little real time, so a headless run
                // sees a stall last about as long as it does on the server.
                decoder_->WaitForFrame(std::chrono::hours(1), kStalledFrameWait);
                next = decoder_->PeekFrameTime();
            }
        }
        if (!next) {
            if (decoder_->GetState() == VideoDecoder::State::Failed) {
                Fail(decoder_->Error());
                return;
            }
            if (decoder_->Exhausted()) {
                if (auto broke_off = decoder_->BrokeOff(); !broke_off.empty())
                    Log::Warning("video: " + broke_off);
                position_ = std::max(position_, current_ ? current_->time : 0.0);
                playing_ = false;
                ended_ = true;
                loopPointReached.Invoke();
                return;
            }
            // Nothing decoded yet: playback waits on the source.
            if (current_)
                position_ = std::max(position_, current_->time);
            // Leaves without taking `target`, so the clock doesn't run ahead of a slow source.
            return;
        }
        // After a seek the first frame decoded is shown at once, even a little past the target.
        if (*next > target && !show_next_)
            break;
        show_next_ = false;
        // Several frames may be due in one step; each replaces the last, so the newest one due
        // remains.
        current_ = decoder_->PopFrame();
        ++frames_shown_;
        ++frame_serial_;
    }
    position_ = target;
}

void VideoPlayer::Update() {
    const auto& clock = GetWorld().GetClock();
    // Unscaled time keeps the video independent of the world's time scale. Waiting for the decoder
    // happens on the fixed clock alone, so a live frame loop isn't blocked.
    Advance(clock.UnscaledDeltaTime(), clock.IsFixedStep());
}

void VideoPlayer::OnDestroy() {
    decoder_.reset();
}

}  // namespace engine

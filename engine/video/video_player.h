// The engine's video player component: prepares an address (an http(s) stream or a file in the
// data directory), plays, pauses and seeks, and advances with the world's clock. On the fixed
// clock it waits for the decoder as needed, so only a stalled source stalls the picture.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/audio/audio_stream.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/video/video_decoder.h"

namespace engine {

class VideoPlayer : public Component, public AudioStream {
public:
    // How long, on the fixed clock, a frame waits for a decoder that is reading its source
    // before the frame counts as stalled, and how long a stalled frame waits in all.
    static constexpr std::chrono::milliseconds kStallAfter{100};
    static constexpr std::chrono::milliseconds kStalledFrameWait{16};

    std::string url;
    double playbackSpeed = 1;

    Event<> prepareCompleted;
    Event<> started;
    Event<> loopPointReached;  // the last frame was shown
    Event<const std::string&> errorReceived;

    // Opens `url` in the background; prepareCompleted is raised once it is ready.
    void Prepare();
    // Plays from the current position, preparing first when needed.
    void Play();
    void Pause();
    // Stops, forgets the source and goes back to the start.
    void Stop();

    bool IsPrepared() const { return prepared_; }
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return prepared_ && !playing_; }
    // The last frame was shown and nothing was played since.
    bool HasEnded() const { return ended_; }
    double Time() const { return position_; }
    void SetTime(double seconds);
    double Length() const { return info_.length; }
    double FrameRate() const { return info_.frame_rate; }
    std::int64_t FrameCount() const { return info_.frame_count; }
    // The frame index shown now.
    std::int64_t Frame() const;
    void SetFrame(std::int64_t frame);
    // Skips to that fraction of the frame count.
    void SeekFraction(double fraction);
    const VideoFrame* CurrentFrame() const { return current_ ? &*current_ : nullptr; }
    // Frames that reached the screen since the player was prepared (a freeze keeps it still).
    std::int64_t FramesShown() const { return frames_shown_; }
    // Raised with every frame that reaches the screen and never reset, so a front end holding a
    // copy can tell a new frame from the one it has.
    std::uint64_t FrameSerial() const { return frame_serial_; }
    int AudioChannels() const override { return info_.audio_channels; }
    int AudioSampleRate() const override { return info_.audio_rate; }
    std::size_t ReadAudio(std::span<float> out) override;
    const VideoDecoder* Decoder() const { return decoder_.get(); }

    // Moves playback on by `seconds` of clock time; Update calls it with the frame's delta.
    // `wait` makes it wait for the decoder (the fixed clock); without it, it never blocks.
    void Advance(double seconds, bool wait);

    void Update() override;
    void OnDestroy() override;

private:
    void CheckPrepared();
    void Fail(const std::string& why);

    std::unique_ptr<VideoDecoder> decoder_;
    VideoInfo info_;
    std::optional<VideoFrame> current_;
    bool prepared_ = false;
    bool playing_ = false;
    bool play_when_prepared_ = false;
    bool ended_ = false;
    bool show_next_ = false;  // a seek: show the next frame decoded whatever its time
    double position_ = 0;
    std::int64_t frames_shown_ = 0;
    std::uint64_t frame_serial_ = 0;
};

}  // namespace engine

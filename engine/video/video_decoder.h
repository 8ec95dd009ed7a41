// Decodes one video, a local file or an http(s) stream, on a worker thread with FFmpeg: RGBA
// frames into a small bounded queue and the audio track into float samples. The owner takes
// frames at its own pace; a slow or stalled source simply leaves the queue empty.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

struct VideoFrame {
    int width = 0;
    int height = 0;
    double time = 0;  // presentation time, seconds from the start of the video
    std::vector<std::uint8_t> rgba;
};

struct VideoInfo {
    double length = 0;  // seconds
    double frame_rate = 0;
    std::int64_t frame_count = 0;
    int width = 0;
    int height = 0;
    int audio_channels = 0;  // 0 without an audio track; at most 2 (down-mixed)
    int audio_rate = 0;
};

class VideoDecoder {
public:
    enum class State { Opening, Ready, Failed };

    // Largest picture decoded (width x height); larger videos are refused.
    static constexpr std::int64_t kMaxPixels = 8192LL * 4096LL;
    // Memory the frame queue may hold; at least two frames are always allowed.
    static constexpr std::size_t kQueueBytes = 48u << 20;
    // Seconds of audio kept for an audio output; older samples are dropped.
    static constexpr double kAudioSeconds = 1.0;

    // What FFmpeg may open for `address`: an http(s) address as it is, or a file inside
    // `allowed_root` as a "file:" address. Empty (with the reason) for anything else.
    static std::string SourceFor(std::string_view address,
                                 const std::filesystem::path& allowed_root,
                                 std::string* why = nullptr);

    // Starts the worker, which opens the source; an address SourceFor refuses fails at once.
    VideoDecoder(std::string_view address, const std::filesystem::path& allowed_root);
    // Interrupts any read in progress and joins the worker.
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    State GetState() const;
    std::string Error() const;
    VideoInfo Info() const;  // filled once Ready

    // The time of the oldest queued frame, if any.
    std::optional<double> PeekFrameTime() const;
    std::optional<VideoFrame> PopFrame();
    // The worker has decoded everything (or the source failed mid-way) and the queue is empty.
    bool Exhausted() const;
    // Drops the queued frames and decodes again from `seconds` (earlier frames are skipped).
    void Seek(double seconds);

    // Waits until a frame is queued, the stream is exhausted or failed, or the worker has been
    // waiting on its source for longer than `stall`; at most `limit` in all.
    void WaitForFrame(std::chrono::milliseconds stall, std::chrono::milliseconds limit);
    // The worker has been blocked reading its source for longer than `longer_than`.
    bool IsStalled(std::chrono::milliseconds longer_than) const;

    // Copies out up to out.size() interleaved float samples; returns how many.
    std::size_t ReadAudio(std::span<float> out);
    std::size_t QueuedFrameBytes() const;
    // Why the source ended before its end (a network error mid-way), empty otherwise.
    std::string BrokeOff() const;

private:
    struct Codec;
    void Run();
    bool Open(Codec& codec);
    void Decode(Codec& codec);
    bool PushFrame(VideoFrame frame, std::uint64_t serial);
    void PushAudio(const float* samples, std::size_t count, std::uint64_t serial);
    void Fail(std::string why);
    static int Interrupt(void* self);

    std::string source_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Opening;
    std::string error_;
    std::string broke_off_;
    VideoInfo info_;
    std::deque<VideoFrame> frames_;
    std::size_t frame_bytes_ = 0;
    std::size_t queue_capacity_ = 2;
    std::deque<float> audio_;
    std::size_t audio_capacity_ = 0;
    bool exhausted_ = false;  // the worker reached the end of the source
    bool stop_ = false;
    std::optional<double> seek_to_;
    std::uint64_t serial_ = 0;  // bumped by every seek; frames of an older serial are dropped
    std::optional<std::chrono::steady_clock::time_point> reading_since_;
    std::thread worker_;
};

}  // namespace engine

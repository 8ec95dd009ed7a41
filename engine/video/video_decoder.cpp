// Only http(s) addresses and regular files inside the allowed folder are opened, in a fixed list
// of containers; a read with no byte for 30 s fails the source.
#include "engine/video/video_decoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "engine/video/ffmpeg_library.h"

namespace engine {
namespace {

// Containers a teacher may upload or a stream may use; never playlists, file lists or images.
constexpr const char* kFormats =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,flv,mpegts,ogg,mpeg,asf";
// A read that gets no byte for this long fails the source (a dead server, not a slow one).
constexpr const char* kReadTimeoutMicroseconds = "30000000";

// Turns an FFmpeg error code into readable text; av_strerror still writes a generic message for a
// code it doesn't know, so the result can go straight into an error string.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

}  // namespace

// FFmpeg state owned by the worker alone, as a local of Run, so it needs no lock. Pointers start
// null and stream indexes at -1, which lets Open give up at any step and leave the cleanup to the
// destructor. `start_time` is the video stream's first timestamp in seconds, taken off so that
// frame times begin near zero.
struct VideoDecoder::Codec {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scale = nullptr;
    SwrContext* resample = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int video_stream = -1;
    int audio_stream = -1;
    double start_time = 0;

    // These frees accept null, so a half-opened source is released the same way. Closing the input
    // may still call Interrupt, which works because ~VideoDecoder joins the worker before the
    // decoder's members go away.
    ~Codec() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resample);
        sws_freeContext(scale);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        avformat_close_input(&format);
    }
};

// Decides in a fixed order: empty and NUL checks, then http(s), then other schemes, then the
// folder test. A refusal returns an empty string and fills `why` if given; the constructor treats
// empty as failure.
std::string VideoDecoder::SourceFor(std::string_view address,
                                    const std::filesystem::path& allowed_root, std::string* why) {
    auto refuse = [&](std::string reason) {
        if (why)
            *why = std::move(reason);
        return std::string();
    };
    if (address.empty())
        return refuse("no address");
    // FFmpeg receives the address through c_str(), which ends at the first NUL, so with one
    // inside, the path checked here and the path opened would differ.
    if (address.find('\0') != std::string_view::npos)
        return refuse("address holds a NUL");
    if (StartsWith(address, "http://") || StartsWith(address, "https://"))
        return std::string(address);
    // Anything else with a scheme ("file:", "concat:", "pipe:", "data:" ...) is refused.
    auto colon = address.find(':');
    auto slash = address.find('/');
    // A colon before the first slash marks a scheme: "concat:a" is refused, while "clips/a:b.mp4"
    // goes on to the file checks.
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash))
        return refuse("only http(s) addresses and local files are played");
    if (allowed_root.empty())
        return refuse("no folder for local videos");
    std::error_code error;
    auto root =
        std::filesystem::weakly_canonical(std::filesystem::absolute(allowed_root, error), error);
    // Canonical paths have ".." and symbolic links resolved, so the comparison below sees where
    // the file really lies. A relative address counts from the process's working directory, not
    // from `allowed_root`.
    auto file = std::filesystem::weakly_canonical(
        std::filesystem::absolute(std::string(address), error), error);
    if (error)
        return refuse("unreadable path");
    // Compares whole path components. The root must be used up and the file must have something
    // left: with root /data, /data/a.mp4 passes, while /data2/a.mp4 and /data itself are refused.
    // A plain string prefix test would let /data2 through.
    auto [root_end, file_it] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (root_end != root.end() || file_it == file.end())
        return refuse("file outside the data folder");
    if (!std::filesystem::is_regular_file(file, error))
        return refuse("no such file");
    // Open recognises a local source by this "file:" prefix, and it keeps FFmpeg from reading a
    // protocol out of the file name.
    return "file:" + file.string();
}

// A refused address ends in Failed without a thread, so these writes need no lock. Otherwise the
// thread starts last, once `source_` is set, because Run reads it without locking.
VideoDecoder::VideoDecoder(std::string_view address, const std::filesystem::path& allowed_root) {
    std::string why;
    source_ = SourceFor(address, allowed_root, &why);
    if (source_.empty()) {
        state_ = State::Failed;
        error_ = why;
        return;
    }
    worker_ = std::thread([this] { Run(); });
}

// `stop_` is set under the mutex so that a worker about to wait can't miss it. The join happens
// after the lock is released, since the worker needs the mutex to see the flag.
VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

// FFmpeg calls this on the worker during blocking input, and a non-zero result aborts the
// operation. It locks `mutex_`, which is not recursive, so the worker must not hold that mutex
// while it opens, reads or seeks.
int VideoDecoder::Interrupt(void* self) {
    auto* decoder = static_cast<VideoDecoder*>(self);
    std::lock_guard lock(decoder->mutex_);
    return decoder->stop_ ? 1 : 0;
}

VideoDecoder::State VideoDecoder::GetState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::string VideoDecoder::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

VideoInfo VideoDecoder::Info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

std::optional<double> VideoDecoder::PeekFrameTime() const {
    std::lock_guard lock(mutex_);
    if (frames_.empty())
        return std::nullopt;
    return frames_.front().time;
}

std::optional<VideoFrame> VideoDecoder::PopFrame() {
    std::optional<VideoFrame> frame;
    {
        std::lock_guard lock(mutex_);
        if (frames_.empty())
            return frame;
        frame = std::move(frames_.front());
        frames_.pop_front();
        frame_bytes_ -= frame->rgba.size();
    }
    // The worker may be waiting in PushFrame for room in the queue.
    changed_.notify_all();
    return frame;
}

// A finished or failed source doesn't count as exhausted while frames are still queued, so the
// owner gets to show the last ones.
bool VideoDecoder::Exhausted() const {
    std::lock_guard lock(mutex_);
    return frames_.empty() && (exhausted_ || state_ == State::Failed);
}

// Records the request and returns; the worker does the actual seek in Decode. Raising `serial_`
// makes PushFrame and PushAudio reject what was decoded for the old position, and clearing
// `exhausted_` goes with waking a worker parked at the end. If two seeks come before the worker
// looks, the later target wins.
void VideoDecoder::Seek(double seconds) {
    {
        std::lock_guard lock(mutex_);
        seek_to_ = std::max(0.0, seconds);
        ++serial_;
        frames_.clear();
        frame_bytes_ = 0;
        audio_.clear();
        exhausted_ = false;
    }
    changed_.notify_all();
}

void VideoDecoder::WaitForFrame(std::chrono::milliseconds stall, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (frames_.empty() && !exhausted_ && state_ != State::Failed) {
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline || (reading_since_ && now - *reading_since_ > stall))
            return;
        // Sleeps in slices of at most 5 ms, because a growing stall sends no notification and has
        // to be measured again by the loop.
        changed_.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(5)));
    }
}

bool VideoDecoder::IsStalled(std::chrono::milliseconds longer_than) const {
    std::lock_guard lock(mutex_);
    // `reading_since_` is set just around opening and reading the source, so a worker that is
    // decoding or waiting on a full queue is not stalled.
    return reading_since_ && std::chrono::steady_clock::now() - *reading_since_ > longer_than;
}

std::size_t VideoDecoder::ReadAudio(std::span<float> out) {
    std::lock_guard lock(mutex_);
    std::size_t count = std::min(out.size(), audio_.size());
    std::copy_n(audio_.begin(), count, out.begin());
    audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

std::string VideoDecoder::BrokeOff() const {
    std::lock_guard lock(mutex_);
    return broke_off_;
}

std::size_t VideoDecoder::QueuedFrameBytes() const {
    std::lock_guard lock(mutex_);
    return frame_bytes_;
}

// Keeps quiet once `stop_` is set: a read aborted by the destructor is no failure to report. The
// notification ends a WaitForFrame in progress.
void VideoDecoder::Fail(std::string why) {
    {
        std::lock_guard lock(mutex_);
        if (stop_)
            return;
        state_ = State::Failed;
        error_ = std::move(why);
    }
    changed_.notify_all();
}

// Runs on the worker and either publishes Ready with a complete `info_`, or calls Fail and returns
// false. A missing or unusable video track is fatal; audio trouble just leaves the video silent.
bool VideoDecoder::Open(Codec& codec) {
    codec.format = avformat_alloc_context();
    if (!codec.format) {
        Fail("out of memory");
        return false;
    }
    // Must be set before the input is opened, since opening can itself block on the network and
    // the destructor has to be able to break it off.
    codec.format->interrupt_callback.callback = &VideoDecoder::Interrupt;
    codec.format->interrupt_callback.opaque = this;
    // Duplicated with FFmpeg's allocator because the format context frees this string itself.
    codec.format->format_whitelist = av_strdup(kFormats);
    AVDictionary* options = nullptr;
    bool local = source_.rfind("file:", 0) == 0;
    // The two lists don't overlap: a local file can't lead FFmpeg to a network address, nor a
    // stream to a local file.
    av_dict_set(&options, "protocol_whitelist", local ? "file" : "http,https,tcp,tls", 0);
    if (!local)
        av_dict_set(&options, "rw_timeout", kReadTimeoutMicroseconds, 0);
    {
        std::lock_guard lock(mutex_);
        reading_since_ = std::chrono::steady_clock::now();
    }
    // On failure this call frees the context and nulls the pointer, so the Codec destructor has
    // nothing left to close.
    int result = avformat_open_input(&codec.format, source_.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result >= 0)
        result = avformat_find_stream_info(codec.format, nullptr);
    {
        std::lock_guard lock(mutex_);
        reading_since_.reset();
    }
    if (result < 0) {
        Fail("cannot open the video: " + AvError(result));
        return false;
    }

    const AVCodec* video_codec = nullptr;
    codec.video_stream =
        av_find_best_stream(codec.format, AVMEDIA_TYPE_VIDEO, -1, -1, &video_codec, 0);
    if (codec.video_stream < 0 || !video_codec) {
        Fail("no video track");
        return false;
    }
    AVStream* stream = codec.format->streams[codec.video_stream];
    auto* parameters = stream->codecpar;
    // The product is taken in 64 bits so that huge dimensions can't overflow int. The limit is
    // 33,554,432 pixels, so 8192x4096 itself still passes.
    if (parameters->width <= 0 || parameters->height <= 0 ||
        static_cast<std::int64_t>(parameters->width) * parameters->height > kMaxPixels) {
        Fail("unsupported picture size");
        return false;
    }
    codec.video = avcodec_alloc_context3(video_codec);
    if (!codec.video || avcodec_parameters_to_context(codec.video, parameters) < 0) {
        Fail("cannot set up the video decoder");
        return false;
    }
    // One thread keeps decoding on this worker instead of adding FFmpeg threads for each video.
    codec.video->thread_count = 1;
    if ((result = avcodec_open2(codec.video, video_codec, nullptr)) < 0) {
        Fail("cannot open the video decoder: " + AvError(result));
        return false;
    }

    const AVCodec* audio_codec = nullptr;
    codec.audio_stream = av_find_best_stream(codec.format, AVMEDIA_TYPE_AUDIO, -1,
                                             codec.video_stream, &audio_codec, 0);
    int channels = 0;
    int rate = 0;
    if (codec.audio_stream >= 0 && audio_codec) {
        codec.audio = avcodec_alloc_context3(audio_codec);
        if (codec.audio &&
            avcodec_parameters_to_context(
                codec.audio, codec.format->streams[codec.audio_stream]->codecpar) >= 0 &&
            avcodec_open2(codec.audio, audio_codec, nullptr) >= 0 && codec.audio->sample_rate > 0 &&
            codec.audio->sample_rate <= 384000 && codec.audio->ch_layout.nb_channels > 0) {
            // More than two channels are mixed down, so 5.1 sound comes out as stereo. The
            // resampler gets the same rate in and out; it changes only the layout and the sample
            // format, to interleaved float.
            channels = std::min(2, codec.audio->ch_layout.nb_channels);
            rate = codec.audio->sample_rate;
            AVChannelLayout out_layout;
            av_channel_layout_default(&out_layout, channels);
            if (swr_alloc_set_opts2(&codec.resample, &out_layout, AV_SAMPLE_FMT_FLT, rate,
                                    &codec.audio->ch_layout, codec.audio->sample_fmt, rate, 0,
                                    nullptr) < 0 ||
                swr_init(codec.resample) < 0) {
                swr_free(&codec.resample);
                channels = 0;
            }
            av_channel_layout_uninit(&out_layout);
        }
        if (channels == 0) {
            // Keeps one rule for Decode: a non-null `codec.audio` comes with a valid stream index
            // and a working resampler.
            avcodec_free_context(&codec.audio);
            codec.audio_stream = -1;
        }
    } else {
        codec.audio_stream = -1;
    }

    codec.packet = av_packet_alloc();
    codec.frame = av_frame_alloc();
    if (!codec.packet || !codec.frame) {
        Fail("out of memory");
        return false;
    }

    AVRational guessed = av_guess_frame_rate(codec.format, stream, nullptr);
    double frame_rate = guessed.num > 0 && guessed.den > 0 ? av_q2d(guessed) : 0;
    // An unknown rate, or one of 1000 and above, becomes 30, so the player can divide by it.
    if (!(frame_rate > 0 && frame_rate < 1000))
        frame_rate = 30;
    double length = 0;
    if (codec.format->duration > 0)
        length = static_cast<double>(codec.format->duration) / AV_TIME_BASE;
    else if (stream->duration > 0)
        length = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    // Not every stream starts at zero: a start of 126000 in units of 1/90000 s gives 1.4 s.
    codec.start_time =
        stream->start_time != AV_NOPTS_VALUE ? stream->start_time * av_q2d(stream->time_base) : 0;
    // Without a count in the container it is estimated from the length: 10 s at 29.97 gives 299.7,
    // rounded to 300. With no known length either, it is 0.
    std::int64_t frame_count = stream->nb_frames > 0
                                   ? stream->nb_frames
                                   : static_cast<std::int64_t>(std::llround(length * frame_rate));

    std::lock_guard lock(mutex_);
    info_.length = length;
    info_.frame_rate = frame_rate;
    info_.frame_count = frame_count;
    info_.width = parameters->width;
    info_.height = parameters->height;
    info_.audio_channels = channels;
    info_.audio_rate = rate;
    std::size_t frame_size = static_cast<std::size_t>(parameters->width) * parameters->height * 4;
    // RGBA takes 4 bytes a pixel. At 1920x1080 a frame is 8,294,400 bytes and six fit in the 48
    // MiB; at 3840x2160 just one would, so the minimum of two applies; small pictures stop at
    // eight.
    queue_capacity_ = std::max<std::size_t>(2, std::min<std::size_t>(8, kQueueBytes / frame_size));
    // Counts single floats, not sample pairs: stereo at 48000 Hz gives 96000. Without audio it is
    // 0, which makes PushAudio drop everything.
    audio_capacity_ = static_cast<std::size_t>(kAudioSeconds * rate * channels);
    state_ = State::Ready;
    return true;
}

// Blocks while the queue is full, which holds the worker to the owner's pace. False means a stop
// or a newer seek, and the frame is dropped; the caller has to find out which.
bool VideoDecoder::PushFrame(VideoFrame frame, std::uint64_t serial) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock,
                  [&] { return stop_ || serial != serial_ || frames_.size() < queue_capacity_; });
    if (stop_ || serial != serial_)
        return false;
    frame_bytes_ += frame.rgba.size();
    frames_.push_back(std::move(frame));
    lock.unlock();
    changed_.notify_all();
    return true;
}

// Unlike PushFrame this never waits for room: the oldest samples go, so an owner that doesn't read
// audio can't hold up the video.
void VideoDecoder::PushAudio(const float* samples, std::size_t count, std::uint64_t serial) {
    std::lock_guard lock(mutex_);
    if (serial != serial_ || audio_capacity_ == 0)
        return;
    audio_.insert(audio_.end(), samples, samples + count);
    if (audio_.size() > audio_capacity_)
        audio_.erase(audio_.begin(),
                     audio_.begin() + static_cast<std::ptrdiff_t>(audio_.size() - audio_capacity_));
}

void VideoDecoder::Run() {
    // The worker opens FFmpeg's libraries on the first video, so the frame loop never waits for
    // the loader.
    if (std::string missing = VideoLibraryError(); !missing.empty()) {
        Fail("the video library cannot be loaded: " + missing);
        return;
    }
    // FFmpeg's own messages would go to stderr; failures reach the owner through Error().
    static std::once_flag quiet;
    // The log level is global to the process, so setting it once serves all decoders.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    Codec codec;
    if (!Open(codec))
        return;
    Decode(codec);
}

// Each pass applies a pending seek, or reads one packet and decodes what it yields. At the end of
// the source it drains the decoders, then parks until a seek or a stop.
void VideoDecoder::Decode(Codec& codec) {
    AVStream* stream = codec.format->streams[codec.video_stream];
    double time_base = av_q2d(stream->time_base);
    std::vector<float> audio_buffer;
    double skip_before = 0;
    bool draining = false;
    std::uint64_t serial = 0;

    // Receives every frame the decoder has ready; false when the worker should stop.
    auto receive_video = [&]() {
        while (avcodec_receive_frame(codec.video, codec.frame) >= 0) {
            std::int64_t pts = codec.frame->best_effort_timestamp;
            double time = pts == AV_NOPTS_VALUE ? 0 : pts * time_base - codec.start_time;
            // A seek lands on a keyframe at or before the target, so earlier frames are decoded
            // but not queued. The tiny margin keeps a frame that is exactly on target despite
            // rounding.
            if (time + 1e-6 < skip_before) {
                av_frame_unref(codec.frame);
                continue;
            }
            int width = codec.frame->width;
            int height = codec.frame->height;
            // Checked again for each frame because the picture size can change in mid-stream from
            // what Open saw.
            if (width <= 0 || height <= 0 ||
                static_cast<std::int64_t>(width) * height > kMaxPixels) {
                av_frame_unref(codec.frame);
                continue;
            }
            // Reuses the scaler while size and format stay the same and builds a new one when they
            // change.
            codec.scale = sws_getCachedContext(
                codec.scale, width, height, static_cast<AVPixelFormat>(codec.frame->format), width,
                height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            VideoFrame out;
            out.width = width;
            out.height = height;
            out.time = std::max(0.0, time);
            out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
            if (codec.scale) {
                std::uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
                int strides[4] = {width * 4, 0, 0, 0};
                sws_scale(codec.scale, codec.frame->data, codec.frame->linesize, 0, height, planes,
                          strides);
            }
            // Released before PushFrame, which may block for long, so the decoder gets its buffer
            // back.
            av_frame_unref(codec.frame);
            if (!PushFrame(std::move(out), serial)) {
                std::lock_guard lock(mutex_);
                if (stop_)
                    return false;
                return true;  // a seek came in; the loop below applies it
            }
        }
        return true;
    };
    auto receive_audio = [&]() {
        while (codec.audio && avcodec_receive_frame(codec.audio, codec.frame) >= 0) {
            int channels = std::min(2, codec.audio->ch_layout.nb_channels);
            int capacity = swr_get_out_samples(codec.resample, codec.frame->nb_samples);
            if (capacity > 0 && capacity < (1 << 20)) {
                audio_buffer.resize(static_cast<std::size_t>(capacity) * channels);
                auto* out = reinterpret_cast<std::uint8_t*>(audio_buffer.data());
                int got = swr_convert(codec.resample, &out, capacity,
                                      const_cast<const std::uint8_t**>(codec.frame->extended_data),
                                      codec.frame->nb_samples);
                // `got` counts samples per channel, hence the multiplication: 1024 stereo samples
                // are 2048 floats.
                if (got > 0)
                    PushAudio(audio_buffer.data(), static_cast<std::size_t>(got) * channels,
                              serial);
            }
            av_frame_unref(codec.frame);
        }
    };

    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || seek_to_ || !exhausted_; });
            if (stop_)
                return;
            if (seek_to_) {
                skip_before = *seek_to_;
                seek_to_.reset();
                serial = serial_;
                // Seeking can read from the source and so call Interrupt, which would deadlock if
                // this thread still held the mutex.
                lock.unlock();
                // Puts the start offset back and converts to stream units: a seek to 10 s with a
                // 1.4 s start and a 1/90000 base gives about 1,026,000.
                auto target =
                    static_cast<std::int64_t>((skip_before + codec.start_time) / time_base);
                av_seek_frame(codec.format, codec.video_stream, target, AVSEEK_FLAG_BACKWARD);
                // Drops pictures kept from the old position and ends draining, after which the
                // decoder accepts packets again.
                avcodec_flush_buffers(codec.video);
                if (codec.audio)
                    avcodec_flush_buffers(codec.audio);
                draining = false;
                continue;
            }
            // Taken under the same lock that found no pending seek, so a Seek from here on makes
            // this pass's frames stale.
            serial = serial_;
            reading_since_ = std::chrono::steady_clock::now();
        }
        int result = draining ? AVERROR_EOF : av_read_frame(codec.format, codec.packet);
        {
            std::lock_guard lock(mutex_);
            reading_since_.reset();
            if (stop_) {
                av_packet_unref(codec.packet);
                return;
            }
        }
        if (result < 0) {
            // The end, or a source that broke off: decode what is left, then report the end.
            if (result != AVERROR_EOF && !draining) {
                // The state stays Ready, so frames already decoded still play; the owner learns
                // the reason from BrokeOff.
                std::lock_guard lock(mutex_);
                broke_off_ = "the video source broke off: " + AvError(result);
            }
            draining = true;
            // A null packet tells the decoder that no more input follows, so it hands out the
            // frames it was holding back.
            avcodec_send_packet(codec.video, nullptr);
            if (!receive_video())
                return;
            if (codec.audio) {
                avcodec_send_packet(codec.audio, nullptr);
                receive_audio();
            }
            std::lock_guard lock(mutex_);
            // A seek that came in during draining has already cleared `exhausted_`; setting it now
            // would report an end that no longer holds.
            if (serial == serial_ && !seek_to_)
                exhausted_ = true;
            changed_.notify_all();
            continue;
        }
        if (codec.packet->stream_index == codec.video_stream) {
            // Emptying the decoder after each packet leaves it room to accept the next one.
            avcodec_send_packet(codec.video, codec.packet);
            av_packet_unref(codec.packet);
            if (!receive_video())
                return;
        } else if (codec.packet->stream_index == codec.audio_stream) {
            avcodec_send_packet(codec.audio, codec.packet);
            av_packet_unref(codec.packet);
            receive_audio();
        } else {
            av_packet_unref(codec.packet);
        }
    }
}

}  // namespace engine

// Writes a small MP4 clip with FFmpeg's own encoders (MPEG-4 (mpeg4) video, AAC audio) for tests
// and benchmarks. A frame's left half is a flat grey whose level tells its index; the right half
// is a moving pattern, so every frame has some weight. With `quadrants` every frame shows four
// flat colours instead (kQuadrantColours), for checking where a picture's corners end up. No
// sample files needed.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace testsupport {

struct ClipOptions {
    int width = 64;
    int height = 48;
    int fps = 10;
    int frames = 20;
    bool audio = true;
    int gop = 5;  // a key frame every `gop` frames
    bool quadrants = false;
};

// The quadrants' colours (RGB, full range): top left, top right, bottom left, bottom right.
inline constexpr unsigned char kQuadrantColours[4][3] = {
    {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}};

// Studio-range BT.601 Y, Cb, Cr of a full-range RGB colour.
inline void QuadrantYuv(int quadrant, std::uint8_t yuv[3]) {
    const double r = kQuadrantColours[quadrant][0] / 255.0,
                 g = kQuadrantColours[quadrant][1] / 255.0,
                 b = kQuadrantColours[quadrant][2] / 255.0;
    yuv[0] = static_cast<std::uint8_t>(16 + 65.481 * r + 128.553 * g + 24.966 * b + 0.5);
    yuv[1] = static_cast<std::uint8_t>(128 - 37.797 * r - 74.203 * g + 112.0 * b + 0.5);
    yuv[2] = static_cast<std::uint8_t>(128 + 112.0 * r - 93.786 * g - 18.214 * b + 0.5);
}

// The grey level of frame `index` in a clip from WriteClip (decoders round a little).
inline int ClipLevel(int index) {
    return 16 + (index * 9) % 220;
}
// The red value a decoder's RGBA picture shows for that level (video range to full range).
inline int ClipRed(int index) {
    return static_cast<int>((ClipLevel(index) - 16) * 255.0 / 219.0 + 0.5);
}

inline bool WriteClip(const std::string& path, const ClipOptions& clip = {}) {
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "mp4", path.c_str()) < 0)
        return false;
    bool ok = true;
    const AVCodec* video_codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* video_stream = avformat_new_stream(out, nullptr);
    AVCodecContext* video = avcodec_alloc_context3(video_codec);
    video->width = clip.width;
    video->height = clip.height;
    video->time_base = AVRational{1, clip.fps};
    video->framerate = AVRational{clip.fps, 1};
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->gop_size = clip.gop;
    video->max_b_frames = 0;
    video->bit_rate = static_cast<int64_t>(clip.width) * clip.height * 2;
    video->thread_count = 1;
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = ok && avcodec_open2(video, video_codec, nullptr) >= 0;
    ok = ok && avcodec_parameters_from_context(video_stream->codecpar, video) >= 0;
    video_stream->time_base = video->time_base;

    AVCodecContext* audio = nullptr;
    AVStream* audio_stream = nullptr;
    if (clip.audio && ok) {
        const AVCodec* audio_codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        audio_stream = avformat_new_stream(out, nullptr);
        audio = avcodec_alloc_context3(audio_codec);
        audio->sample_rate = 8000;
        audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&audio->ch_layout, 1);
        audio->bit_rate = 16000;
        audio->time_base = AVRational{1, audio->sample_rate};
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = ok && avcodec_open2(audio, audio_codec, nullptr) >= 0;
        ok = ok && avcodec_parameters_from_context(audio_stream->codecpar, audio) >= 0;
        audio_stream->time_base = audio->time_base;
    }
    ok = ok && avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    // The index first, so the clip streams over HTTP without range requests.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "faststart", 0);
    ok = ok && avformat_write_header(out, &options) >= 0;
    av_dict_free(&options);

    AVPacket* packet = av_packet_alloc();
    auto drain = [&](AVCodecContext* codec, AVStream* stream) {
        while (avcodec_receive_packet(codec, packet) >= 0) {
            if (packet->duration == 0)  // else the muxer's edit list cuts the last frame
                packet->duration = codec == video ? 1 : codec->frame_size;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(out, packet);
        }
    };
    AVFrame* frame = av_frame_alloc();
    if (ok) {
        frame->format = video->pix_fmt;
        frame->width = clip.width;
        frame->height = clip.height;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    for (int i = 0; ok && i < clip.frames; ++i) {
        av_frame_make_writable(frame);
        if (clip.quadrants) {
            // Chroma is stored per 2 x 2 block: the quadrants' edges fall between blocks.
            for (int plane = 0; plane < 3; ++plane) {
                const int shift = plane == 0 ? 0 : 1;
                for (int y = 0; y < clip.height >> shift; ++y)
                    for (int x = 0; x < clip.width >> shift; ++x) {
                        const bool right = (x << shift) >= clip.width / 2;
                        const bool bottom = (y << shift) >= clip.height / 2;
                        std::uint8_t yuv[3];
                        QuadrantYuv((bottom ? 2 : 0) + (right ? 1 : 0), yuv);
                        frame->data[plane][y * frame->linesize[plane] + x] = yuv[plane];
                    }
            }
        } else {
            for (int y = 0; y < clip.height; ++y)
                for (int x = 0; x < clip.width; ++x)
                    frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(
                        x < clip.width / 2 ? ClipLevel(i) : (x * 7 + y * 3 + i * 11) % 256);
            for (int plane = 1; plane < 3; ++plane)
                for (int y = 0; y < clip.height / 2; ++y)
                    std::memset(frame->data[plane] + y * frame->linesize[plane], 128,
                                clip.width / 2);
        }
        frame->pts = i;
        avcodec_send_frame(video, frame);
        drain(video, video_stream);
    }
    if (ok) {
        avcodec_send_frame(video, nullptr);
        drain(video, video_stream);
    }
    av_frame_free(&frame);
    if (audio && ok) {
        AVFrame* samples = av_frame_alloc();
        samples->format = audio->sample_fmt;
        samples->nb_samples = audio->frame_size;
        av_channel_layout_copy(&samples->ch_layout, &audio->ch_layout);
        ok = av_frame_get_buffer(samples, 0) >= 0;
        int64_t total = static_cast<int64_t>(audio->sample_rate) * clip.frames / clip.fps;
        for (int64_t at = 0; ok && at < total; at += audio->frame_size) {
            av_frame_make_writable(samples);
            auto* data = reinterpret_cast<float*>(samples->data[0]);
            for (int s = 0; s < audio->frame_size; ++s)
                data[s] = ((at + s) / 20) % 2 ? 0.25f : -0.25f;
            samples->pts = at;
            avcodec_send_frame(audio, samples);
            drain(audio, audio_stream);
        }
        avcodec_send_frame(audio, nullptr);
        drain(audio, audio_stream);
        av_frame_free(&samples);
    }
    if (ok)
        ok = av_write_trailer(out) >= 0;
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (out->pb)
        avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

}  // namespace testsupport

// The FFmpeg entry points the video decoder calls, each forwarding to the library loaded on the
// first call (see engine/core/lazy_library.h). Without the libraries every call fails the way
// FFmpeg reports a failure, and the decoder says why through VideoLibraryError().
#include "engine/video/ffmpeg_library.h"

#include <cerrno>

extern "C" {
#pragma GCC visibility push(hidden)
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
#pragma GCC visibility pop
}

#include "engine/core/lazy_library.h"
#include "orvana_sonames.h"

namespace {

// The libraries before those that need them.
ORVANA_LAZY_LIBRARY(Ffmpeg, "video", ORVANA_SONAME_AVUTIL, ORVANA_SONAME_SWRESAMPLE,
                    ORVANA_SONAME_SWSCALE, ORVANA_SONAME_AVCODEC, ORVANA_SONAME_AVFORMAT)

constexpr int kFailed = AVERROR(ENOSYS);

}  // namespace

namespace engine {

// The text behind the fallback values below. When the libraries cannot be loaded, entries that
// return a status give kFailed, a negative AVERROR code, those that return a pointer give null,
// av_guess_frame_rate gives 0/1, and the void ones have nothing to report. None of these tells a
// missing library from an ordinary FFmpeg failure, so a caller that gets one asks here.
// av_strerror is itself one of the forwarded entries and cannot word this failure. A new FFmpeg
// call in the decoder needs an entry below with the exact signature and a fallback its caller
// already treats as failure.
std::string VideoLibraryError() {
    // Ffmpeg() is the one library set that each entry below names too, so this text speaks for all
    // of them. The set lists avutil first because the other four depend on it, and avformat last
    // because it needs avcodec; a library added to it has to come after those it needs. The FFmpeg
    // headers are included with hidden visibility, so the forwarders, which bear FFmpeg's own
    // names, are not exported: otherwise the loaded libraries could bind their calls to each other
    // to these forwarders instead of the real functions.
    return Ffmpeg().Error();
}

}  // namespace engine

extern "C" {

// libavutil
ORVANA_LAZY_ENTRY(Ffmpeg, void, av_log_set_level, (int level), (level), void())
ORVANA_LAZY_ENTRY(Ffmpeg, int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size),
                  (errnum, errbuf, errbuf_size), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, char*, av_strdup, (const char* s), (s), nullptr)
ORVANA_LAZY_ENTRY(Ffmpeg, int, av_dict_set,
                  (AVDictionary * *pm, const char* key, const char* value, int flags),
                  (pm, key, value, flags), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, void, av_dict_free, (AVDictionary * *m), (m), void())
ORVANA_LAZY_ENTRY(Ffmpeg, AVFrame*, av_frame_alloc, (), (), nullptr)
ORVANA_LAZY_ENTRY(Ffmpeg, void, av_frame_free, (AVFrame * *frame), (frame), void())
ORVANA_LAZY_ENTRY(Ffmpeg, void, av_frame_unref, (AVFrame * frame), (frame), void())
ORVANA_LAZY_ENTRY(Ffmpeg, void, av_channel_layout_default,
                  (AVChannelLayout * ch_layout, int nb_channels), (ch_layout, nb_channels), void())
ORVANA_LAZY_ENTRY(Ffmpeg, void, av_channel_layout_uninit, (AVChannelLayout * channel_layout),
                  (channel_layout), void())

// libavcodec
ORVANA_LAZY_ENTRY(Ffmpeg, AVPacket*, av_packet_alloc, (), (), nullptr)
ORVANA_LAZY_ENTRY(Ffmpeg, void, av_packet_free, (AVPacket * *pkt), (pkt), void())
ORVANA_LAZY_ENTRY(Ffmpeg, void, av_packet_unref, (AVPacket * pkt), (pkt), void())
ORVANA_LAZY_ENTRY(Ffmpeg, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec),
                  nullptr)
ORVANA_LAZY_ENTRY(Ffmpeg, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx), void())
ORVANA_LAZY_ENTRY(Ffmpeg, int, avcodec_parameters_to_context,
                  (AVCodecContext * codec, const AVCodecParameters* par), (codec, par), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, int, avcodec_open2,
                  (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),
                  (avctx, codec, options), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx), void())
ORVANA_LAZY_ENTRY(Ffmpeg, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt),
                  (avctx, avpkt), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame* frame),
                  (avctx, frame), kFailed)

// libavformat
ORVANA_LAZY_ENTRY(Ffmpeg, AVFormatContext*, avformat_alloc_context, (), (), nullptr)
ORVANA_LAZY_ENTRY(Ffmpeg, int, avformat_open_input,
                  (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt,
                   AVDictionary** options),
                  (ps, url, fmt, options), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, int, avformat_find_stream_info,
                  (AVFormatContext * ic, AVDictionary** options), (ic, options), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, void, avformat_close_input, (AVFormatContext * *s), (s), void())
ORVANA_LAZY_ENTRY(Ffmpeg, int, av_find_best_stream,
                  (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb,
                   int related_stream, const AVCodec** decoder_ret, int flags),
                  (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, AVRational, av_guess_frame_rate,
                  (AVFormatContext * ctx, AVStream* stream, AVFrame* frame), (ctx, stream, frame),
                  (AVRational{0, 1}))
ORVANA_LAZY_ENTRY(Ffmpeg, int, av_read_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt),
                  kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, int, av_seek_frame,
                  (AVFormatContext * s, int stream_index, int64_t timestamp, int flags),
                  (s, stream_index, timestamp, flags), kFailed)

// libswscale
ORVANA_LAZY_ENTRY(Ffmpeg, SwsContext*, sws_getCachedContext,
                  (SwsContext * context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW,
                   int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter,
                   SwsFilter* dstFilter, const double* param),
                  (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter,
                   dstFilter, param),
                  nullptr)
ORVANA_LAZY_ENTRY(Ffmpeg, int, sws_scale,
                  (SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[],
                   int srcSliceY, int srcSliceH, uint8_t* const dst[], const int dstStride[]),
                  (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, void, sws_freeContext, (SwsContext * swsContext), (swsContext), void())

// libswresample
ORVANA_LAZY_ENTRY(Ffmpeg, int, swr_alloc_set_opts2,
                  (SwrContext * *ps, AVChannelLayout* out_ch_layout,
                   enum AVSampleFormat out_sample_fmt, int out_sample_rate,
                   AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,
                   int in_sample_rate, int log_offset, void* log_ctx),
                  (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt,
                   in_sample_rate, log_offset, log_ctx),
                  kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, int, swr_init, (SwrContext * s), (s), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, int, swr_get_out_samples, (SwrContext * s, int in_samples),
                  (s, in_samples), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, int, swr_convert,
                  (SwrContext * s, uint8_t** out, int out_count, const uint8_t** in, int in_count),
                  (s, out, out_count, in, in_count), kFailed)
ORVANA_LAZY_ENTRY(Ffmpeg, void, swr_free, (SwrContext * *s), (s), void())

}  // extern "C"

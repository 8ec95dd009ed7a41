// libmpg123 reads the bytes from memory through replaced I/O, so it sees the data's true end; a
// partial last frame is dropped rather than leaving a torn sample pair.
#include "engine/audio/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Decodes a whole MP3 held in memory into one float clip, or refuses it with an error text. Decode
// makes the mpg123 handle, limits its output to float samples, points its reader at a MemoryStream
// and passes it to DecodeInto, which appends samples until the decoder ends or fails. ReadMemory
// and SeekMemory are called back by the library and share the stream's offset. The unique_ptr with
// HandleCloser closes and then deletes the handle, whichever way Decode returns.
struct HandleCloser {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

// Returns false in each case, so a bool caller can fail in one statement; a null error just drops
// the text.
bool FailDecode(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

// The stream is read from memory through replaced I/O, so the decoder sees its true end.
struct MemoryStream {
    // A view, not a copy: the caller's bytes must stay in place until Decode returns.
    std::string_view bytes;
    std::size_t at = 0;
};

mpg123_ssize_t ReadMemory(void* handle, void* out, size_t count) {
    auto* s = static_cast<MemoryStream*>(handle);
    std::size_t n = std::min(count, s->bytes.size() - s->at);
    std::memcpy(out, s->bytes.data() + s->at, n);
    s->at += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(handle);
    off_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<off_t>(s->at)
                                      : static_cast<off_t>(s->bytes.size());
    // With 10 bytes, SEEK_END and -3 give 7. A target of 10 is allowed; -1 or 11 is refused and
    // leaves the position unchanged.
    off_t to = base + offset;
    if (to < 0 || to > static_cast<off_t>(s->bytes.size()))
        return -1;
    s->at = static_cast<std::size_t>(to);
    return to;
}

bool DecodeInto(mpg123_handle* mh, AudioClip& clip, std::size_t max_samples, std::string* error) {
    std::vector<unsigned char> out(64 * 1024);
    bool format_known = false;
    int idle_reads = 0;  // a decoder that stops producing without ending is not waited for
    while (idle_reads < 1000) {
        std::size_t done = 0;
        int rc = mpg123_read(mh, out.data(), out.size(), &done);
        // Samples come with any return code, the last ones with MPG123_DONE.
        if (done > 0) {
            std::size_t count = done / sizeof(float);
            // Checked before the resize, so the clip never holds more than the cap. Samples of
            // both channels count: with 16384 held and a cap of 20000, another 16384 is refused.
            if (clip.samples.size() + count > max_samples)
                return FailDecode(error, "MP3: the decoded sound is longer than allowed");
            std::size_t at = clip.samples.size();
            clip.samples.resize(at + count);
            std::memcpy(clip.samples.data() + at, out.data(), count * sizeof(float));
        }
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            if (encoding != MPG123_ENC_FLOAT_32 || channels < 1 || channels > 2 || rate <= 0)
                return FailDecode(error, "MP3: unsupported output format");
            if (format_known && (clip.channels != channels || clip.frequency != rate))
                return FailDecode(error, "MP3: the format changes within the stream");
            clip.channels = channels;
            clip.frequency = static_cast<int>(rate);
            format_known = true;
        } else if (rc == MPG123_DONE) {
            break;
        } else if (rc != MPG123_OK) {
            return FailDecode(error, std::string("MP3: ") + mpg123_strerror(mh));
        }
        // A read that only announces a format counts as idle too. Reaching 1000 in a row ends the
        // loop without an error of its own; samples decoded so far are kept.
        idle_reads = done > 0 ? 0 : idle_reads + 1;
    }
    // A known format means one or two channels, so the remainder below never divides by zero; 7
    // stereo samples are cut to 6.
    if (!format_known || clip.samples.empty())
        return FailDecode(error, "MP3: no audio frames could be decoded");
    // A partial last frame would leave a torn sample pair.
    clip.samples.resize(clip.samples.size() - clip.samples.size() % clip.channels);
    return true;
}

}  // namespace

std::shared_ptr<AudioClip> Mp3Decoder::Decode(std::string_view bytes, std::string name,
                                              std::string* error, std::size_t max_samples) {
    int rc = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleCloser> mh(mpg123_new(nullptr, &rc));
    if (!mh) {
        FailDecode(error, std::string("MP3: ") + mpg123_plain_strerror(rc));
        return nullptr;
    }
    mpg123_param(mh.get(), MPG123_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted formats first, so that output is limited to the rates listed below as
    // 32-bit floats; DecodeInto relies on that when it divides by sizeof(float).
    mpg123_format_none(mh.get());
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(mh.get(), rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    MemoryStream stream{bytes};
    if (mpg123_replace_reader_handle(mh.get(), ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh.get(), &stream) != MPG123_OK) {
        FailDecode(error, std::string("MP3: ") + mpg123_strerror(mh.get()));
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    if (!DecodeInto(mh.get(), *clip, max_samples, error))
        return nullptr;
    clip->samples.shrink_to_fit();
    return clip;
}

}  // namespace engine

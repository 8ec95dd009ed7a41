#include "engine/audio/mp3_decoder.h"

#include <mpg123.h>

#include <cstring>
#include <vector>

namespace engine {

namespace {

struct HandleCloser {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

bool Fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

// Feeds the stream in slices and drains the decoder after each, so memory stays at the output.
bool DecodeInto(mpg123_handle* mh, std::string_view bytes, AudioClip& clip, std::size_t max_samples,
                std::string* error) {
    constexpr std::size_t kSlice = 64 * 1024;
    std::vector<unsigned char> out(64 * 1024);
    std::size_t offset = 0;
    bool format_known = false;
    while (true) {
        std::size_t done = 0;
        int rc = mpg123_read(mh, out.data(), out.size(), &done);
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh, &rate, &channels, &encoding);
            if (encoding != MPG123_ENC_FLOAT_32 || channels < 1 || channels > 2 || rate <= 0)
                return Fail(error, "MP3: unsupported output format");
            if (format_known && (clip.channels != channels || clip.frequency != rate))
                return Fail(error, "MP3: the format changes within the stream");
            clip.channels = channels;
            clip.frequency = static_cast<int>(rate);
            format_known = true;
        } else if (rc == MPG123_NEED_MORE) {
            if (offset >= bytes.size())
                break;
            std::size_t n = std::min(kSlice, bytes.size() - offset);
            if (mpg123_feed(mh, reinterpret_cast<const unsigned char*>(bytes.data()) + offset, n) !=
                MPG123_OK)
                return Fail(error, std::string("MP3: ") + mpg123_strerror(mh));
            offset += n;
        } else if (rc == MPG123_DONE) {
            break;
        } else if (rc != MPG123_OK) {
            return Fail(error, std::string("MP3: ") + mpg123_plain_strerror(rc));
        }
        if (done > 0) {
            std::size_t count = done / sizeof(float);
            if (clip.samples.size() + count > max_samples)
                return Fail(error, "MP3: the decoded sound is longer than allowed");
            std::size_t at = clip.samples.size();
            clip.samples.resize(at + count);
            std::memcpy(clip.samples.data() + at, out.data(), count * sizeof(float));
        }
    }
    if (!format_known || clip.samples.empty())
        return Fail(error, "MP3: no audio frames could be decoded");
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
        Fail(error, std::string("MP3: ") + mpg123_plain_strerror(rc));
        return nullptr;
    }
    mpg123_param(mh.get(), MPG123_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT, 0.0);
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh.get());
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(mh.get(), rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(mh.get()) != MPG123_OK) {
        Fail(error, std::string("MP3: ") + mpg123_strerror(mh.get()));
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    if (!DecodeInto(mh.get(), bytes, *clip, max_samples, error))
        return nullptr;
    clip->samples.shrink_to_fit();
    return clip;
}

}  // namespace engine

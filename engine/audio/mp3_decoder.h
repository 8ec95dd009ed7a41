// MP3 decoding with libmpg123 into float clips. Input is untrusted (archives, downloaded
// narration): undecodable data is refused with an error text, and the decoded length is capped.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace engine {

class Mp3Decoder {
public:
    // 2^26 floats (256 MiB): over 12 minutes of 44.1 kHz stereo.
    static constexpr std::size_t kMaxSamples = std::size_t(1) << 26;

    // The whole stream as one clip named `name`; none (and `error` when given) when no MPEG audio
    // frame decodes, the format changes mid-stream or the result would exceed `max_samples`.
    static std::shared_ptr<AudioClip> Decode(std::string_view bytes, std::string name,
                                             std::string* error = nullptr,
                                             std::size_t max_samples = kMaxSamples);
};

}  // namespace engine

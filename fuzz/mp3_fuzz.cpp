// Fuzz target: the MP3 decoder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/audio/mp3_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The decode result is discarded, so an input is done once Decode returns; the last argument
    // is 4,194,304.
    engine::Mp3Decoder::Decode(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz",
                               nullptr, std::size_t(1) << 22);
    return 0;
}

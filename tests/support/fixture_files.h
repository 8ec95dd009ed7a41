// Reading the small binary fixtures kept beside the tests (tests/<folder>/fixtures/...).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

// The whole file at `relative` under the source tree; empty when it cannot be read.
inline std::string ReadSourceFile(const std::filesystem::path& relative) {
    std::ifstream in(std::filesystem::path(ORVANA_SOURCE_DIR) / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A short mono MP3 tone.
inline std::string ToneMp3() {
    return ReadSourceFile("tests/engine/fixtures/tone.mp3");
}

}  // namespace testsupport

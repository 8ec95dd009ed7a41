// FFmpeg's libraries are opened when the first video is decoded, not at start-up (they bring in
// about a hundred shared libraries of their own); engine/video/ffmpeg_library.cpp forwards each
// entry point the decoder calls.
#pragma once

#include <string>

namespace engine {

// Opens FFmpeg's libraries if that has not been tried yet; empty when they are loaded, else why
// not (the libraries the build found are missing or unusable).
std::string VideoLibraryError();

}  // namespace engine

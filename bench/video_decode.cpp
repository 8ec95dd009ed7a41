// orvana_video_decode FILE: plays a video through the engine's player on the fixed clock as fast
// as it decodes (one decoding thread) and prints the frames shown, the decode rate and the peak
// resident memory, for bench/video_bench.sh.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/storage/data_directory.h"
#include "engine/video/video_player.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvana_video_decode FILE\n");
        return 2;
    }
    auto file = std::filesystem::absolute(argv[1]);
    engine::DataDirectory::Configure(file.parent_path());
    engine::VideoPlayer player;
    player.url = file.string();
    bool ended = false;
    std::string error;
    player.loopPointReached.AddListener([&] { ended = true; });
    player.errorReceived.AddListener([&](const std::string& why) { error = why; });
    auto start = std::chrono::steady_clock::now();
    player.Play();
    // Big steps: every frame the decoder delivers is taken at once, so the rate is the decoder's.
    while (!ended && error.empty())
        player.Advance(1.0, true);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!error.empty()) {
        std::fprintf(stderr, "orvana_video_decode: %s\n", error.c_str());
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("frames %lld seconds %.3f fps %.1f peak_rss_mb %.1f\n",
                static_cast<long long>(player.FramesShown()), seconds,
                static_cast<double>(player.FramesShown()) / seconds,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

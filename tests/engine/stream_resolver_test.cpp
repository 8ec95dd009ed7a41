// The command stream resolver: the program runs without a shell with the link as one argument
// after "--", the first http(s) line it prints is the address, and every failure calls back.
#include "engine/video/stream_resolver.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/temp_dir.h"

namespace {

engine::StreamResolution ResolveWith(std::vector<std::string> command, const std::string& link,
                                     double time_step = 0.05) {
    engine::CommandStreamResolver resolver(std::move(command));
    std::optional<engine::StreamResolution> result;
    resolver.Resolve(link, [&](const engine::StreamResolution& r) { result = r; });
    for (double now = 0; !result && now < 100; now += time_step) {
        resolver.Poll(now);
        if (!result)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(result.has_value());
    return result.value_or(engine::StreamResolution{});
}

TEST(CommandStreamResolver, PassesTheLinkAsOneArgumentAndTakesTheFirstAddressLine) {
    // $1 is the "--" the resolver puts before the link, $2 the link itself, shell signs and all.
    auto result = ResolveWith(
        {"sh", "-c",
         "echo resolving; printf 'https://cdn.test/%s\\n' \"$2\"; echo https://second.test/", "sh"},
        "watch?v=a;b|c&d");
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.address, "https://cdn.test/watch?v=a;b|c&d");
}

TEST(CommandStreamResolver, EveryFailureCallsBackWithAReason) {
    struct Case {
        std::vector<std::string> command;
        double step;
    } cases[] = {
        {{"orvana-no-such-program"}, 0.05},   // not installed
        {{"true"}, 0.05},                     // prints nothing
        {{"echo", "not an address"}, 0.05},   // prints no http(s) line
        {{"sh", "-c", "sleep 30", "sh"}, 5},  // never answers: killed at the time limit
        {{}, 0.05},                           // no command configured
    };
    for (const auto& c : cases) {
        auto result = ResolveWith(c.command, "https://www.youtube.com/watch?v=x", c.step);
        EXPECT_FALSE(result.ok) << (c.command.empty() ? "" : c.command[0]);
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_EQ(engine::CommandStreamResolver::SplitCommand("yt-dlp  -g -f best"),
              (std::vector<std::string>{"yt-dlp", "-g", "-f", "best"}));
}

// Whether the process has ended (gone, or a zombie left for its new parent to reap).
bool HasEnded(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(CommandStreamResolver, AResolverThatTimesOutEndsWithEveryProcessItStarted) {
    testsupport::TempDir dir;
    const std::string pid_file = (dir / "child.pid").string();
    auto result = ResolveWith({"sh", "-c", "sleep 120 & echo $! > " + pid_file + "; wait", "sh"},
                              "https://x.test/", 5);
    EXPECT_FALSE(result.ok);
    std::ifstream in(pid_file);
    int child = 0;
    ASSERT_TRUE(in >> child);
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = HasEnded(child);
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended) << "the resolver's own child " << child << " outlived it";
    if (!ended)
        ::kill(child, SIGKILL);
}

}  // namespace

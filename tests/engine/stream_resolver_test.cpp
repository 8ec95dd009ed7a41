// The command stream resolver: the program runs without a shell with the link as one argument
// after "--", the first http(s) line it prints is the address, and every failure calls back.
#include "engine/video/stream_resolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

}  // namespace

// The engine's log: an installed sink receives every level in order.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A sink writes each message's level number and text into one list, so a single comparison checks
// the levels, texts and order.
TEST(EngineLog, InstalledSinkReceivesEveryLevelInOrder) {
    std::vector<std::string> lines;
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        lines.push_back(std::to_string(static_cast<int>(level)) + ":" + std::string(text));
    });
    engine::Log::Debug("d");
    engine::Log::Info("a");
    engine::Log::Warning("b");
    engine::Log::Error("c");
    // The sink refers to the local list, so it must go before the test ends.
    engine::Log::SetSink({});
    EXPECT_EQ(lines, (std::vector<std::string>{"0:d", "1:a", "2:b", "3:c"}));
}

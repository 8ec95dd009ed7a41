// On-screen diagnostics and the server log: the debugger's model and views, the engine log
// mirror with its 300-character rule, the frame rate, and the logger's posts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "src/diagnostics/debugger.h"
#include "src/diagnostics/frame_rate_meter.h"
#include "src/diagnostics/log_mirror.h"
#include "src/diagnostics/viewer_logger.h"
#include "tests/support/call_fixture.h"

namespace orvana {
namespace {

using engine::FakeReply;

struct DiagnosticsTest : testing::CallTest {};

TEST_F(DiagnosticsTest, TheDebuggerShowsItsModelOnEveryViewAndCanClearIt) {
    engine::GameObject* host = world.CreateGameObject("Debugger");
    auto* debugger = host->AddComponent<Debugger>();
    auto* model = host->AddComponent<DebugModel>();  // found on the debugger's own object
    auto* own_text = host->AddComponent<engine::Text>();
    auto* view = host->AddComponent<DebugText>();
    auto* other = world.CreateGameObject("Other")->AddComponent<DebugText>();
    other->text = world.CreateGameObject("Label")->AddComponent<engine::Text>();
    debugger->_debugViews = {view, other};
    EXPECT_EQ(Debugger::Instance(), debugger);

    debugger->RegisterLog("first");
    debugger->RegisterLog(std::runtime_error("stack trace"));
    debugger->DisplayAll();
    EXPECT_EQ(own_text->GetText(), "first\nstack trace\n");
    EXPECT_EQ(other->text->GetText(), "first\nstack trace\n");
    debugger->DisplayAllThenClear();
    EXPECT_TRUE(model->GetPrintData().empty());
    debugger->RegisterLog("later");
    debugger->DisplayAll();
    EXPECT_EQ(own_text->GetText(), "later\n") << "the text is replaced, not appended";
}

TEST_F(DiagnosticsTest, DebugBuildMirrorsEngineLogLinesByThe300CharacterRule) {
    std::vector<std::string> downstream;
    engine::Log::SetSink(DebugBuild::EngineLogSink(
        [&](engine::LogLevel, std::string_view text) { downstream.emplace_back(text); }));
    engine::GameObject* host = world.CreateGameObject("DebugBuild");
    auto* text = host->AddComponent<engine::Text>();
    host->AddComponent<DebugBuild>();

    engine::Log::Warning("one");
    engine::Log::Info("two");
    EXPECT_EQ(text->GetText(), "one\ntwo\n");
    struct Case {
        std::size_t length;
        bool kept;
    };
    for (const Case c : {Case{300, true}, Case{301, false}}) {
        text->SetText(std::string(c.length, 'x'));
        engine::Log::Warning("next");
        EXPECT_EQ(text->GetText(), (c.kept ? std::string(c.length, 'x') : "") + "next\n")
            << c.length;
    }
    engine::Log::Warning("Authorization: Bearer abcdef123");
    EXPECT_EQ(text->GetText().substr(text->GetText().size() - 33),
              "Authorization: Bearer <redacted>\n");
    EXPECT_EQ(downstream.back(), "Authorization: Bearer <redacted>");

    host->SetActive(false);
    engine::Log::Warning("while inactive");
    EXPECT_EQ(text->GetText().find("while inactive"), std::string::npos);
    engine::Log::SetSink({});
    EXPECT_EQ(downstream.size(), 6u) << "every line also reaches the downstream sink";
}

TEST_F(DiagnosticsTest, FpsIsOneOverTheFrameDuration) {
    auto* fps = world.CreateGameObject("FPS")->AddComponent<FPSTest>();
    EXPECT_EQ(fps->Fps(), 0);
    world.Step();
    world.Step();
    EXPECT_NEAR(fps->Fps(), 60, 1e-3);
    world.GetClock().SetTimeScale(0);
    world.Step();
    EXPECT_NEAR(fps->Fps(), 60, 1e-3) << "a paused game still has a frame rate";
}

TEST_F(DiagnosticsTest, ViewerLoggerPostsWithTheConfiguredTokenOnStartAndOnRequest) {
    ASSERT_TRUE(ViewerSettings::Set("ViewerLogger.testToken", "configured-logger-token"));
    engine::PlayerPrefs::SetString("JWTToken", "user-session-token");
    fake->ReplyToPrefix("http://127.0.0.1:8080/functions/viewerPostLog", FakeReply::Ok("{}"),
                        engine::FakeTransport::kAlways);
    auto* logger = world.CreateGameObject("Logger")->AddComponent<ViewerLogger>();
    logger->testLog = "viewer started";
    EXPECT_EQ(ViewerLogger::Instance(), logger);
    world.Step();
    logger->Log("second \"line\"");
    ASSERT_EQ(fake->Requests().size(), 2u);
    EXPECT_EQ(fake->Requests()[0]->Body(), R"({"data":{"log_text":"viewer started"}})");
    EXPECT_EQ(fake->Requests()[1]->Body(), R"({"data":{"log_text":"second \"line\""}})");
    for (const auto& request : fake->Requests()) {
        EXPECT_EQ(request->Url(), "http://127.0.0.1:8080/functions/viewerPostLog");
        EXPECT_EQ(request->RequestHeader("Authorization"), "Bearer configured-logger-token");
    }
    EXPECT_EQ(Redact("configured-logger-token"), "<redacted>");
    logger->Log("retried with configured-logger-token");
    ASSERT_EQ(fake->Requests().size(), 3u);
    EXPECT_EQ(fake->Requests()[2]->Body(), R"({"data":{"log_text":"retried with <redacted>"}})")
        << "a credential inside a posted text is redacted like in the log file";
}

}  // namespace
}  // namespace orvana

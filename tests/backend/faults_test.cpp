// Fault rules: their text, and each way an answer can be made to go wrong, on functions,
// storage paths and sign-in calls.
#include <gtest/gtest.h>

#include <chrono>

#include "backend/fault_rules.h"
#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A rule reads as target:pattern=action, with a number after the action where it takes one and an
// optional @count at the end. Without @count the parsed count is -1, and an action that takes no
// number leaves number at 0.
TEST(FaultRuleText, ReadsEveryActionAndRefusesTypos) {
    struct Case {
        const char* text;
        FaultTarget target;
        const char* pattern;
        FaultAction action;
        std::int64_t number;
        std::int64_t count;
    };
    // The last row shows that only the first colon ends the target:
    // auth:accounts:signInWithIdp=drop gives Auth with the pattern accounts:signInWithIdp. In the
    // hold row number is the first figure, 2048, and the second, 500, has no column here; the
    // timing test at the end of the file covers a hold's pause.
    const Case good[] = {
        {"function:viewerGetClassroomList=status:503", FaultTarget::Function,
         "viewerGetClassroomList", FaultAction::HttpStatus, 503, -1},
        {"function:*=error:UNAUTHENTICATED@2", FaultTarget::Function, "*", FaultAction::ErrorStatus,
         0, 2},
        {"storage:orvana-lab/UserData/*/Viewer.json=empty", FaultTarget::Storage,
         "orvana-lab/UserData/*/Viewer.json", FaultAction::EmptyBody, 0, -1},
        {"storage:*.json=nonjson", FaultTarget::Storage, "*.json", FaultAction::NonJsonBody, 0, -1},
        {"storage:*.mp4=stall:1024", FaultTarget::Storage, "*.mp4", FaultAction::Stall, 1024, -1},
        {"storage:*.mp4=rate:4096@1", FaultTarget::Storage, "*.mp4", FaultAction::RateLimit, 4096,
         1},
        {"storage:*.mp4=hold:2048:500@1", FaultTarget::Storage, "*.mp4", FaultAction::Hold, 2048,
         1},
        {"auth:accounts:signInWithIdp=drop", FaultTarget::Auth, "accounts:signInWithIdp",
         FaultAction::Drop, 0, -1},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        FaultRule rule = FaultRule::Parse(c.text);
        EXPECT_EQ(rule.target, c.target);
        EXPECT_EQ(rule.pattern, c.pattern);
        EXPECT_EQ(rule.action, c.action);
        EXPECT_EQ(rule.number, c.number);
        EXPECT_EQ(rule.count, c.count);
    }
    // The texts cover missing parts, an unknown target or action, an empty pattern, numbers that
    // are absent, malformed or out of range (status:42, rate:0, stall:-1), a number on drop, which
    // takes none, a hold without a usable second figure, and a count that is zero or no number. An
    // exception of an unrelated type, such as std::out_of_range, would fail the check too.
    for (const char* bad :
         {"", "function", "function:x", "network:x=drop", "function:=drop", "function:x=explode",
          "function:x=status", "function:x=status:42", "function:x=status:abc",
          "function:x=error:NOPE", "function:x=drop:3", "function:x=rate:0", "function:x=stall:-1",
          "function:x=hold:10", "function:x=hold:10:0", "function:x=hold:a:5", "function:x=empty@0",
          "function:x=empty@many"}) {
        EXPECT_THROW(FaultRule::Parse(bad), std::invalid_argument) << bad;
    }
}

TEST(FaultRuleMatching, TakesTheFirstRuleWithMatchesLeft) {
    // The order of the rules matters, since the png path below fits both patterns. The star also
    // spans slashes: *.png has to match orvana-lab/a/b.png.
    FaultRules rules({FaultRule::Parse("storage:*.png=status:500@1"),
                      FaultRule::Parse("storage:orvana-lab/*=empty")});
    EXPECT_EQ(rules.Match(FaultTarget::Storage, "orvana-lab/a/b.png")->action,
              FaultAction::HttpStatus);
    // Match changes the state of the rules: the call above spent the single use that @1 allows, so
    // the same path now falls through to the second rule.
    EXPECT_EQ(rules.Match(FaultTarget::Storage, "orvana-lab/a/b.png")->action,
              FaultAction::EmptyBody);
    // This path still fits *.png, but that rule is spent and the other wants the orvana-lab/
    // prefix, so nothing is returned.
    EXPECT_FALSE(rules.Match(FaultTarget::Storage, "other/b.png"));
    // The text fits the second pattern, yet a storage rule must not apply to a function.
    EXPECT_FALSE(rules.Match(FaultTarget::Function, "orvana-lab/x"));
}

TEST(Faults, ReplaceTheAnswerOfAFunction) {
    // Each function has one rule of its own, so the checks below do not use up each other's
    // matches.
    TestBackend backend(
        {"function:getCurrentTime=status:503@1", "function:getViewerVersion=error:UNAVAILABLE",
         "function:viewerGetClassroomList=empty", "function:viewerGetSceneDemo=nonjson",
         "function:creatorGetSceneList=drop"});
    std::string token = backend.TokenFor("s-budi");

    Reply status = backend.Call("getCurrentTime", json::object(), "");
    EXPECT_EQ(status.status, 503);
    EXPECT_EQ(status.text, "Service Unavailable");
    EXPECT_EQ(backend.Call("getCurrentTime", json::object(), "").status,
              200);  // the rule was used up

    // The HTTP status follows from the error name: UNAVAILABLE arrives as 503, with the name
    // repeated in the JSON body. A status rule, as above, sends plain text instead.
    Reply error = backend.Call("getViewerVersion", {{"device", "android"}}, "");
    EXPECT_EQ(error.status, 503);
    EXPECT_EQ(error.json["error"]["status"], "UNAVAILABLE");

    Reply empty = backend.Call("viewerGetClassroomList", json::object(), token);
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.text, "");

    // The fault keeps status 200, so a caller can notice it only by parsing the body; Reply::json
    // stays null for a body that is not JSON.
    Reply html = backend.Call("viewerGetSceneDemo", json::object(), token);
    EXPECT_EQ(html.status, 200);
    EXPECT_TRUE(html.json.is_null());
    EXPECT_NE(html.text.find("<html>"), std::string::npos);

    // The raw client is used because its result converts to false when no response arrived at all,
    // which is what drop must cause.
    auto dropped = backend.Client().Post("/functions/creatorGetSceneList", R"({"data":{}})",
                                         "application/json");
    EXPECT_FALSE(dropped);
    // The server itself is unharmed.
    EXPECT_EQ(backend.Call("viewerGetSceneDemo", {{"language", "english"}}, token).status, 200);
}

TEST(Faults, MatchStoragePathsAndSignInCalls) {
    // The star has to cover two path segments here, t-ayu and the scene folder.
    TestBackend backend({"storage:orvana-lab/UserData/*/photo.png=status:500",
                         "auth:accounts:signInWithIdp=error:INTERNAL"});
    EXPECT_EQ(
        backend.Get("/storage/orvana-lab/UserData/t-ayu/Sistem%20Tata%20Surya/photo.png").status,
        500);
    // A neighbour in the same folder shows that the rule depends on the file name and not just on
    // the folder.
    EXPECT_EQ(
        backend.Get("/storage/orvana-lab/UserData/t-ayu/Sistem%20Tata%20Surya/Viewer.json").status,
        200);
    Reply sign_in = backend.Post("/auth/v1/accounts:signInWithIdp", "{}", "application/json");
    EXPECT_EQ(sign_in.status, 500);
    EXPECT_EQ(sign_in.json["error"]["status"], "INTERNAL");
    // The 400 differs from the fault's 500, so this answer comes from the token call itself
    // refusing the grant type.
    EXPECT_EQ(
        backend.Post("/auth/v1/token", "grant_type=x", "application/x-www-form-urlencoded").status,
        400);
}

TEST(Faults, StallSendsThePromisedBytesThenNothing) {
    // stall:1000 lets 1000 bytes of the body through and then keeps the connection open without
    // sending more.
    TestBackend backend({"storage:*.mp4=stall:1000", "function:getViewerVersion=stall:5"});
    httplib::Client client("127.0.0.1", backend.Port());
    // The stall does not end by itself within the test; this short read timeout makes the client
    // give up. It is set on a separate client so that the fixture's own client keeps its settings.
    client.set_read_timeout(std::chrono::milliseconds(300));
    std::string received;
    std::string length;
    // The two callbacks save the header and the partial body as they arrive, because a failed
    // result carries no response to read them from afterwards.
    auto result = client.Get(
        "/storage/orvana-lab/Videos/clip%201.mp4",
        [&](const httplib::Response& response) {
            length = response.get_header_value("Content-Length");
            return true;
        },
        [&](const char* data, std::size_t size) {
            received.append(data, size);
            return true;
        });
    EXPECT_FALSE(result);
    // The header still announces the full 100000 bytes although 1000 are delivered, so the client
    // sees an incomplete body and not a short file.
    EXPECT_EQ(length, "100000");
    EXPECT_EQ(received.size(), 1000u);
    EXPECT_EQ(received.substr(0, 3), "abc");

    auto call = client.Post("/functions/getViewerVersion", R"({"data":{"device":"android"}})",
                            "application/json");
    EXPECT_FALSE(call);
    // The stalled connections hold no worker once their clients are gone.
    auto start = Clock::now();
    EXPECT_EQ(backend.Get("/storage/orvana-lab/ServerStatus.json").status, 200);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST(Faults, RateLimitDeliversTheWholeBodySlowly) {
    TestBackend backend({"storage:*photo.png=rate:40"});
    auto start = Clock::now();
    Reply reply = backend.Get("/storage/orvana-lab/UserData/t-ayu/Sistem%20Tata%20Surya/photo.png");
    // Get returns once the body has been read whole, so the elapsed time includes the slow
    // delivery. The bound below lies 25 ms under the computed 225 ms.
    auto elapsed = Clock::now() - start;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.text, "0123456789");
    // Ten bytes at forty a second: the last byte is due after 9/40 s.
    EXPECT_GE(elapsed, std::chrono::milliseconds(200));
}

TEST(Faults, HoldPausesTheBodyPartWayThenSendsTheRest) {
    // hold:4:300 sends four of the ten bytes, waits 300 ms and then sends the other six. Unlike a
    // stall, the answer ends up complete, so the text is checked as well as the time.
    TestBackend backend({"storage:*photo.png=hold:4:300"});
    auto start = Clock::now();
    Reply reply = backend.Get("/storage/orvana-lab/UserData/t-ayu/Sistem%20Tata%20Surya/photo.png");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.text, "0123456789");
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace orvana::backend::testing

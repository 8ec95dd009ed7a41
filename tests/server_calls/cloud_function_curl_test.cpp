// An authorised call through the real libcurl transport to a loopback server started by the
// test: the server must receive the headers and the body exactly as the convention built them.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/net/curl_transport.h"
#include "engine/net/http.h"
#include "engine/storage/preferences.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/configuration/viewer_settings.h"
#include "src/server_calls/cloud_function_call.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_data_directory.h"

namespace orvana {
namespace {

using namespace std::chrono_literals;

// Runs a real HTTP server on the loopback address and sends it calls through the libcurl
// transport, once with the accepted token and once with an empty one. The server's handler stores
// what arrived, then answers with an echo of the body or with a 401. The test thread polls until
// the call is done and compares the stored request and the parsed reply with what was filled into
// the form. Handler and test run on different threads and share the stored request under a mutex.
struct Received {
    std::string path, content_type, authorization, body;
};

// The handler captures this, so the object has to stay where it was built while the server runs.
class FunctionServer {
public:
    FunctionServer() {
        server_.Post(
            R"(/functions/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
                {
                    // The inner block releases the lock before the reply is built. Storing comes
                    // ahead of the token check, so a refused call can be inspected too.
                    std::lock_guard lock(mutex_);
                    received_ = {req.path, req.get_header_value("Content-Type"),
                                 req.get_header_value("Authorization"), req.body};
                }
                if (req.get_header_value("Authorization") != "Bearer eyJhbGciOi.eyJzdWIi.c2ln") {
                    res.status = 401;
                    res.set_content(R"({"error":{"status":"UNAUTHENTICATED","message":"no"}})",
                                    "application/json");
                    return;
                }
                // The request body is pasted in unquoted and becomes a nested JSON object, which
                // works as long as the body is itself valid JSON.
                res.set_content(R"({"result":{"echo":)" + req.body + "}}", "application/json");
            });
        // The route is registered before the server starts, so no request can find it missing.
        server_.Start();
    }
    std::string Base() const {
        return "http://127.0.0.1:" + std::to_string(server_.Port()) + "/functions";
    }
    // Returns a copy, so the caller holds no reference into data that the handler may overwrite.
    Received Last() {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    testsupport::LoopbackHttpServer server_;
    std::mutex mutex_;
    Received received_;
};

TEST(CloudFunctionOverHttp, TheServerReceivesTheAuthorisedCallAsSent) {
    testing::TempDataDirectory directory;
    ASSERT_TRUE(engine::PlayerPrefs::Open());
    FunctionServer server;
    // The port is known once the server runs, so the base can be set no earlier than this.
    ASSERT_TRUE(ViewerSettings::Set("cloudFunctionBaseUrl", server.Base()));
    ViewerSettings::Apply();
    // The options are read after Apply, so the transport is built from the settings in force.
    engine::Http::SetTransport(
        std::make_unique<engine::CurlTransport>(ViewerSettings::TransportOptions()));

    struct Case {
        const char* token;
        CloudFunctionCall::Outcome outcome;
    };
    for (const Case c : {Case{"eyJhbGciOi.eyJzdWIi.c2ln", CloudFunctionCall::Outcome::Result},
                         Case{"", CloudFunctionCall::Outcome::HttpError}}) {
        engine::PlayerPrefs::SetString(PrefsKey::JWTToken, c.token);
        OrvanaForm data;
        data.Fill("classroom_code", "123456");
        // The quotes must arrive escaped in the body and survive the echo unchanged.
        data.Fill("language", "Indonesian \"ID\"");
        auto call = CloudFunctionCall::Post("viewerGetClassroomByCode", data);
        // Real network traffic has no fixed number of polls, so the wait is bounded by time. The
        // steady clock does not jump when the system time is changed.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!call->IsDone() && std::chrono::steady_clock::now() < deadline)
            engine::Http::Poll(0.05);
        ASSERT_TRUE(call->IsDone());

        const std::string body =
            R"({"data":{"classroom_code":"123456","language":"Indonesian \"ID\""}})";
        // A finished call means the handler has already stored its request, so this reads the
        // current row and not the previous one.
        const Received received = server.Last();
        EXPECT_EQ(received.path, "/functions/viewerGetClassroomByCode");
        EXPECT_EQ(received.content_type, "application/json");
        // Trailing blanks are not part of a header value on the wire, so "Bearer " arrives as
        // "Bearer".
        EXPECT_EQ(received.authorization, *c.token ? std::string("Bearer ") + c.token : "Bearer");
        EXPECT_EQ(received.body, body);
        EXPECT_EQ(call->GetOutcome(), c.outcome);
        if (c.outcome == CloudFunctionCall::Outcome::Result) {
            EXPECT_EQ(DumpJsonText(call->Result()), R"({"echo":)" + body + "}");
        } else {
            // The HTTP status decides the outcome, yet the error object in the body is still
            // parsed.
            EXPECT_EQ(call->StatusCode(), 401);
            EXPECT_EQ(call->Error().status, "UNAUTHENTICATED");
        }
    }
    // Transport, preferences and settings are shared by the whole process, so they are put back
    // for the tests that follow.
    engine::Http::SetTransport(nullptr);
    engine::PlayerPrefs::Close();
    ViewerSettings::Reset();
    ConstantStrings::Configure({});
}

}  // namespace
}  // namespace orvana

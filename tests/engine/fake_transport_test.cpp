// The fake HTTP transport the tests run on: its reply rules, shapes, delays, chunked and stalled
// bodies, observers and downloads to file, and the request's header rules.
#include "engine/net/fake_transport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/net/http.h"
#include "tests/support/temp_dir.h"

namespace {

using engine::FakeReply;
using engine::FakeTransport;
using engine::Http;
using engine::HttpRequest;
using engine::HttpResult;

// Each test scripts replies on a freshly installed fake transport, sends requests through the
// static Http functions, and then calls Http::Poll by hand to make them progress. Nothing arrives
// between polls, so a test decides exactly how far a request has come when it looks at it. The
// transport and the completion observer are shared by the whole process, so they are set up and
// cleared around each test.
class FakeTransportTest : public ::testing::Test {
protected:
    // The fixture holds a plain pointer to the installed fake; a test that installs another one
    // must not use fake_ afterwards.
    void SetUp() override { fake_ = &FakeTransport::Install(); }
    void TearDown() override {
        // The observer goes first. Replacing a transport reports its unfinished requests at once,
        // and an observer set by a test refers to locals of a body that has already returned.
        Http::SetCompletionObserver({});
        Http::SetTransport(nullptr);
    }

    // Hands back the same request, so that a test can create and send it in one expression and
    // still read its result after polling.
    std::shared_ptr<HttpRequest> Send(std::shared_ptr<HttpRequest> request) {
        Http::Send(request);
        return request;
    }
    // Delays and chunks are counted in polls, so the number of calls is the clock of these tests
    // and no real time has to pass.
    static void PollTimes(int count) {
        for (int i = 0; i < count; ++i)
            Http::Poll(0);
    }

    FakeTransport* fake_ = nullptr;
};

TEST_F(FakeTransportTest, RulesMatchByUrlPrefixAndPredicateInOrderAndAreUsedUp) {
    // Without a count, a rule serves one request. The first request for /x uses up "exact", so the
    // second falls through to "prefix-1"; that is then gone too, and /y reaches the kAlways rule.
    // The POST goes to another host, so the prefix rules pass it by and the predicate takes it.
    fake_->ReplyToUrl("https://a.test/x", FakeReply::Ok("exact"));
    fake_->ReplyToPrefix("https://a.test/", FakeReply::Ok("prefix-1"));
    fake_->ReplyToPrefix("https://a.test/", FakeReply::Ok("prefix-always"), FakeTransport::kAlways);
    fake_->ReplyWhen([](const HttpRequest& r) { return r.Method() == "POST"; },
                     FakeReply::Ok("posted"));

    auto first = Send(HttpRequest::Get("https://a.test/x"));
    auto second = Send(HttpRequest::Get("https://a.test/x"));
    auto third = Send(HttpRequest::Get("https://a.test/y"));
    auto post = Send(HttpRequest::Post("https://b.test/", "{}", "application/json"));
    // A request that no rule matches still finishes, as a connection error whose text names its
    // method and address, so a forgotten rule shows up at once.
    auto unmatched = Send(HttpRequest::Get("https://c.test/nothing"));
    EXPECT_FALSE(first->IsDone()) << "replies arrive at a poll, not inside Send";
    Http::Poll(0);

    EXPECT_EQ(first->Text(), "exact");
    EXPECT_EQ(second->Text(), "prefix-1");
    EXPECT_EQ(third->Text(), "prefix-always");
    EXPECT_EQ(post->Text(), "posted");
    EXPECT_EQ(unmatched->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(unmatched->Error(), "No scripted reply for GET https://c.test/nothing");
    EXPECT_EQ(fake_->Requests().size(), 5u);
    EXPECT_EQ(fake_->RequestsTo("https://a.test/x").size(), 2u);
    EXPECT_EQ(fake_->PendingRules(), 1u);  // only the kAlways rule remains
    EXPECT_EQ(Http::ActiveCount(), 0);
}

TEST_F(FakeTransportTest, ReplyShapesGiveTheMatchingResults) {
    struct Case {
        FakeReply reply;
        // The limit is inclusive: with 100, a body of 100 bytes succeeds and one of 101 bytes
        // fails.
        std::size_t max_bytes;
        HttpResult result;
        long status;
        std::string error;
    };
    // The status is kept apart from the result. The oversized reply still shows 200 although its
    // result is an error, while a network error shows 0 because no response came.
    std::vector<Case> cases = {
        {FakeReply::Ok("body", {{"Content-Type", "text/plain"}}), 100, HttpResult::Success, 200,
         ""},
        {FakeReply::Status(204), 100, HttpResult::Success, 204, ""},
        {FakeReply::Status(404, "missing"), 100, HttpResult::ProtocolError, 404, "HTTP error 404"},
        {FakeReply::Status(500), 100, HttpResult::ProtocolError, 500, "HTTP error 500"},
        {FakeReply::NetworkError("Could not resolve host"), 100, HttpResult::ConnectionError, 0,
         "Could not resolve host"},
        {FakeReply::Ok(std::string(101, 'x')), 100, HttpResult::DataProcessingError, 200,
         "Response larger than 100 bytes"},
        {FakeReply::Ok(std::string(100, 'x')), 100, HttpResult::Success, 200, ""},
    };
    for (const Case& c : cases) {
        // One rule is added and used up per case, so the same address can serve the next case with
        // another reply.
        fake_->ReplyToUrl("https://a.test/", c.reply);
        auto request = HttpRequest::Get("https://a.test/");
        request->SetMaxResponseBytes(c.max_bytes);
        Send(request);
        Http::Poll(0);
        SCOPED_TRACE(c.error);
        EXPECT_EQ(request->Result(), c.result);
        EXPECT_EQ(request->StatusCode(), c.status);
        EXPECT_EQ(request->Error(), c.error);
        // Progress of 1.0 means finished, not successful: the failed cases reach it too.
        EXPECT_EQ(request->Progress(), 1.0);
        // Holds for the oversized reply as well, so bytes beyond the limit are not counted as
        // received.
        EXPECT_LE(request->BytesReceived(), c.max_bytes);
    }
}

TEST_F(FakeTransportTest, ErrorStatusKeepsBodyAndHeaders) {
    fake_->ReplyToUrl("https://a.test/",
                      FakeReply::Status(401, "{\"error\":1}").WithHeader("X-Reason", "token"));
    auto request = Send(HttpRequest::Get("https://a.test/"));
    Http::Poll(0);
    EXPECT_EQ(request->Result(), HttpResult::ProtocolError);
    EXPECT_EQ(request->Text(), "{\"error\":1}");
    // The lookup ignores case, since the reply was given "X-Reason". An absent header is nullopt
    // and not an empty string.
    EXPECT_EQ(request->ResponseHeader("x-reason"), "token");
    EXPECT_EQ(request->ResponseHeader("Missing"), std::nullopt);
}

TEST_F(FakeTransportTest, DelayedReplyArrivesAfterItsPolls) {
    // Three polls pass without a reply and the fourth delivers it.
    fake_->ReplyToUrl("https://a.test/", FakeReply::Ok("late").DelayPolls(3));
    auto request = Send(HttpRequest::Get("https://a.test/"));
    PollTimes(3);
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(Http::ActiveCount(), 1);
    Http::Poll(0);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Text(), "late");
}

TEST_F(FakeTransportTest, ChunkedBodyReportsProgressBelowOneUntilDone) {
    // 1000 bytes in chunks of 250 take four polls. After three of them 750 bytes are in, and the
    // fourth brings the last chunk and finishes the request.
    fake_->ReplyToUrl("https://a.test/", FakeReply::Ok(std::string(1000, 'a')).ChunkBytes(250));
    auto request = Send(HttpRequest::Get("https://a.test/"));
    EXPECT_EQ(request->Progress(), 0.0);
    std::vector<double> seen;
    for (int i = 0; i < 3; ++i) {
        Http::Poll(0);
        seen.push_back(request->Progress());
    }
    // Quarters are exact in binary floating point, so comparing with == works here.
    EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75}));
    EXPECT_EQ(request->BytesReceived(), 750u);
    Http::Poll(0);
    EXPECT_EQ(request->Result(), HttpResult::Success);
    EXPECT_EQ(request->Progress(), 1.0);
}

TEST_F(FakeTransportTest, StalledDownloadStaysBelowOneAndAbortEndsIt) {
    fake_->ReplyToUrl("https://a.test/",
                      FakeReply::Ok(std::string(1000, 'a')).StallAfterBytes(400));
    auto request = Send(HttpRequest::Get("https://a.test/"));
    // Far more polls than the body would need, which shows that the stall does not end by itself:
    // 400 of 1000 bytes stay at 0.4.
    PollTimes(10);
    EXPECT_FALSE(request->IsDone());
    EXPECT_DOUBLE_EQ(request->Progress(), 0.4);

    request->Abort();
    // The abort takes effect inside the call, with no poll in between.
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_EQ(Http::ActiveCount(), 0);
    request->Abort();  // a second abort changes nothing
    EXPECT_EQ(request->Error(), "Request aborted");
}

TEST_F(FakeTransportTest, ObserverSeesEachFinishedRequestOnce) {
    std::vector<std::string> seen;
    Http::SetCompletionObserver([&](const HttpRequest& r) {
        seen.push_back(r.Method() + " " + r.Url() + " " + std::to_string(r.StatusCode()) + " " +
                       std::string(engine::ToString(r.Result())) + " " +
                       std::to_string(r.BytesReceived()));
        // A request sent from inside the observer is carried and reported later.
        if (r.Url() == "https://a.test/first")
            Send(HttpRequest::Get("https://a.test/chained"));
    });
    fake_->ReplyToPrefix("https://a.test/", FakeReply::Ok("abc"), FakeTransport::kAlways);
    Send(HttpRequest::Get("https://a.test/first"));
    auto aborted = Send(HttpRequest::Get("https://a.test/aborted"));
    // The result is set at once, but the report waits for a poll: in the list below it comes after
    // the first request, which could not finish before polling began.
    aborted->Abort();
    PollTimes(3);
    // The aborted request has status 0 and no bytes because its reply had not been delivered.
    EXPECT_EQ(seen, (std::vector<std::string>{"GET https://a.test/first 200 Success 3",
                                              "GET https://a.test/aborted 0 ConnectionError 0",
                                              "GET https://a.test/chained 200 Success 3"}));
}

TEST_F(FakeTransportTest, RequestIsSentOnlyOnce) {
    // The rule never runs out, so a request sent again would find a reply; the count of one below
    // therefore comes from Send itself.
    fake_->ReplyToPrefix("https://a.test/", FakeReply::Ok("x"), FakeTransport::kAlways);
    auto request = Send(HttpRequest::Get("https://a.test/"));
    // Sent again while still under way, and once more below after it has finished; neither reaches
    // the transport.
    Send(request);
    Http::Poll(0);
    Send(request);
    EXPECT_EQ(fake_->Requests().size(), 1u);
}

TEST_F(FakeTransportTest, ReplacingTheTransportEndsItsRequests) {
    // The long delay keeps the request unfinished until the transport is replaced.
    fake_->ReplyToUrl("https://a.test/", FakeReply::Ok("").DelayPolls(100));
    auto request = Send(HttpRequest::Get("https://a.test/"));
    int reported = 0;
    Http::SetCompletionObserver([&](const HttpRequest&) { ++reported; });
    FakeTransport::Install();
    EXPECT_EQ(reported, 1) << "reported at once, not at some later poll";
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_EQ(request->Error(), "Request aborted");
}

TEST_F(FakeTransportTest, DownloadToFileRenamesOnSuccessOnly) {
    testsupport::TempDir dir;
    // Nine bytes in chunks of 4 arrive as 4, 4 and 1, so the download is unfinished after two
    // polls and complete after the third.
    fake_->ReplyToUrl("https://a.test/ok", FakeReply::Ok("file body").ChunkBytes(4));
    fake_->ReplyToUrl("https://a.test/empty", FakeReply::Ok(""));
    fake_->ReplyToUrl("https://a.test/missing", FakeReply::Status(404, "not here"));
    fake_->ReplyToUrl("https://a.test/big", FakeReply::Ok(std::string(64, 'b')));
    // Stalls after 3 of 7 bytes and would wait forever, so the test has to abort it.
    fake_->ReplyToUrl("https://a.test/cut", FakeReply::Ok("partial").StallAfterBytes(3));

    auto download = [&](const std::string& name, std::size_t max_bytes = 1000) {
        auto request = HttpRequest::Get("https://a.test/" + name);
        // The test never creates "sub"; the download has to do so itself.
        request->DownloadToFile(dir / "sub" / name);
        request->SetMaxResponseBytes(max_bytes);
        return Send(request);
    };
    auto ok = download("ok");
    auto empty = download("empty");
    auto missing = download("missing");
    auto big = download("big", 10);
    auto cut = download("cut");
    PollTimes(2);
    EXPECT_FALSE(ok->IsDone());
    EXPECT_FALSE(std::filesystem::exists(dir / "sub" / "ok")) << "no half file at the final path";
    PollTimes(2);
    cut->Abort();

    EXPECT_EQ(ok->Result(), HttpResult::Success);
    EXPECT_EQ(ok->Text(), "") << "a streamed body is not kept in memory";
    EXPECT_EQ(ok->BytesReceived(), 9u);
    EXPECT_EQ(empty->Result(), HttpResult::Success);
    EXPECT_EQ(missing->Result(), HttpResult::ProtocolError);
    EXPECT_EQ(big->Result(), HttpResult::DataProcessingError);
    EXPECT_EQ(cut->Result(), HttpResult::ConnectionError);
    // An empty body still produces a file. The three failed downloads leave neither a final file
    // nor a temporary one.
    EXPECT_EQ(dir.Entries("sub"), (std::vector<std::string>{"empty", "ok"}))
        << "temporary files are removed";
    std::ifstream in(dir / "sub" / "ok");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "file body");
}

TEST(HttpRequestTest, HeadersReplaceByNameAndRefuseLineBreaks) {
    auto request = HttpRequest::Post("https://a.test/", "{}", "application/json");
    EXPECT_TRUE(request->SetHeader("Authorization", "Bearer one"));
    // The name matches without regard to case. The new value replaces the old one, while the entry
    // keeps its place and its first spelling, "Authorization".
    EXPECT_TRUE(request->SetHeader("authorization", "Bearer "));
    // A line break in a value would start a new header line on the wire. SetHeader returns false
    // and the list stays as it was.
    EXPECT_FALSE(request->SetHeader("X-Evil", "a\r\nHost: elsewhere"));
    EXPECT_FALSE(request->SetHeader("Bad\nName", "v"));
    EXPECT_EQ(request->RequestHeaders(), (engine::HttpHeaders{{"Content-Type", "application/json"},
                                                              {"Authorization", "Bearer "}}));
    EXPECT_EQ(request->Method(), "POST");
    EXPECT_EQ(request->Body(), "{}");
}

}  // namespace

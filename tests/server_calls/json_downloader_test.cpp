// JSONDownloader: which file it fetches, the reloading object while it runs, and the hand-over
// of the finished request.
#include "src/server_calls/json_downloader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/call_fixture.h"

namespace orvana {
namespace {

using engine::FakeReply;

// Runs a downloader against scripted replies and records each finished request as one line:
// address, result and text, joined by blanks. The fixture wires it to a reload object and a
// loading text, both optional to the download's outcome, and the tests step frames to see these
// change before, during and after the request. Success and failure reach the same hook, so the
// recorded lines are how the tests tell them apart.
class StatusDownloader : public JSONDownloader {
public:
    std::vector<std::string> received;

protected:
    void processData(const std::shared_ptr<engine::HttpRequest>& request) override {
        received.push_back(request->Url() + " " + std::string(engine::ToString(request->Result())) +
                           " " + request->Text());
    }
};

struct JSONDownloaderTest : testing::CallTest {
    StatusDownloader* downloader = nullptr;
    engine::GameObject* reload = nullptr;
    engine::Text* details = nullptr;

    // The base class is set up first, before its world is used to create objects.
    void SetUp() override {
        CallTest::SetUp();
        downloader = world.CreateGameObject("Status")->AddComponent<StatusDownloader>();
        downloader->directory = "http://127.0.0.1:8080/storage/orvana-lab/";
        downloader->filename = "ServerStatus.json";
        downloader->testFilename = "ServerStatusTest.json";
        reload = world.CreateGameObject("Reload");
        // Starts hidden, so a visible object can be put down to RetrieveData.
        reload->SetActive(false);
        downloader->_reloadObject = reload;
        details = world.CreateGameObject("Details")->AddComponent<engine::Text>();
        // A text that is not empty, so that clearing it at the end can be observed.
        details->SetText("Checking server");
        downloader->_loadingDetails = details;
    }
};

TEST_F(JSONDownloaderTest, ShowsTheReloadObjectWhileLoadingThenHandsOverTheRequest) {
    fake->ReplyToUrl("http://127.0.0.1:8080/storage/orvana-lab/ServerStatus.json",
                     FakeReply::Ok(R"({"status":"OK"})").DelayPolls(2));
    downloader->RetrieveData();
    // The object appears within RetrieveData itself, before any frame has run.
    EXPECT_TRUE(reload->ActiveSelf());
    EXPECT_TRUE(downloader->IsDownloading());
    // Two frames do not outlast a delay of two polls; after two more the request has been handed
    // over and the display reset.
    Frames(2);
    EXPECT_TRUE(reload->ActiveSelf());
    EXPECT_EQ(details->GetText(), "Checking server");
    EXPECT_TRUE(downloader->received.empty());
    Frames(2);
    EXPECT_FALSE(reload->ActiveSelf());
    EXPECT_EQ(details->GetText(), "");
    EXPECT_EQ(downloader->received,
              std::vector<std::string>{
                  "http://127.0.0.1:8080/storage/orvana-lab/ServerStatus.json Success "
                  R"({"status":"OK"})"});
    EXPECT_FALSE(downloader->IsDownloading());
}

TEST_F(JSONDownloaderTest, LeavingTheScreenCancelsTheDownload) {
    // A delay of 100 polls keeps the request in flight when its object is destroyed after one
    // frame.
    fake->ReplyToUrl("http://127.0.0.1:8080/storage/orvana-lab/ServerStatus.json",
                     FakeReply::Ok(R"({"status":"OK"})").DelayPolls(100));
    downloader->RetrieveData();
    Frames(1);
    ASSERT_EQ(fake->Requests().size(), 1u);
    // Destroying the game object takes the component with it, so downloader must not be used after
    // this. The request is checked through the transport's own list.
    world.Destroy(&downloader->GetGameObject());
    Frames(1);
    EXPECT_TRUE(fake->Requests()[0]->IsDone());
    EXPECT_EQ(fake->Requests()[0]->Error(), "Request aborted");
}

TEST_F(JSONDownloaderTest, TestModeFetchesTheTestFileAndFailuresAreHandedOverToo) {
    downloader->isTestMode = true;
    downloader->_reloadObject = nullptr;  // optional
    fake->ReplyToUrl("http://127.0.0.1:8080/storage/orvana-lab/ServerStatusTest.json",
                     FakeReply::Status(404, "missing"));
    downloader->RetrieveData();
    Frames(3);
    ASSERT_EQ(downloader->received.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The blank at the end of the prefix shows that nothing, such as a query, follows the file
    // name.
    EXPECT_EQ(downloader->received[0].rfind(
                  "http://127.0.0.1:8080/storage/orvana-lab/ServerStatusTest.json ", 0),
              0u);
    // The body of the 404 reaches the hook, not just the fact that the request failed.
    EXPECT_NE(downloader->received[0].find("missing"), std::string::npos);
}

}  // namespace
}  // namespace orvana

// One scene load through the real HTTP client, against a small server on the loopback interface
// that plays the storage bucket.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/net/curl_transport.h"
#include "load_test_environment.h"
#include "tests/support/loopback_http_server.h"

namespace orvana {
namespace {

using namespace std::chrono_literals;

// Answers GET requests below the storage prefix with one fixed document and records the path and
// Expect header of each. The handler runs on the server's threads while the test reads from its
// own, so both lists are touched only under mutex_.
class StorageServer {
public:
    explicit StorageServer(std::string document) : document_(std::move(document)) {
        server_.Get(R"(/storage/orvana-lab/UserData/.*)", [this](const httplib::Request& req,
                                                                 httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                paths_.push_back(req.path);
                // A request without the header still adds an entry, which keeps expect_ as long as
                // paths_.
                expect_.push_back(req.has_header("Expect") ? req.get_header_value("Expect")
                                                           : "<none>");
            }
            res.set_content(document_, "application/json");
        });
        // The route is registered first, so it is in place before a request can arrive; Port() is
        // read only after this.
        server_.Start();
    }

    std::string Base() const {
        return "http://127.0.0.1:" + std::to_string(server_.Port()) + "/storage/";
    }
    // Returns a copy made under the lock, so the caller can go on reading while the server
    // records.
    std::vector<std::string> Paths() {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    std::vector<std::string> ExpectHeaders() {
        std::lock_guard lock(mutex_);
        return expect_;
    }

private:
    std::string document_;
    testsupport::LoopbackHttpServer server_;
    std::mutex mutex_;
    std::vector<std::string> paths_;
    std::vector<std::string> expect_;
};

TEST(LoadDriverOverHttpTest, LoadsASceneWithSpacesInItsNameFromALoopbackServer) {
    testing::LoadTestEnvironment env;
    const std::string document =
        R"({"name":"Sistem Tata Surya","uid":"u-1","player":{"position":{"x":1,"y":0,"z":2}}})";
    StorageServer server(document);
    // Base() writes the port into the address, so port zero shows up as ":0/" and ends the test
    // before a client tries it.
    ASSERT_TRUE(server.Base().find(":0/") == std::string::npos) << "no port could be bound";
    ViewerSettings addresses;
    addresses.cloudFunctionBaseUrl = "http://127.0.0.1:1/functions/";
    addresses.storageBaseUrl = server.Base();
    ConstantStrings::Configure(addresses);
    // Replaces the fake transport that env installed, so this has to follow env and come before
    // the load.
    engine::Http::SetTransport(std::make_unique<engine::CurlTransport>());
    testing::LoadTestEnvironment::ChooseScene("Sistem Tata Surya", "author 1");

    // Real time passes here; the network phase waits briefly for the socket instead of spinning.
    engine::World world;
    world.SetNetworkPhase([] { engine::Http::Poll(0.01); });
    testing::ViewerFixtureScreen::Register(world);
    world.LoadScene(testing::ViewerFixtureScreen::kName);
    world.Step();
    // The limit is in clock time because a frame may wait on the socket. An open dialog also ends
    // the loop, so a failed load reports its message instead of using up ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto* loader = testing::ViewerFixtureScreen::Loader(world);
    while (!loader->IsFinishedSettingUp() && !env.dialogs->IsOpen() &&
           std::chrono::steady_clock::now() < deadline)
        world.Step();

    ASSERT_TRUE(loader->IsFinishedSettingUp())
        << (env.dialogs->IsOpen() ? env.dialogs->Current()->message : "timed out");
    EXPECT_EQ(server.Paths(),
              std::vector<std::string>{"/storage/orvana-lab/UserData/author 1/Sistem Tata Surya/"
                                       "Viewer.json"})
        << "the server decodes the percent-encoded segments back to the names";
    // The request carries an empty Expect header, which the server reads as none: no
    // expect-continue handshake.
    EXPECT_EQ(server.ExpectHeaders(), std::vector<std::string>{"<none>"});
    EXPECT_EQ(testing::LoadTestEnvironment::SavedSceneDocument("Sistem Tata Surya"),
              Json::parse(document));
    // The document puts the player at y 0 and z 2; the body ends at y 1.6 and z 2, so its height
    // is not simply the document's value.
    const engine::Vector3 body = world.Find("Player")->GetTransform().Position();
    EXPECT_NEAR(body.y, 1.6f, 1e-4);
    EXPECT_NEAR(body.z, 2.0f, 1e-4);
    // Closes the kept-alive connection, so the server stops without waiting for it.
    engine::Http::SetTransport(nullptr);
}

}  // namespace
}  // namespace orvana

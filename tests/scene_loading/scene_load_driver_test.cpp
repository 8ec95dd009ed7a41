// The scene load driver: the document online and offline, the chain, the completion signals and
// every way a load stops at a dialog that leads back to the gallery.
#include "src/scene_loading/scene_load_driver.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "engine/storage/archive_cache.h"
#include "engine/storage/file_io.h"
#include "load_test_environment.h"
#include "src/scene_loading/scene_data_load_process.h"

namespace orvana {
namespace {

using testing::LoadTestEnvironment;
using testing::TestWorld;
using testing::ViewerFixtureScreen;
using Driver = LoadAssetsFromPersistenceFile;

Json FixtureDocument() {
    auto text =
        engine::ReadWholeFile(ORVANA_SOURCE_DIR "/tests/scene_loading/fixtures/Viewer.json");
    EXPECT_TRUE(text.has_value());
    Json tree;
    EXPECT_TRUE(ParseJsonText(text.value_or("{}"), tree));
    return tree;
}

// A small document whose player stands at (x, 0, 0).
Json DocumentWithPlayerAt(float x) {
    return Json::parse(R"({"name":"S","uid":"u","player":{"position":{"x":)" + std::to_string(x) +
                       R"(,"y":0,"z":0},"rotation":{"x":0,"y":90,"z":0}}})");
}

void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

class LoadDriverTest : public ::testing::Test {
protected:
    // Opens the screen; its load starts in the next frame.
    void Open(std::function<void(Driver&)> configure = {}) {
        ViewerFixtureScreen::Register(world, [this, configure](Driver& driver) {
            driver._onLoadAssetFinished.AddListener([this] { ++completions; });
            if (configure)
                configure(driver);
        });
        world.LoadScene(ViewerFixtureScreen::kName);
        world.Step();
    }
    Driver* Loader() const { return ViewerFixtureScreen::Loader(world); }
    engine::GameObject* Player() const { return world.Find("Player"); }
    bool Finished() const { return Driver::IsFinishLoading(); }
    // The flag is process-wide; the screen's own driver tells when this load has ended.
    bool LoadEnded() const { return Loader() && Loader()->IsFinishedSettingUp(); }

    LoadTestEnvironment env;
    TestWorld world;
    int completions = 0;
};

TEST_F(LoadDriverTest, OnlineLoadFetchesTheDocumentSavesItAndRunsTheChain) {
    const Json document = FixtureDocument();
    LoadTestEnvironment::SaveSceneDocument("Sistem Tata Surya", DocumentWithPlayerAt(9));
    LoadTestEnvironment::ChooseScene("Sistem Tata Surya", "author-001");
    env.fake->ReplyToPrefix(testing::kStorageBase, engine::FakeReply::Ok(document.dump()));

    std::vector<double> reported;
    engine::ScopedConnection<double> finished(
        Driver::AnyLoadFinished(),
        Driver::AnyLoadFinished().AddListener([&](double ms) { reported.push_back(ms); }));
    Open();
    world.Step();
    EXPECT_FALSE(Finished()) << "a load under way is not finished";
    ASSERT_TRUE(world.StepUntil([&] { return LoadEnded(); }));
    EXPECT_TRUE(Finished());
    world.StepFrames(5);

    // The document first; the scene's media follow (their tests are the media steps').
    ASSERT_GE(env.fake->Requests().size(), 1u);
    const engine::HttpRequest& request = *env.fake->Requests().front();
    EXPECT_EQ(request.Method(), "GET");
    EXPECT_TRUE(std::regex_match(
        request.Url(), std::regex(R"(http://storage\.test/orvana-lab/UserData/author-001/)"
                                  R"(Sistem%20Tata%20Surya/Viewer\.json\?p=[1-7]\d{6}[1-7]\d{6})")))
        << request.Url();
    EXPECT_EQ(request.RequestHeader("Expect"), std::optional<std::string>(""));

    EXPECT_EQ(LoadTestEnvironment::SavedSceneDocument("Sistem Tata Surya"), document)
        << "every online load rewrites the saved copy";
    const std::filesystem::path saved = Driver::SavedSceneDirectory("Sistem Tata Surya");
    EXPECT_EQ(saved.filename(), "Sistem Tata Surya");
    EXPECT_EQ(saved.parent_path().filename(), "SavedScenes");

    // The first step placed the body 1.6 above the document's start point and turned the light.
    ExpectNear(Player()->GetTransform().Position(), {0, 1.6f, -3.5f});
    ExpectNear(Player()->GetTransform().EulerAngles(), {0, 180, 0});
    ExpectNear(world.Find("Light")->GetTransform().EulerAngles(), {50, 330, 0});
    const auto& data = Loader()->CurrentlyLoadedData();
    ASSERT_TRUE(data->LoadedSceneInfo.has_value());
    EXPECT_EQ(data->LoadedSceneInfo->uid, "scn-7f3a9c");
    // The third step: 1 music + 2 x 2 objects + 7 interactions + 1 + 1 + 1 media.
    EXPECT_EQ(RadialProgressBar::Find(world)->totalObjectsNumber, 15);
    // The information line names the last file the media steps fetched.
    EXPECT_EQ(RadialProgressBar::Find(world)->InfoText->GetText(), "7_launch.mp4");

    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(Loader()->IsFinishedSettingUp());
    EXPECT_FALSE(Loader()->IsOffline());
    EXPECT_TRUE(env.EventsNamed("Assets Loading Network Error").empty());
    const auto durations = env.EventsNamed("Assets Loading Data");
    ASSERT_EQ(durations.size(), 1u);
    ASSERT_EQ(durations[0].parameters.size(), 1u);
    EXPECT_EQ(durations[0].parameters[0].first, "Load Duration");
    const double ms = std::get<double>(durations[0].parameters[0].second);
    EXPECT_EQ(ms, Driver::LastLoadDurationMilliseconds());
    EXPECT_GT(ms, 0);
    EXPECT_EQ(ms, std::floor(ms)) << "whole milliseconds";
    EXPECT_EQ(reported, std::vector<double>{ms});
    EXPECT_TRUE(env.dialogs->History().empty());
}

TEST_F(LoadDriverTest, OfflineRunsOnTheSavedDocumentWithoutARequest) {
    // Keys out of the record's order: the chain reads the saved tree written back as text.
    const Json saved = Json::parse(
        R"({"assets":{"bgms":[{"name":"m"}]},"player":{"position":{"x":2,"y":0,"z":0}},"uid":"u1"})");
    LoadTestEnvironment::SaveSceneDocument("Offline Scene", saved);
    LoadTestEnvironment::ChooseScene("Offline Scene", "author", /*offline=*/true);

    Open();
    ASSERT_TRUE(world.StepUntil([&] { return LoadEnded(); }));

    EXPECT_TRUE(env.fake->Requests().empty());
    EXPECT_TRUE(Loader()->IsOffline());
    EXPECT_EQ(Loader()->CurrentlyLoadedData()->JsonString, DumpJsonText(saved));
    ExpectNear(Player()->GetTransform().Position(), {2, 1.6f, 0});
    EXPECT_EQ(RadialProgressBar::Find(world)->totalObjectsNumber, 1) << "only the music unit";
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(env.EventsNamed("Assets Loading Data").size(), 1u);
}

TEST_F(LoadDriverTest, RefreshFlagClearsTheArchiveCacheOnce) {
    LoadTestEnvironment::SaveSceneDocument("S", DocumentWithPlayerAt(0));
    LoadTestEnvironment::ChooseScene("S", "a", /*offline=*/true);
    const std::filesystem::path cached = engine::ArchiveCache::Directory() / "models-tree";
    ASSERT_EQ(engine::WriteFileAtomically(cached, "archive"), "");
    engine::PlayerPrefs::SetBool(PrefsKey::ShouldRefreshAssetBundle, true);

    Open();
    ASSERT_TRUE(world.StepUntil([&] { return LoadEnded(); }));
    EXPECT_FALSE(std::filesystem::exists(cached));
    EXPECT_FALSE(engine::PlayerPrefs::GetBool(PrefsKey::ShouldRefreshAssetBundle));

    ASSERT_EQ(engine::WriteFileAtomically(cached, "archive"), "");
    world.LoadScene(ViewerFixtureScreen::kName);  // the next viewer visit
    world.Step();
    ASSERT_TRUE(world.StepUntil([&] { return LoadEnded(); }));
    EXPECT_TRUE(std::filesystem::exists(cached)) << "cleared once, not on every load";
}

TEST_F(LoadDriverTest, HooksRunAtTheirPlaceInTheLoad) {
    std::vector<std::string> order;
    int initializingFrames = 3;
    engine::Vector3 quizPosition{};
    LoadTestEnvironment::ChooseScene("S", "a");
    env.fake->ReplyToPrefix(testing::kStorageBase,
                            engine::FakeReply::Ok(DocumentWithPlayerAt(4).dump()));

    Open([&](Driver& driver) {
        driver.enterBlankSkyState = [&](engine::GameObject* sphere) {
            order.push_back("blank sky: " + (sphere ? sphere->Name() : std::string("none")));
        };
        driver.isArchiveLoaderInitializing = [&] {
            if (initializingFrames == 0)
                return false;
            order.push_back("archive loader busy, requests: " +
                            std::to_string(env.fake->Requests().size()));
            --initializingFrames;
            return true;
        };
        driver.playerStartHooks.initializePlayer = [&] { order.push_back("initialize player"); };
        driver.playerStartHooks.setQuizStartingCondition = [&](const engine::Vector3& position,
                                                               const engine::Quaternion&) {
            quizPosition = position;
            order.push_back("quiz start");
        };
    });
    ASSERT_TRUE(world.StepUntil([&] { return LoadEnded(); }));

    EXPECT_EQ(order, (std::vector<std::string>{
                         "blank sky: Gallery Sphere", "archive loader busy, requests: 0",
                         "archive loader busy, requests: 0", "archive loader busy, requests: 0",
                         "initialize player", "quiz start"}));
    ExpectNear(quizPosition, {4, 1.6f, 0});
}

TEST_F(LoadDriverTest, LeavingTheScreenDuringTheRequestCancelsIt) {
    LoadTestEnvironment::ChooseScene("S", "a");
    env.fake->ReplyToPrefix(testing::kStorageBase,
                            engine::FakeReply::Ok(DocumentWithPlayerAt(0).dump()).DelayPolls(1000));
    Open();
    ASSERT_TRUE(world.StepUntil([&] { return !env.fake->Requests().empty(); }));
    const auto request = env.fake->Requests().front();

    world.LoadScene("Gallery");
    world.StepFrames(3);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_TRUE(env.dialogs->History().empty()) << "a load that was left shows nothing";
    EXPECT_FALSE(Finished());
}

// --- the load stops at a dialog whose one button leads back to the gallery

struct FailureCase {
    const char* name;
    bool offline;
    std::optional<engine::FakeReply> reply;  // online cases
    std::optional<std::string> savedBytes;   // raw "scene.dat" instead of a saved document
    std::string_view message;
    std::string_view button;
    std::vector<std::string> logFileLines;  // expected among the log file's texts
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadFailureTest : public LoadDriverTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoadFailureTest, ShowsItsDialogKeepsTheSavedCopyAndLeadsToTheGallery) {
    const FailureCase& c = GetParam();
    const Json previous = DocumentWithPlayerAt(7);
    if (c.savedBytes) {
        ASSERT_EQ(engine::WriteFileAtomically(
                      std::filesystem::path(Driver::SavedSceneDirectory("S")) / "scene.dat",
                      *c.savedBytes),
                  "");
    } else if (!c.offline) {
        LoadTestEnvironment::SaveSceneDocument("S", previous);
    }
    LoadTestEnvironment::ChooseScene("S", "a", c.offline);
    if (c.reply)
        env.fake->ReplyToPrefix(testing::kStorageBase, *c.reply);

    Open();
    ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }));
    world.StepFrames(10);

    const engine::Dialog* dialog = env.dialogs->Current();
    EXPECT_EQ(dialog->message, c.message);
    EXPECT_EQ(dialog->buttons, std::vector<std::string>{std::string(c.button)});
    EXPECT_EQ(env.dialogs->History().size(), 1u);
    EXPECT_FALSE(Finished());
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(Loader()->CurrentlyLoadedData()->LoadedSceneInfo.has_value())
        << "the chain did not run";
    EXPECT_TRUE(env.EventsNamed("Assets Loading Data").empty());
    for (const std::string& line : c.logFileLines)
        EXPECT_NE(std::find(env.LogFile().begin(), env.LogFile().end(), line), env.LogFile().end())
            << line;
    if (!c.offline && !c.savedBytes) {
        EXPECT_EQ(LoadTestEnvironment::SavedSceneDocument("S"), previous)
            << "the copy of the last good visit stays";
    }

    EXPECT_TRUE(env.dialogs->Press(c.button));
    world.StepFrames(2);
    EXPECT_EQ(world.ActiveScreen(), "Gallery");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFailureTest,
    ::testing::Values(
        FailureCase{"network error",
                    false,
                    engine::FakeReply::NetworkError("Could not resolve host"),
                    std::nullopt,
                    Driver::kNetworkErrorMessage,
                    "Okay",
                    {"Load Asset Error : Could not resolve host\n"}},
        FailureCase{"empty reply",
                    false,
                    engine::FakeReply::Ok(""),
                    std::nullopt,
                    Driver::kEmptyReplyMessage,
                    "Retry Login",
                    {}},
        FailureCase{"offline without saved copy",
                    true,
                    std::nullopt,
                    std::nullopt,
                    Driver::kNotDownloadedMessage,
                    "Okay",
                    {}},
        FailureCase{"reply is not JSON",
                    false,
                    engine::FakeReply::Ok("<html>busy</html>"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document is not readable\n"}},
        FailureCase{"reply root is not an object",
                    false,
                    engine::FakeReply::Ok("[1, 2, 3]"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document is not readable\n"}},
        FailureCase{"error status with a JSON body",
                    false,
                    engine::FakeReply::Status(404, R"({"error":"not found"})"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document request failed with HTTP status 404\n"}},
        // Only a 200 reply is the document; a JSON object with another success status is not.
        FailureCase{"partial content",
                    false,
                    engine::FakeReply::Status(206, R"({"name":"part"})"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document request failed with HTTP status 206\n"}},
        FailureCase{"no content with a body",
                    false,
                    engine::FakeReply::Status(204, R"({"name":"none"})"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document request failed with HTTP status 204\n"}},
        FailureCase{"redirect without location",
                    false,
                    engine::FakeReply::Status(302, R"({"name":"moved"})"),
                    std::nullopt,
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Scene document request failed with HTTP status 302\n"}},
        FailureCase{"empty server failure",
                    false,
                    engine::FakeReply::Status(502, ""),
                    std::nullopt,
                    Driver::kNetworkErrorMessage,
                    "Okay",
                    {"Load Asset Error : HTTP error 502\n"}},
        FailureCase{"offline saved copy is damaged",
                    true,
                    std::nullopt,
                    std::string("\xff\x00garbage", 9),
                    Driver::kUnreadableMessage,
                    "Okay",
                    {"Load Asset Error : Saved scene document is not readable\n"}}),
    [](const auto& test_info) {
        std::string name = test_info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(LoadDriverTest, NetworkErrorIsReportedToAnalyticsAndTheEngineLog) {
    LoadTestEnvironment::ChooseScene("S", "a");
    env.fake->ReplyToPrefix(testing::kStorageBase,
                            engine::FakeReply::NetworkError("Connection timed out"));
    Open();
    ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }));

    const auto events = env.EventsNamed("Assets Loading Network Error");
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].parameters.size(), 1u);
    EXPECT_EQ(events[0].parameters[0].first, "network Error");
    EXPECT_EQ(env.engineErrors, std::vector<std::string>{"error : Connection timed out"});
}

TEST_F(LoadDriverTest, OversizedDocumentIsRefusedAndTheSavedCopyStays) {
    const Json previous = DocumentWithPlayerAt(7);
    LoadTestEnvironment::SaveSceneDocument("S", previous);
    LoadTestEnvironment::ChooseScene("S", "a");
    std::string huge = R"({"name":")";
    huge.append(Driver::kMaxSceneDocumentBytes, 'x');
    huge.append(R"("})");
    env.fake->ReplyToPrefix(testing::kStorageBase, engine::FakeReply::Ok(std::move(huge)));

    Open();
    ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }));
    EXPECT_EQ(env.dialogs->Current()->message, Driver::kUnreadableMessage);
    EXPECT_EQ(LoadTestEnvironment::SavedSceneDocument("S"), previous);
    EXPECT_FALSE(Loader()->CurrentlyLoadedData()->LoadedSceneInfo.has_value());
}

TEST_F(LoadDriverTest, EmptyReplyAsksTheGalleryToSignOut) {
    LoadTestEnvironment::ChooseScene("S", "a");
    env.fake->ReplyToPrefix(testing::kStorageBase, engine::FakeReply::Ok(""));
    Open();
    ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }));
    EXPECT_EQ(engine::PlayerPrefs::GetString(PrefsKey::ShouldLogout), "true");
}

TEST_F(LoadDriverTest, EmptyServerFailureKeepsTheSession) {
    LoadTestEnvironment::ChooseScene("S", "a");
    for (long status : {500, 502, 503, 504}) {
        SCOPED_TRACE(status);
        env.fake->ReplyToPrefix(testing::kStorageBase, engine::FakeReply::Status(status, ""));
        Open();
        ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }));
        EXPECT_EQ(env.dialogs->Current()->message, Driver::kNetworkErrorMessage);
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(PrefsKey::ShouldLogout));
        ASSERT_TRUE(env.dialogs->Press("Okay"));
        world.StepFrames(2);
    }
    EXPECT_EQ(env.EventsNamed("Assets Loading Network Error").size(), 4u);
}

TEST_F(LoadDriverTest, AnUnusableArchiveCacheIsReportedOnceInsteadOfWaiting) {
    LoadTestEnvironment::SaveSceneDocument("S", DocumentWithPlayerAt(0));
    LoadTestEnvironment::ChooseScene("S", "a", /*offline=*/true);
    std::filesystem::remove_all(engine::ArchiveCache::Directory());
    ASSERT_EQ(engine::WriteFileAtomically(engine::ArchiveCache::Directory(), "not a folder"), "");

    Open();
    ASSERT_TRUE(world.StepUntil([&] { return env.dialogs->IsOpen(); }, 10));
    world.StepFrames(30);
    EXPECT_EQ(env.dialogs->History().size(), 1u);
    EXPECT_EQ(env.dialogs->Current()->message, Driver::kUnreadableMessage);
    const auto reported = std::count_if(env.LogFile().begin(), env.LogFile().end(), [](auto& t) {
        return t.starts_with("Load Asset Error : Archive cache unusable: ");
    });
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(Finished());
}

// --- addresses, saved directories and the total of units

TEST(SceneLocationsTest, NamesBecomeOneEncodedSegmentAndOneSafeDirectory) {
    LoadTestEnvironment env;
    struct Case {
        std::string author, scene, addressTail;
    };
    const std::vector<Case> cases = {
        {"author-001", "Sistem Tata Surya", "author-001/Sistem%20Tata%20Surya/Viewer.json"},
        {"a/b", "../../etc", "a%2Fb/..%2F..%2Fetc/Viewer.json"},
        {"a", "..", "a/%2E%2E/Viewer.json"},
        {"a?x=1", "s#frag", "a%3Fx%3D1/s%23frag/Viewer.json"},
    };
    const std::filesystem::path savedScenes =
        std::filesystem::path(engine::DataDirectory::PersistentDataPath()) / "SavedScenes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        EXPECT_EQ(Driver::SceneDocumentAddress(c.author, c.scene),
                  std::string(testing::kStorageBase) + "orvana-lab/UserData/" + c.addressTail);
        const std::filesystem::path directory = Driver::SavedSceneDirectory(c.scene);
        EXPECT_EQ(directory.parent_path(), savedScenes) << "one component below SavedScenes";
        EXPECT_NE(directory.filename(), "..");
    }
}

TEST(RadialProgressBarSetupProcessTest, TotalCountsEveryUnitTheStepsReport) {
    struct Case {
        const char* assets;
        std::int32_t total;
    };
    const std::vector<Case> cases = {
        {R"({})", 0},
        {R"({"bgms":[{},{}]})", 2},
        {R"({"objects":[{},{},{}]})", 6},
        {R"({"bgms":[{}],"objects":[{},{}],"interactions":[{},{},{}],"recordedAudios":[{}],
             "customImages":[{},{}],"uploadedVideos":[{}],"sfxs":[{},{}]})",
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assets);
        const SceneModel scene =
            SceneModel::CreateFromJSON(std::string(R"({"assets":)") + c.assets + "}");
        EXPECT_EQ(RadialProgressBarSetupProcess::TotalUnits(scene), c.total);
    }
}

}  // namespace
}  // namespace orvana

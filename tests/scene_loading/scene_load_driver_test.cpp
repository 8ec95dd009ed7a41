// The scene load driver: the document online and offline, the chain, the completion signals, the
// addresses and saved directories of a scene and the total of progress units.
#include "src/scene_loading/scene_load_driver.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "engine/assets/archive_cache.h"
#include "engine/storage/file_io.h"
#include "load_driver_test_fixture.h"
#include "src/scene_loading/scene_data_load_process.h"

namespace orvana {
namespace {

using testing::DocumentWithPlayerAt;
using testing::Driver;
using testing::ExpectNear;
using testing::FixtureDocument;
using testing::LoadDriverTest;
using testing::LoadTestEnvironment;
using testing::ViewerFixtureScreen;

// Runs one online load from request to completion signals. A different copy of the scene is
// already on disk, so the later checks on the saved file and the player's position can only pass
// if the fetched document was used.
TEST_F(LoadDriverTest, OnlineLoadFetchesTheDocumentSavesItAndRunsTheChain) {
    const Json document = FixtureDocument();
    // This copy puts the player at x = 9 while the reply's document starts at x = 0, which makes a
    // load that read the old file visible in the position check.
    LoadTestEnvironment::SaveSceneDocument("Sistem Tata Surya", DocumentWithPlayerAt(9));
    LoadTestEnvironment::ChooseScene("Sistem Tata Surya", "author-001");
    // Matched by prefix because the address ends in a query that is known only as a pattern, not
    // as a fixed text.
    env.fake->ReplyToPrefix(testing::kStorageBase, engine::FakeReply::Ok(document.dump()));

    std::vector<double> reported;
    // The signal is reached through a static call and its listener writes to a local vector by
    // reference. Declaring the connection after the vector means it is destroyed first.
    engine::ScopedConnection<double> finished(
        Driver::AnyLoadFinished(),
        Driver::AnyLoadFinished().AddListener([&](double ms) { reported.push_back(ms); }));
    Open();
    world.Step();
    EXPECT_FALSE(Finished()) << "a load under way is not finished";
    ASSERT_TRUE(world.StepUntil([&] { return LoadEnded(); }));
    EXPECT_TRUE(Finished());
    // The extra frames give a second completion or a second duration report time to appear; the
    // checks below expect exactly one of each.
    world.StepFrames(5);

    // The document first; the scene's media follow (their tests are the media steps').
    ASSERT_GE(env.fake->Requests().size(), 1u);
    const engine::HttpRequest& request = *env.fake->Requests().front();
    EXPECT_EQ(request.Method(), "GET");
    // The spaces of the scene name arrive as %20. The query is two groups of seven digits, each
    // starting with 1 to 7, so p=12345677654321 matches and a group starting with 0 or 8 does not.
    EXPECT_TRUE(std::regex_match(
        request.Url(), std::regex(R"(http://storage\.test/orvana-lab/UserData/author-001/)"
                                  R"(Sistem%20Tata%20Surya/Viewer\.json\?p=[1-7]\d{6}[1-7]\d{6})")))
        << request.Url();
    // An optional holding an empty string is not the same as an empty optional: the header has to
    // be present with no value, not merely absent.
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
    // std::get throws if the parameter holds another type, so this line also pins the duration as
    // a double.
    const double ms = std::get<double>(durations[0].parameters[0].second);
    EXPECT_EQ(ms, Driver::LastLoadDurationMilliseconds());
    EXPECT_GT(ms, 0);
    // 12.0 passes and 12.5 does not. Together with the check above, the shortest duration that
    // passes is 1 ms.
    EXPECT_EQ(ms, std::floor(ms)) << "whole milliseconds";
    // The analytics event, the static getter and the signal must all carry the same number, and
    // the signal must have fired once.
    EXPECT_EQ(reported, std::vector<double>{ms});
    EXPECT_TRUE(env.dialogs->History().empty());

    // The flag and the duration belong to this run: a later run starts without them.
    engine::World later;
    // Both values are read through static calls, so they could leak from one run into the next.
    // Constructing a new world is enough to bring them back to false and 0, before any scene is
    // loaded in it.
    EXPECT_FALSE(Driver::IsFinishLoading());
    EXPECT_EQ(Driver::LastLoadDurationMilliseconds(), 0);
}

// Offline, the saved document is the only source. The test checks that the chain still runs to its
// normal completion signals and that not one request is made, for media either.
TEST_F(LoadDriverTest, OfflineRunsOnTheSavedDocumentWithoutARequest) {
    // Keys out of the record's order: the chain runs on the scene read from the saved tree.
    const Json saved = Json::parse(
        R"({"assets":{"bgms":[{"name":"m"}]},"player":{"position":{"x":2,"y":0,"z":0}},"uid":"u1"})");
    LoadTestEnvironment::SaveSceneDocument("Offline Scene", saved);
    LoadTestEnvironment::ChooseScene("Offline Scene", "author", /*offline=*/true);

    Open();
    ASSERT_TRUE(world.StepUntil([&] { return LoadEnded(); }));

    EXPECT_TRUE(env.fake->Requests().empty());
    EXPECT_TRUE(Loader()->IsOffline());
    // The expected scene goes through the same reader as the loaded one, and both are compared as
    // written back to JSON, so the key order of the saved file has no influence.
    SceneModel expected;
    expected.FromJson(saved);
    ASSERT_TRUE(Loader()->CurrentlyLoadedData()->LoadedSceneInfo.has_value());
    EXPECT_EQ(Loader()->CurrentlyLoadedData()->LoadedSceneInfo->CreateToJSON(),
              expected.CreateToJSON());
    ExpectNear(Player()->GetTransform().Position(), {2, 1.6f, 0});
    EXPECT_EQ(RadialProgressBar::Find(world)->totalObjectsNumber, 1) << "only the music unit";
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(env.EventsNamed("Assets Loading Data").size(), 1u);
}

// The flag is a one-time order: a load that finds it set empties the archive cache and resets it.
// A second load with the flag down has to leave the cache alone.
TEST_F(LoadDriverTest, RefreshFlagClearsTheArchiveCacheOnce) {
    LoadTestEnvironment::SaveSceneDocument("S", DocumentWithPlayerAt(0));
    LoadTestEnvironment::ChooseScene("S", "a", /*offline=*/true);
    const std::filesystem::path cached = engine::ArchiveCache::Directory() / "models-tree";
    // The writer returns an error text, and an empty one means the file was written. Without this
    // check a failed write would make the later "does not exist" check pass for the wrong reason.
    ASSERT_EQ(engine::WriteFileAtomically(cached, "archive"), "");
    engine::PlayerPrefs::SetBool(PrefsKey::ShouldRefreshAssetBundle, true);

    Open();
    ASSERT_TRUE(world.StepUntil([&] { return LoadEnded(); }));
    EXPECT_FALSE(std::filesystem::exists(cached));
    EXPECT_FALSE(engine::PlayerPrefs::GetBool(PrefsKey::ShouldRefreshAssetBundle));

    // The same file is put back, so the only difference between the two loads is the state of the
    // flag.
    ASSERT_EQ(engine::WriteFileAtomically(cached, "archive"), "");
    world.LoadScene(ViewerFixtureScreen::kName);  // the next viewer visit
    // The wait condition already held at the end of the first visit, so a step runs between the
    // scene change and the wait to let the second visit begin.
    world.Step();
    ASSERT_TRUE(world.StepUntil([&] { return LoadEnded(); }));
    EXPECT_TRUE(std::filesystem::exists(cached)) << "cleared once, not on every load";
}

// Each hook appends to one list, so a single comparison at the end proves both that every hook ran
// and where it ran in relation to the others.
TEST_F(LoadDriverTest, HooksRunAtTheirPlaceInTheLoad) {
    std::vector<std::string> order;
    int initializingFrames = 3;
    engine::Vector3 quizPosition{};
    LoadTestEnvironment::ChooseScene("S", "a");
    env.fake->ReplyToPrefix(testing::kStorageBase,
                            engine::FakeReply::Ok(DocumentWithPlayerAt(4).dump()));

    // The hooks are set on the driver in this callback, so they are in place before the load
    // reaches the first of them. They capture locals by reference, and the load ends while those
    // locals still exist.
    Open([&](Driver& driver) {
        driver.enterBlankSkyState = [&](engine::GameObject* sphere) {
            order.push_back("blank sky: " + (sphere ? sphere->Name() : std::string("none")));
        };
        // Answers "busy" three times and then "ready". Only the busy answers are noted, so further
        // polls after the third add nothing to the list.
        driver.isArchiveLoaderInitializing = [&] {
            if (initializingFrames == 0)
                return false;
            // The request count goes into the note to show that the document is not asked for
            // while the archive loader is still starting: each of the three notes must say 0.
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
    // The document puts the player at x = 4, and the hook receives y = 1.6, so it is called with
    // the raised position and not with the document's own start point.
    ExpectNear(quizPosition, {4, 1.6f, 0});
}

// A step that notes its name and the scene it finds in the shared state, one frame apart.
class NotingStep : public IProcess {
public:
    // The list is held by reference and must outlive any run of the step. The load data is shared,
    // so the step sees what the driver stores in it after the chain was built.
    NotingStep(std::string name, std::shared_ptr<AssetLoadData> data,
               std::vector<std::string>& notes)
        : name_(std::move(name)), data_(std::move(data)), notes_(notes) {}
    // The note is written when the step is run, not when it is created, and before the frame is
    // given up. A dash in the note would mean that the step ran before any scene was stored.
    engine::Task Execute() override {
        notes_.push_back(name_ + ": " +
                         (data_->LoadedSceneInfo ? data_->LoadedSceneInfo->uid : "-"));
        co_await engine::NextFrame{};
    }

private:
    std::string name_;
    std::shared_ptr<AssetLoadData> data_;
    std::vector<std::string>& notes_;
};

// Replaces the driver's chain with steps that only take notes, to check the order of places, the
// replacement of a place set twice, and that the scene is already read when the first step starts.
TEST_F(LoadDriverTest, TheHandedChainRunsInTheOrderOfItsPlacesOnTheSceneReadOnce) {
    std::vector<std::string> notes;
    LoadTestEnvironment::ChooseScene("S", "a");
    env.fake->ReplyToPrefix(testing::kStorageBase,
                            engine::FakeReply::Ok(DocumentWithPlayerAt(0).dump()));
    Open([&](Driver& driver) {
        const auto& data = driver.CurrentlyLoadedData();
        LoadChain chain;
        // The places are filled out of order, and Interactions twice. Five calls therefore leave
        // four steps: the later step at a place takes over from the earlier one, and "replaced"
        // must never be noted.
        chain.Set(LoadPlace::Questions, std::make_shared<NotingStep>("questions", data, notes))
            .Set(LoadPlace::SceneData, std::make_shared<NotingStep>("first", data, notes))
            .Set(LoadPlace::Interactions, std::make_shared<NotingStep>("replaced", data, notes))
            .Set(LoadPlace::Interactions, std::make_shared<NotingStep>("interactions", data, notes))
            .Set(LoadPlace::Sky, std::make_shared<NotingStep>("sky", data, notes));
        driver.SetLoadChain(std::move(chain));
    });
    ASSERT_TRUE(world.StepUntil([&] { return LoadEnded(); }));
    // Even the step at the SceneData place finds the uid "u", so the document is read before the
    // chain starts and not by one of its steps.
    EXPECT_EQ(notes,
              (std::vector<std::string>{"first: u", "sky: u", "interactions: u", "questions: u"}));
    EXPECT_EQ(completions, 1);
}

// The reply is held back for 1000 polls, so the request is still open when the screen is left and
// its end can only come from the cancellation.
TEST_F(LoadDriverTest, LeavingTheScreenDuringTheRequestCancelsIt) {
    LoadTestEnvironment::ChooseScene("S", "a");
    env.fake->ReplyToPrefix(testing::kStorageBase,
                            engine::FakeReply::Ok(DocumentWithPlayerAt(0).dump()).DelayPolls(1000));
    Open();
    ASSERT_TRUE(world.StepUntil([&] { return !env.fake->Requests().empty(); }));
    // Taken as a copy of the handle, so the request can still be inspected after the screen that
    // started it is gone.
    const auto request = env.fake->Requests().front();

    world.LoadScene("Gallery");
    world.StepFrames(3);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_TRUE(env.dialogs->History().empty()) << "a load that was left shows nothing";
    EXPECT_FALSE(Finished());
}

// --- addresses, saved directories and the total of units

TEST(SceneLocationsTest, NamesBecomeOneEncodedSegmentAndOneSafeDirectory) {
    // No world or driver is needed, as the address and the directory come from static calls; only
    // the test environment has to exist first.
    LoadTestEnvironment env;
    struct Case {
        std::string author, scene, addressTail;
    };
    // A slash in a name becomes %2F and so cannot open a new path segment, and an encoded ? or #
    // cannot start a query or fragment. Dots are encoded when the whole name is "..", but stay as
    // they are in "../../etc".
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
        // Needed beside the parent check: the parent of "SavedScenes/.." is also "SavedScenes", so
        // that check alone would accept a directory that leads back out.
        EXPECT_NE(directory.filename(), "..");
    }
}

TEST(RadialProgressBarSetupProcessTest, TotalCountsEveryUnitTheStepsReport) {
    struct Case {
        const char* assets;
        std::int32_t total;
    };
    // An object counts as two units, and a track, interaction, recorded audio, image or video as
    // one. The last case gives 1 + 2 x 2 + 3 + 1 + 2 + 1 = 12; its two "sfxs" entries add nothing.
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
        // Each case holds only the value of "assets"; the braces around it are added here to make
        // a whole document.
        const SceneModel scene =
            SceneModel::CreateFromJSON(std::string(R"({"assets":)") + c.assets + "}");
        EXPECT_EQ(RadialProgressBarSetupProcess::TotalUnits(scene), c.total);
    }
}

}  // namespace
}  // namespace orvana

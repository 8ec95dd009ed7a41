// The viewing statistics of one visit: the wire form key by key, stand point visits in order,
// every branded video, failed posts, one post per visit across pauses and resumes, and leaves
// that wait for the post a bounded time.
#include "src/statistics/scene_data_handler.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "src/account/orvana_data_manager.h"
#include "src/quiz/quiz.h"
#include "src/scene_runtime/player.h"
#include "src/scene_runtime/stand_point_interaction.h"
#include "src/video/video_interaction.h"
#include "tests/scene_loading/load_test_environment.h"

namespace orvana::testing {
namespace {

// Drives one statistics handler through whole visits in a stepped world, with a fake transport in
// place of the server, and reads back the request it sent. A test prepares stand points, videos or
// quiz state, calls SetupHandler, lets frames pass as viewing time, then ends the visit by
// CreateSceneData, PostThenLeave, a pause or a quit. Contents are checked in the posted JSON;
// timing is checked by counting requests, creation events and leave callbacks. World time runs at
// 60 frames a second, so 120 frames count as 2000 ms.
constexpr const char* kStats = "http://functions.test/viewerSaveUserStats";

// The environment is declared before the world, so the world and its objects are destroyed first,
// while the environment still exists. The raw pointers are set in the constructor and only observe
// objects made in that world.
struct SceneDataHandlerTest : ::testing::Test {
    LoadTestEnvironment env;
    TestWorld world;
    Player* player = nullptr;
    Quiz* quiz = nullptr;
    SceneDataHandler* handler = nullptr;
    // Counts OnSceneDataCreated. This is not a count of posts: the event is also raised when
    // nothing is sent, as the offline and before-setup tests expect.
    int created = 0;

    SceneDataHandlerTest() {
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneName, "Tata Surya");
        engine::PlayerPrefs::SetString(PrefsKey::CurrentClassroomUID, "kls-1");
        OrvanaDataManager::Email = "budi@example.org";
        OrvanaDataManager::LoginTime = "2025-03-04T05:06:07.089Z";
        engine::World::BuildScope build(world);
        world.CreateGameObject("Analytics")->AddComponent<AnalyticsObject>();
        world.CreateGameObject("Stand Points")->AddComponent<StandPointFacade>();
        engine::GameObject* body = world.CreateGameObject("Player");
        body->SetTag("Player");
        body->GetTransform().SetPosition({0, SceneDataLoadProcess::kEyeHeight, 0});
        player = body->AddComponent<Player>();
        quiz = world.CreateGameObject("Quiz")->AddComponent<Quiz>();
        handler = world.CreateGameObject("Statistics")->AddComponent<SceneDataHandler>();
        handler->OnSceneDataCreated.AddListener([this] { ++created; });
    }
    // Email and LoginTime are static and outlive the fixture; without this their values would
    // carry over into the next test in the process.
    ~SceneDataHandlerTest() override {
        OrvanaDataManager::Email.clear();
        OrvanaDataManager::LoginTime.clear();
    }

    // Stand points all on one spot under the player, so every walk arrives at once.
    StandPointInteraction* AddStandPoint(int index, std::vector<std::string> brands) {
        engine::World::BuildScope build(world);
        auto* point = world.CreateGameObject("Stand Point " + std::to_string(index))
                          ->AddComponent<StandPointInteraction>();
        point->StandPointIndex = index;
        point->BrandNames = std::move(brands);
        // Points are registered by hand here, and the tests that use them call Initialize on the
        // facade after the last one is added and before SetupHandler.
        StandPointFacade::Instance()->RegisterStandPointInteraction(point);
        return point;
    }
    // Turns seconds into frames at 60 a second, so 3 s are 180 steps. Nothing here ends the visit:
    // it lasts until the next point is gazed at or the scene data is created.
    void Visit(StandPointInteraction* point, double seconds) {
        point->OnGazed(player);
        world.StepFrames(static_cast<int>(seconds * 60));
    }
    // Parses into ordered_json, which keeps the keys as they stand in the body; the plain json
    // type would sort them and hide a wrong order. A missing post fails the EXPECT, and then at()
    // throws, so the test stops instead of reading past the end.
    nlohmann::ordered_json Posted(std::size_t index = 0) {
        const auto posts = env.fake->RequestsTo(kStats);
        EXPECT_GT(posts.size(), index);
        return nlohmann::ordered_json::parse(posts.at(index)->Body());
    }
    static std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
        std::vector<std::string> keys;
        for (const auto& item : object.items())
            keys.push_back(item.key());
        return keys;
    }
};

TEST_F(SceneDataHandlerTest, AnEmptySceneWritesEveryKeyInOrderWithEmptyListsAndNoQuestions) {
    env.fake->ReplyToUrl(kStats, engine::FakeReply::Ok(R"({"result": {"success": true}})"));
    handler->SetupHandler();
    world.StepFrames(120);
    handler->CreateSceneData();
    world.StepFrames(2);

    const std::string body = env.fake->RequestsTo(kStats).at(0)->Body();
    const auto data = Posted()["data"];
    EXPECT_EQ(Keys(data), (std::vector<std::string>{"email", "login_time", "scene_data"}));
    EXPECT_EQ(data["email"], "budi@example.org");
    EXPECT_EQ(data["login_time"], "2025-03-04T05:06:07.089Z");
    const auto& scene = data["scene_data"];
    EXPECT_EQ(Keys(scene),
              (std::vector<std::string>{"scene_name", "classroom_uid", "duration", "behaviors",
                                        "youtube", "youtube360", "standpoint", "quiz"}));
    EXPECT_EQ(scene["scene_name"], "Tata Surya");
    EXPECT_EQ(scene["classroom_uid"], "kls-1");
    // The value is a whole number of milliseconds, yet it must be written as a float, with a
    // decimal point.
    EXPECT_TRUE(scene["duration"].is_number_float());
    EXPECT_NEAR(scene["duration"].get<double>(), 2000, 1e-6);
    for (const char* list : {"behaviors", "youtube", "youtube360", "standpoint"})
        EXPECT_EQ(scene[list], nlohmann::ordered_json::array()) << list;
    EXPECT_EQ(Keys(scene["quiz"]), (std::vector<std::string>{"questions", "total_quiz_duration"}));
    // Searches the raw text because a comparison of parsed numbers treats 0 and 0.0 as equal and
    // could not tell the two forms apart.
    EXPECT_NE(body.find(R"("quiz":{"questions":[],"total_quiz_duration":0.0})"), std::string::npos)
        << body;
    EXPECT_EQ(created, 1);
}

// The id is the stand point's index plus one, so indexes 2, 1, 2 give 3, 2, 3, while order counts
// the visits 1, 2, 3. Returning to a point opens a new entry with its own duration and does not
// extend the first one.
TEST_F(SceneDataHandlerTest, VisitsTwoOneTwoGiveTheirNumbersOrderAndOwnDurations) {
    AddStandPoint(0, {"Bumi"});
    StandPointInteraction* one = AddStandPoint(1, {"Mars", "Bulan"});
    StandPointInteraction* two = AddStandPoint(2, {"Matahari"});
    StandPointFacade::Instance()->Initialize();
    handler->SetupHandler();
    Visit(two, 3);
    Visit(one, 2);
    Visit(two, 1);
    // Two questions shown: the first for 1.5 s, the second still running.
    quiz->OnChangedQuestion.Invoke(*quiz);
    // Only the finished question has a duration. The second is listed too, but the expected total
    // stays at 1500.
    quiz->questionDurations = {1500};
    quiz->currentQuestionIndex = 1;
    quiz->OnChangedQuestion.Invoke(*quiz);
    // Closes the last visit. No frame has passed since it was stepped, so it is still 1000 ms
    // long.
    handler->CreateSceneData();

    const auto scene = Posted()["data"]["scene_data"];
    const auto& visits = scene["standpoint"];
    ASSERT_EQ(visits.size(), 3u);
    const int ids[] = {3, 2, 3};
    const double durations[] = {3000, 2000, 1000};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Keys(visits[k]),
                  (std::vector<std::string>{"id", "order", "sp_duration", "objects"}));
        EXPECT_EQ(visits[k]["id"], ids[k]);
        EXPECT_TRUE(visits[k]["id"].is_number_integer());
        EXPECT_EQ(visits[k]["order"], k + 1);
        // The tolerance of 20 ms is a little more than one frame of about 16.7 ms.
        EXPECT_NEAR(visits[k]["sp_duration"].get<double>(), durations[k], 20) << k;
    }
    EXPECT_EQ(visits[1]["objects"], nlohmann::ordered_json::array({"Mars", "Bulan"}));
    const auto& behaviors = scene["behaviors"];
    // There is one entry per brand name, not per visit: Bumi, Mars, Bulan and Matahari. Bumi is
    // listed although its point was never visited.
    ASSERT_EQ(behaviors.size(), 4u);
    EXPECT_EQ(Keys(behaviors[0]),
              (std::vector<std::string>{"asset", "seen_duration", "interaction_count"}));
    EXPECT_EQ(behaviors[3]["asset"], "Matahari");
    // The brand's time is summed over both visits to its point: 3000 + 1000 = 4000 ms, with the
    // tolerance doubled to match.
    EXPECT_NEAR(behaviors[3]["seen_duration"].get<double>(), 4000, 40);
    EXPECT_EQ(behaviors[3]["interaction_count"], 0);
    const auto& questions = scene["quiz"]["questions"];
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(Keys(questions[0]),
              (std::vector<std::string>{"question_number", "order", "question_duration"}));
    EXPECT_EQ(questions[1]["question_number"], 2);
    EXPECT_EQ(questions[1]["order"], 2);
    EXPECT_EQ(questions[0]["question_duration"], 1500.0);
    EXPECT_EQ(scene["quiz"]["total_quiz_duration"], 1500.0);
}

TEST_F(SceneDataHandlerTest, NumbersResolveByIndexBeforePosition) {
    // This point is registered first but carries index -1, while the one after it carries 5.
    // Position and index therefore disagree, and the expected ids 6 and 0 show which one is used.
    StandPointInteraction* legacy = AddStandPoint(-1, {"Batu"});
    StandPointInteraction* fifth = AddStandPoint(5, {"Gunung"});
    StandPointFacade::Instance()->Initialize();
    handler->SetupHandler();
    Visit(fifth, 1);
    Visit(legacy, 1);
    handler->CreateSceneData();
    // Kept in a named value because visits is a reference into it; taken straight from Posted(),
    // it would dangle once the statement ended.
    const auto posted = Posted();
    const auto& visits = posted["data"]["scene_data"]["standpoint"];
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[0]["id"], 6);
    EXPECT_EQ(visits[0]["objects"], nlohmann::ordered_json::array({"Gunung"}));
    EXPECT_EQ(visits[1]["id"], 0);
    EXPECT_EQ(visits[1]["objects"], nlohmann::ordered_json::array({"Batu"}));
}

TEST_F(SceneDataHandlerTest, EveryBrandedVideoIsListedWhereverItStands) {
    {
        // The unbranded video is created between the two branded ones, so the result shows that it
        // is skipped without ending the search. The videos exist before SetupHandler runs.
        engine::World::BuildScope build(world);
        for (auto [title, branded] :
             {std::pair{"Gerhana", true}, std::pair{"Iklan", false}, std::pair{"Komet", true}}) {
            auto* video = world.CreateGameObject(title)->AddComponent<VideoInteraction>();
            video->SetVideoTitle(title);
            video->IsBranded = branded;
        }
    }
    handler->SetupHandler();
    handler->CreateSceneData();
    const auto posted = Posted();
    const auto& videos = posted["data"]["scene_data"]["youtube"];
    ASSERT_EQ(videos.size(), 2u);
    EXPECT_EQ(Keys(videos[0]),
              (std::vector<std::string>{"name", "url", "video_duration", "seen_duration"}));
    EXPECT_EQ(videos[0]["name"], "Gerhana");
    EXPECT_EQ(videos[1]["name"], "Komet");
}

TEST_F(SceneDataHandlerTest, AFailedPostIsLoggedAndStillRaisesTheEvent) {
    const struct {
        engine::FakeReply reply;
        const char* log;
        const char* name;
    } cases[] = {{engine::FakeReply::Status(500, "down"), "http Error: down", "http Error"},
                 {engine::FakeReply::NetworkError(), "Network error: ", "Network Error"}};
    for (const auto& c : cases) {
        // Both cases run on the same handler, so the sent mark is cleared to let the second round
        // post again.
        handler->dataIsSended = false;
        env.fake->ReplyToUrl(kStats, c.reply);
        handler->SetupHandler();
        // The counter runs on across the rounds, so the check is on its increase.
        const int before = created;
        handler->CreateSceneData();
        world.StepFrames(2);
        EXPECT_EQ(created, before + 1) << c.log;
        EXPECT_THAT(env.LogFile(), ::testing::Contains(::testing::StartsWith(c.log)));
        bool sent = false;
        // Both failures are reported under the same event name and the events of earlier rounds
        // are still recorded, so the search goes through them all for this case's first parameter.
        for (const auto& event : env.EventsNamed("Network Error"))
            sent = sent || event.parameters.at(0).first == c.name;
        EXPECT_TRUE(sent) << c.name;
    }
}

TEST_F(SceneDataHandlerTest, PauseResumeAndLeavingPostTheVisitOnce) {
    // The reply takes a few frames, so the resume arrives while the post is in flight.
    env.fake->ReplyToUrl(kStats, engine::FakeReply::Ok(R"({"result": {}})").DelayPolls(5));
    handler->SetupHandler();
    world.StepFrames(30);
    world.SetApplicationPause(true);
    world.StepFrames(1);
    world.SetApplicationPause(false);
    // Enough frames for the delayed reply to arrive. The leave below thus meets a finished post,
    // where the resume met one still in flight, and neither may send a second request.
    world.StepFrames(10);
    handler->CreateSceneData();  // leaving the scene
    world.StepFrames(2);
    EXPECT_EQ(env.fake->RequestsTo(kStats).size(), 1u);
    EXPECT_EQ(created, 3);
    EXPECT_TRUE(handler->dataIsSended);
}

TEST_F(SceneDataHandlerTest, ALeaveWaitsForThePostsReplyAndASecondLeaveIsDropped) {
    env.fake->ReplyToUrl(kStats, engine::FakeReply::Ok(R"({"result": {}})").DelayPolls(30));
    handler->SetupHandler();
    world.StepFrames(60);
    int left = 0;
    handler->PostThenLeave([&left] { ++left; });
    // The two callbacks add different amounts, so the final value tells which of them ran: 1 for
    // the first alone, 10 for the second alone, 11 for both.
    handler->PostThenLeave([&left] { left += 10; });  // a second press while waiting
    ASSERT_EQ(env.fake->RequestsTo(kStats).size(), 1u) << "posted at once";
    // The reply is held back for 30 polls: after 25 frames it is still out, after 35 it has come.
    world.StepFrames(25);
    EXPECT_EQ(left, 0) << "still waiting for the reply";
    world.StepFrames(10);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(created, 1);
    // Posted already: a later leave goes at once, without a second post.
    handler->PostThenLeave([&left] { ++left; });
    // No frame is stepped in between, so the callback must have run inside the call itself.
    EXPECT_EQ(left, 2);
    EXPECT_EQ(env.fake->RequestsTo(kStats).size(), 1u);
}

TEST_F(SceneDataHandlerTest, ALeaveGoesAfterFiveSecondsWhenThePostHangs) {
    // A pause started the post; its reply never comes in time.
    env.fake->ReplyToUrl(kStats, engine::FakeReply::Ok(R"({"result": {}})").DelayPolls(100000));
    handler->SetupHandler();
    world.StepFrames(60);
    world.SetApplicationPause(true);
    world.SetApplicationPause(false);
    int left = 0;
    handler->PostThenLeave([&left] { ++left; });
    const int bound = static_cast<int>(SceneDataHandler::kLeaveWaitSeconds * 60);
    // Checks close to both sides of the limit: at five seconds that is 300 frames, with the leave
    // still waiting after 298 and done after 301. The margin leaves room for rounding in the
    // summed frame times.
    world.StepFrames(bound - 2);
    EXPECT_EQ(left, 0) << "the post in flight is waited for";
    world.StepFrames(3);
    EXPECT_EQ(left, 1);
    // The leave waits for the post the pause began and does not start its own.
    EXPECT_EQ(env.fake->RequestsTo(kStats).size(), 1u);
    EXPECT_THAT(env.LogFile(),
                ::testing::Contains(::testing::StartsWith("Statistics post still running")));
}

TEST_F(SceneDataHandlerTest, AQuitPostsTheVisitAndIsHeldUntilThePostEnds) {
    env.fake->ReplyToUrl(kStats, engine::FakeReply::Ok(R"({"result": {}})").DelayPolls(10));
    handler->SetupHandler();
    world.StepFrames(60);
    world.Quit();
    // Checked before any frame is stepped, so the hold must be in place as soon as Quit returns.
    EXPECT_TRUE(world.QuitHeld()) << "the quit waits for the post";
    world.StepFrames(5);
    ASSERT_EQ(env.fake->RequestsTo(kStats).size(), 1u);
    EXPECT_TRUE(world.QuitHeld());
    // Makes 15 frames in all, past the 10 polls the reply is delayed; the end of the post releases
    // the quit.
    world.StepFrames(10);
    EXPECT_FALSE(world.QuitHeld());
    EXPECT_EQ(created, 1);
}

TEST_F(SceneDataHandlerTest, AnOfflineVisitIsNotPosted) {
    // The fixture has already built the handler, so the mode is set after its creation but before
    // SetupHandler.
    engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, "offline");
    handler->SetupHandler();
    world.StepFrames(60);
    int left = 0;
    handler->PostThenLeave([&left] { ++left; });
    world.Quit();
    world.StepFrames(2);
    EXPECT_TRUE(env.fake->RequestsTo(kStats).empty());
    EXPECT_EQ(left, 1);
    // The leave and the quit each raise the event once, although neither sends a request.
    EXPECT_EQ(created, 2);
    EXPECT_FALSE(world.QuitHeld());
}

// Without SetupHandler there is no visit to send: creating the data still raises the event, and a
// leave runs its callback within the call.
TEST_F(SceneDataHandlerTest, NothingIsPostedBeforeSetup) {
    handler->CreateSceneData();
    world.StepFrames(2);
    EXPECT_TRUE(env.fake->RequestsTo(kStats).empty());
    EXPECT_EQ(created, 1);
    int left = 0;
    handler->PostThenLeave([&left] { ++left; });
    EXPECT_EQ(left, 1) << "nothing to wait for";
}

}  // namespace
}  // namespace orvana::testing

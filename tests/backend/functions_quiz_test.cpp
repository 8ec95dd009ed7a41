// The cloud functions of the quiz and the statistics: questions, attempts, server-side scoring and
// what is stored for the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/backend/functions_fixture.h"

namespace orvana::backend::testing {
namespace {

using nlohmann::json;

TEST_F(FunctionsTest, StudentsGetQuestionsWithoutAnswersAndAuthorsWithThem) {
    Reply viewer = backend_.Call("viewerGetQuestionsFromScene", {{"scene_uid", "sc-quiz"}}, budi_);
    ASSERT_EQ(viewer.status, 200) << viewer.text;
    const json& collection = viewer.json["result"];
    EXPECT_EQ(collection["questions_available"], true);
    EXPECT_EQ(collection["question_time_limit_minutes"], 5);
    ASSERT_EQ(collection["questions"].size(), 3u);
    EXPECT_EQ(collection["questions"][0],
              (json{{"text", "Largest planet?"},
                    {"type", "multiple_choice"},
                    {"order", 0},
                    {"choices", {"Mars", "Jupiter"}},
                    {"answers", json::array()},
                    {"anchor", 11},
                    {"score", 10},
                    {"image_name", "photo.png"},
                    {"image_path", "orvana-lab/UserData/t-ayu/Sistem Tata Surya/photo.png"}}));
    EXPECT_EQ(collection["questions"][1]["type"], "multiple_answer");
    EXPECT_EQ(collection["questions"][2]["order"], 2);
    EXPECT_EQ(collection["questions"][2]["type"], "multiple_choice");

    Reply creator =
        backend_.Call("creatorGetQuestionsFromScene", {{"scene_uid", "sc-quiz"}}, teacher_);
    EXPECT_EQ(creator.json["result"]["questions"][1]["answers"], (json{0, 2})) << creator.text;
    ExpectError(backend_.Call("creatorGetQuestionsFromScene", {{"scene_uid", "sc-quiz"}}, budi_),
                403, "PERMISSION_DENIED");

    ExpectError(backend_.Call("viewerGetQuestionsFromScene", {{"scene_uid", "sc-quiz"}}, dewi_),
                403, "PERMISSION_DENIED");
    Reply no_quiz = backend_.Call("viewerGetQuestionsFromScene", {{"scene_uid", "sc-demo"}}, dewi_);
    EXPECT_EQ(no_quiz.json["result"]["questions_available"], false) << no_quiz.text;
    ExpectError(backend_.Call("viewerGetQuestionsFromScene", {{"scene_uid", "x"}}, dewi_), 404,
                "NOT_FOUND");
}

TEST_F(FunctionsTest, QuizMayBeTakenOncePerSceneAndClassroomUnlessRetakesAreAllowed) {
    // The closed classroom holds the quiz scene too; Budi joined it before it closed.
    backend_.Server().State().Join("s-budi", "c-closed", 0);
    auto can_take = [&](const char* scene, const char* classroom) {
        Reply reply = backend_.Call("accountCanTakeQuiz",
                                    {{"scene_uid", scene}, {"classroom_uid", classroom}}, budi_);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.json["result"];
    };
    auto submit = [&](const char* scene, const char* classroom) {
        return backend_.Call("viewerSubmitQuestionAnswers",
                             {{"scene_uid", scene},
                              {"classroom_uid", classroom},
                              {"question_answers", json::array()}},
                             budi_);
    };
    EXPECT_EQ(can_take("sc-quiz", "c-open"), true);
    EXPECT_EQ(submit("sc-quiz", "c-open").status, 200);
    EXPECT_EQ(can_take("sc-quiz", "c-open"), false);
    ExpectError(submit("sc-quiz", "c-open"), 400, "FAILED_PRECONDITION");
    EXPECT_EQ(can_take("sc-quiz", "c-closed"), true);
    EXPECT_EQ(submit("sc-quiz", "c-closed").status, 200);
    ExpectError(submit("sc-quiz", "c-closed"), 400, "FAILED_PRECONDITION");

    EXPECT_EQ(submit("sc-retake", "c-open").status, 200);
    EXPECT_EQ(submit("sc-retake", "c-open").status, 200);
    EXPECT_EQ(can_take("sc-retake", "c-open"), true);
    EXPECT_EQ(backend_.Server().State().Attempts("s-budi").size(), 4u);
}

TEST_F(FunctionsTest, QuizAttemptsNeedAClassroomOfTheCallerThatHoldsTheScene) {
    std::string rina = backend_.TokenFor("s-rina");
    struct Case {
        const char* what;
        const std::string& token;
        json classroom_uid;
    };
    const Case cases[] = {
        {"no classroom", budi_, nullptr},
        {"an empty classroom", budi_, ""},
        {"an unknown classroom", budi_, "c-none"},
        {"a classroom of others", dewi_, "c-open"},
        {"a classroom of the caller without the scene", rina, "c-small"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json data = {{"scene_uid", "sc-quiz"}, {"question_answers", json::array()}};
        if (!c.classroom_uid.is_null())
            data["classroom_uid"] = c.classroom_uid;
        ExpectError(backend_.Call("accountCanTakeQuiz", data, c.token), 403, "PERMISSION_DENIED");
        ExpectError(backend_.Call("viewerSubmitQuestionAnswers", data, c.token), 403,
                    "PERMISSION_DENIED");
    }
    Reply reply = backend_.Call("viewerSubmitQuestionAnswers",
                                {{"scene_uid", "sc-quiz"},
                                 {"classroom_uid", "c-small"},
                                 {"question_answers", json::array()}},
                                rina);
    EXPECT_EQ(reply.json["error"]["message"],
              "The classroom Klub does not hold the scene Sistem Tata Surya.");
    for (const char* user : {"s-budi", "s-dewi", "s-rina"})
        EXPECT_TRUE(backend_.Server().State().Attempts(user).empty()) << user;

    // The author trying the quiz from the gallery names no classroom and may try again.
    for (int i = 0; i < 2; ++i) {
        Reply creator = backend_.Call(
            "creatorSubmitQuestionAnswers",
            {{"scene_uid", "sc-quiz"}, {"classroom_uid", ""}, {"question_answers", json::array()}},
            teacher_);
        EXPECT_EQ(creator.status, 200) << creator.text;
    }
    EXPECT_TRUE(backend_.Server().State().Attempts("t-ayu").empty());
}

TEST_F(FunctionsTest, ConcurrentSubmissionsOfAOneAttemptQuizStoreOneAttempt) {
    constexpr int kSubmissions = 8;
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kSubmissions; ++i) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", backend_.Port());
            json body = {{"data",
                          {{"scene_uid", "sc-quiz"},
                           {"classroom_uid", "c-open"},
                           {"question_answers", json::array()}}}};
            Reply reply = ToReply(client.Post("/functions/viewerSubmitQuestionAnswers",
                                              {{"Authorization", "Bearer " + budi_}}, body.dump(),
                                              "application/json"));
            if (reply.status == 200)
                ++accepted;
            else if (reply.json["error"]["status"] == "FAILED_PRECONDITION")
                ++refused;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(refused, kSubmissions - 1);
    EXPECT_EQ(backend_.Server().State().Attempts("s-budi").size(), 1u);
}

TEST_F(FunctionsTest, AnswersAreScoredOnTheServer) {
    struct Case {
        const char* what;
        json answers;
        int score;
    };
    const Case cases[] = {
        {"all right",
         json::parse(
             R"([{"order":0,"answers":[1]},{"order":1,"answers":[0,2]},{"order":2,"answers":[0]}])"),
         35},
        {"selection order does not matter", json::parse(R"([{"order":1,"answers":[2,0]}])"), 20},
        {"a partial multiple answer scores nothing",
         json::parse(R"([{"order":0,"answers":[1]},{"order":1,"answers":[0]}])"), 10},
        {"an extra choice scores nothing", json::parse(R"([{"order":1,"answers":[0,1,2]}])"), 0},
        {"repeated choices count once", json::parse(R"([{"order":2,"answers":[0,0]}])"), 5},
        {"unanswered",
         json::parse(
             R"([{"order":0,"answers":[]},{"order":1,"answers":[]},{"order":2,"answers":[]}])"),
         0},
        {"unknown slots and choices are ignored",
         json::parse(
             R"([{"order":7,"answers":[0]},{"order":-1,"answers":[0]},{"order":0,"answers":[99]}])"),
         0},
        {"the first entry of a slot counts",
         json::parse(R"([{"order":0,"answers":[1]},{"order":0,"answers":[0]}])"), 10},
    };
    // The author's try-outs are scored like a student's attempt but not stored or limited.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reply reply =
            backend_.Call("creatorSubmitQuestionAnswers",
                          {{"scene_uid", "sc-quiz"}, {"question_answers", c.answers}}, teacher_);
        ASSERT_EQ(reply.status, 200) << reply.text;
        EXPECT_EQ(reply.json["result"]["score"], c.score);
        EXPECT_EQ(reply.json["result"]["max_score"], 35);
    }
    EXPECT_TRUE(backend_.Server().State().Attempts("t-ayu").empty());

    for (const json& malformed :
         {json("x"), json::parse(R"([{"answers":[1]}])"),
          json::parse(R"([{"order":0,"answers":"1"}])"),
          json::parse(R"([{"order":0,"answers":["a"]}])"), json::parse("[3]")}) {
        ExpectError(backend_.Call("viewerSubmitQuestionAnswers",
                                  {{"scene_uid", "sc-quiz"},
                                   {"classroom_uid", "c-open"},
                                   {"question_answers", malformed}},
                                  budi_),
                    400, "INVALID_ARGUMENT");
    }
    Reply viewer = backend_.Call("viewerSubmitQuestionAnswers",
                                 {{"scene_uid", "sc-quiz"},
                                  {"classroom_uid", "c-open"},
                                  {"question_answers", cases[2].answers}},
                                 budi_);
    EXPECT_EQ(viewer.json["result"], (json{{"score", 10}, {"max_score", 35}})) << viewer.text;
    auto attempts = backend_.Server().State().Attempts("s-budi");
    ASSERT_EQ(attempts.size(), 1u);
    EXPECT_EQ(attempts[0].classroom_uid, "c-open");
    EXPECT_EQ(attempts[0].score, 10);
    EXPECT_EQ(json::parse(attempts[0].answers), cases[2].answers);

    // A classroom scene without a quiz.
    std::string rina = backend_.TokenFor("s-rina");
    json no_quiz = {{"scene_uid", "sc-demo"},
                    {"classroom_uid", "c-small"},
                    {"question_answers", json::array()}};
    EXPECT_EQ(backend_.Call("accountCanTakeQuiz", no_quiz, rina).json["result"], false);
    ExpectError(backend_.Call("viewerSubmitQuestionAnswers", no_quiz, rina), 400,
                "FAILED_PRECONDITION");
}

TEST_F(FunctionsTest, StatisticsAndLogsAreStoredForTheCaller) {
    json scene_data = {
        {"scene_name", "Sistem Tata Surya"},
        {"classroom_uid", "c-open"},
        {"duration", 1234.5},
        {"behaviors", json::array()},
        {"standpoint", {{{"id", 1}, {"order", 1}, {"sp_duration", 10.0}, {"objects", {"Sun"}}}}}};
    Reply saved = backend_.Call("viewerSaveUserStats",
                                {{"email", "budi@example.org"},
                                 {"login_time", "2025-01-01T00:00:00Z"},
                                 {"scene_data", scene_data}},
                                budi_);
    ASSERT_EQ(saved.status, 200) << saved.text;
    auto rows = backend_.Server().State().ViewingStats("s-budi");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].email, "budi@example.org");
    EXPECT_EQ(rows[0].login_time, "2025-01-01T00:00:00Z");
    EXPECT_EQ(rows[0].scene_name, "Sistem Tata Surya");
    EXPECT_EQ(rows[0].classroom_uid, "c-open");
    EXPECT_EQ(json::parse(rows[0].scene_data), scene_data);
    ExpectError(
        backend_.Call("viewerSaveUserStats", {{"email", "x"}, {"scene_data", "text"}}, budi_), 400,
        "INVALID_ARGUMENT");

    EXPECT_EQ(backend_.Call("viewerPostLog", {{"log_text", "line 1\nline 2"}}, budi_).status, 200);
    auto logs = backend_.Server().State().ViewerLogs("s-budi");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].log_text, "line 1\nline 2");
    ExpectError(backend_.Call("viewerPostLog", {{"log_text", 5}}, budi_), 400, "INVALID_ARGUMENT");
}

}  // namespace
}  // namespace orvana::backend::testing

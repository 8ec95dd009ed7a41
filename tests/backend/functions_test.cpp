// The cloud functions over HTTP: the callable protocol, bearer tokens, and what each function
// answers a signed-in caller.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <thread>

#include "backend/digest.h"
#include "tests/backend/backend_fixture.h"

namespace orvana::backend::testing {
namespace {

using nlohmann::json;

void ExpectError(const Reply& reply, int http_status, const std::string& status) {
    EXPECT_EQ(reply.status, http_status) << reply.text;
    EXPECT_EQ(reply.json["error"]["status"], status) << reply.text;
    EXPECT_TRUE(reply.json["error"]["message"].is_string()) << reply.text;
}

class FunctionsTest : public ::testing::Test {
protected:
    TestBackend backend_;
    std::string budi_ = backend_.TokenFor("s-budi");
    std::string dewi_ = backend_.TokenFor("s-dewi");
    std::string teacher_ = backend_.TokenFor("t-ayu");
};

TEST_F(FunctionsTest, EveryFunctionRefusesBodiesOutsideTheCallableProtocol) {
    struct Case {
        const char* body;
        const char* content_type;
    };
    const Case cases[] = {
        {"not json", "application/json"},
        {"[]", "application/json"},
        {R"({"data": {}, "extra": 1})", "application/json"},
        {R"({"payload": {}})", "application/json"},
        {R"({"data": [1, 2]})", "application/json"},
        {R"({"data": "text"})", "application/json"},
        {R"({"data": {}})", "text/plain"},
        {"", "application/json"},
    };
    httplib::Headers auth{{"Authorization", "Bearer " + budi_}};
    for (const auto& name : backend_.Server().Functions().Names()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(name + " " + c.body + " " + c.content_type);
            ExpectError(backend_.Post("/functions/" + name, c.body, c.content_type, auth), 400,
                        "INVALID_ARGUMENT");
        }
        ExpectError(ToReply(backend_.Client().Get(("/functions/" + name).c_str(), auth)), 400,
                    "INVALID_ARGUMENT");
    }
    ExpectError(backend_.Call("noSuchFunction", json::object(), budi_), 404, "NOT_FOUND");
}

TEST_F(FunctionsTest, AuthorisedFunctionsRefuseMissingMalformedExpiredAndUnknownTokens) {
    std::string tampered = budi_;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    std::string forged_payload = budi_.substr(0, budi_.find('.') + 1) +
                                 Base64UrlEncode(R"({"sub":"t-ayu"})") +
                                 budi_.substr(budi_.rfind('.'));
    Account ghost{"ghost", "", "ghost@example.org", "Ghost", ""};
    const std::string tokens[] = {
        "",
        "not-a-token",
        tampered,
        forged_payload,
        backend_.TokenFor("s-budi", 2 * 3600),  // expired an hour ago
        backend_.Server().Auth().MintIdToken(ghost, AuthService::NowSeconds()),
    };
    int checked = 0;
    for (const auto& name : backend_.Server().Functions().Names()) {
        if (!backend_.Server().Functions().NeedsToken(name))
            continue;
        ++checked;
        for (const auto& token : tokens) {
            SCOPED_TRACE(name + " with token " + token);
            ExpectError(backend_.Call(name, json::object(), token), 401, "UNAUTHENTICATED");
        }
        httplib::Headers basic{{"Authorization", "Basic dXNlcjpwYXNz"}};
        ExpectError(
            backend_.Post("/functions/" + name, R"({"data":{}})", "application/json", basic), 401,
            "UNAUTHENTICATED");
    }
    EXPECT_EQ(checked, 18);

    EXPECT_EQ(backend_.Call("getCurrentTime", json::object(), "").status, 200);
    EXPECT_EQ(backend_.Call("getViewerVersion", {{"device", "android"}}, "").status, 200);
}

TEST_F(FunctionsTest, ClassroomLookupByCodeKeepsLeadingZeros) {
    Reply found = backend_.Call("viewerGetClassroomByCode",
                                {{"language", "english"}, {"classroom_code", "004711"}}, dewi_);
    ASSERT_EQ(found.status, 200) << found.text;
    EXPECT_EQ(found.json["result"], (json{{"uid", "c-open"},
                                          {"name", "Kelas 7A"},
                                          {"author", "Ayu Lestari"},
                                          {"description", ""},
                                          {"owner_uid", "t-ayu"}}));

    Reply without_zeros = backend_.Call(
        "viewerGetClassroomByCode", {{"language", "english"}, {"classroom_code", "4711"}}, dewi_);
    ExpectError(without_zeros, 404, "NOT_FOUND");
    EXPECT_EQ(without_zeros.json["error"]["message"], "No classroom has the code 4711.");
    Reply indonesian =
        backend_.Call("viewerGetClassroomByCode",
                      {{"language", "indonesian"}, {"classroom_code", "4711"}}, dewi_);
    EXPECT_EQ(indonesian.json["error"]["message"], "Tidak ada kelas dengan kode 4711.");

    for (const json& code : {json("47a1"), json(4711), json("")}) {
        ExpectError(backend_.Call("viewerGetClassroomByCode", {{"classroom_code", code}}, dewi_),
                    400, "INVALID_ARGUMENT");
    }
}

TEST_F(FunctionsTest, RegistrationRefusesClosedAndFullClassroomsWithAReadableMessage) {
    Reply closed = backend_.Call("viewerRegisterToClassroom",
                                 {{"language", "english"}, {"classroom_uid", "c-closed"}}, dewi_);
    ExpectError(closed, 403, "PERMISSION_DENIED");
    EXPECT_EQ(closed.json["error"]["message"],
              "The classroom Arsip is closed and does not accept new students.");
    Reply full = backend_.Call("viewerRegisterToClassroom",
                               {{"language", "indonesian"}, {"classroom_uid", "c-small"}}, dewi_);
    ExpectError(full, 403, "PERMISSION_DENIED");
    EXPECT_EQ(full.json["error"]["message"], "Kelas Klub sudah penuh.");
    ExpectError(backend_.Call("viewerRegisterToClassroom", {{"classroom_uid", "c-none"}}, dewi_),
                404, "NOT_FOUND");

    // A member of a full classroom registering again is no failure.
    EXPECT_EQ(backend_
                  .Call("viewerRegisterToClassroom", {{"classroom_uid", "c-small"}},
                        backend_.TokenFor("s-rina"))
                  .status,
              200);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Reply joined = backend_.Call("viewerRegisterToClassroom",
                                     {{"language", "english"}, {"classroom_uid", "c-open"}}, dewi_);
        EXPECT_EQ(joined.status, 200) << joined.text;
    }
    Reply list = backend_.Call("viewerGetClassroomList", json::object(), dewi_);
    ASSERT_EQ(list.json["result"]["classroom_list"].size(), 1u) << list.text;
    EXPECT_EQ(list.json["result"]["classroom_list"][0]["uid"], "c-open");
}

TEST_F(FunctionsTest, ClassroomListShowsMembershipUntilUnregistered) {
    Reply list = backend_.Call("viewerGetClassroomList", json::object(), budi_);
    ASSERT_EQ(list.status, 200) << list.text;
    ASSERT_EQ(list.json["result"]["classroom_list"].size(), 1u);
    EXPECT_EQ(list.json["result"]["classroom_list"][0]["name"], "Kelas 7A");

    EXPECT_EQ(
        backend_.Call("viewerUnregisterClassroom", {{"classroom_uid", "c-open"}}, budi_).status,
        200);
    EXPECT_EQ(backend_.Call("viewerGetClassroomList", json::object(), budi_).json["result"],
              (json{{"classroom_list", json::array()}}));
    ExpectError(backend_.Call("viewerUnregisterClassroom", {{"classroom_uid", "c-open"}}, budi_),
                404, "NOT_FOUND");
    ExpectError(backend_.Call("viewerUnregisterClassroom", json::object(), budi_), 400,
                "INVALID_ARGUMENT");
}

TEST_F(FunctionsTest, SceneListsFollowMembershipOwnershipAndLanguage) {
    Reply classroom =
        backend_.Call("viewerGetSceneListFromClassroomID", {{"classroom_uid", "c-open"}}, budi_);
    ASSERT_EQ(classroom.status, 200) << classroom.text;
    const json& scenes = classroom.json["result"]["scene_list"];
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0], (json{{"uid", "sc-quiz"},
                               {"name", "Sistem Tata Surya"},
                               {"owner_uid", "t-ayu"},
                               {"author", "Ayu Lestari"},
                               {"description", "Planets"}}));
    EXPECT_EQ(scenes[1]["uid"], "sc-retake");
    // List calls carry a cache-busting query, which changes nothing.
    Reply busted = backend_.Post("/functions/viewerGetSceneListFromClassroomID?p=12345671234567",
                                 R"({"data": {"classroom_uid": "c-open"}})", "application/json",
                                 {{"Authorization", "Bearer " + budi_}});
    EXPECT_EQ(busted.json, classroom.json);
    ExpectError(
        backend_.Call("viewerGetSceneListFromClassroomID", {{"classroom_uid", "c-open"}}, dewi_),
        403, "PERMISSION_DENIED");
    EXPECT_EQ(
        backend_.Call("viewerGetSceneListFromClassroomID", {{"classroom_uid", "c-open"}}, teacher_)
            .status,
        200);
    ExpectError(
        backend_.Call("viewerGetSceneListFromClassroomID", {{"classroom_uid", "nope"}}, budi_), 404,
        "NOT_FOUND");

    Reply own = backend_.Call("creatorGetSceneList", json::object(), teacher_);
    EXPECT_EQ(own.json["result"]["scene_list"].size(), 4u) << own.text;
    EXPECT_EQ(
        backend_.Call("creatorGetSceneList", json::object(), budi_).json["result"]["scene_list"],
        json::array());

    Reply demo_en = backend_.Call("viewerGetSceneDemo", {{"language", "english"}}, dewi_);
    Reply demo_id = backend_.Call("viewerGetSceneDemo", {{"language", "indonesian"}}, dewi_);
    ASSERT_EQ(demo_en.json["result"]["scene_list"].size(), 1u) << demo_en.text;
    EXPECT_EQ(demo_en.json["result"]["scene_list"][0]["description"], "Demo EN");
    EXPECT_EQ(demo_id.json["result"]["scene_list"][0]["description"], "Demo ID");
}

TEST_F(FunctionsTest, SceneDataIsTheStoredSceneDocument) {
    Reply scene = backend_.Call("viewerGetSceneData", {{"scene_uid", "sc-quiz"}}, dewi_);
    ASSERT_EQ(scene.status, 200) << scene.text;
    EXPECT_EQ(scene.json["result"]["name"], "Sistem Tata Surya");
    EXPECT_EQ(scene.json["result"]["uid"], "sc-quiz");
    ExpectError(backend_.Call("viewerGetSceneData", {{"scene_uid", "sc-demo"}}, dewi_), 404,
                "NOT_FOUND");
    ExpectError(backend_.Call("viewerGetSceneData", {{"scene_uid", "unknown"}}, dewi_), 404,
                "NOT_FOUND");
}

TEST_F(FunctionsTest, TranslationsListEachKnownNameOnce) {
    Reply reply =
        backend_.Call("getTranslatedObject",
                      {{"object", {"Sun", "Pluto", "Sun"}}, {"language", "indonesian"}}, dewi_);
    ASSERT_EQ(reply.status, 200) << reply.text;
    EXPECT_EQ(reply.json["result"],
              (json{{"objList",
                     {{{"original", "Sun"}, {"english", "Sun"}, {"indonesian", "Matahari"}}}}}));
    ExpectError(backend_.Call("getTranslatedObject", {{"object", "Sun"}}, dewi_), 400,
                "INVALID_ARGUMENT");
    ExpectError(backend_.Call("getTranslatedObject", {{"object", {1, 2}}}, dewi_), 400,
                "INVALID_ARGUMENT");
}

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

TEST_F(FunctionsTest, ServerTimeAndViewerVersionNeedNoToken) {
    Reply time = backend_.Call("getCurrentTime", json::object(), "");
    ASSERT_TRUE(time.json["result"].is_string()) << time.text;
    EXPECT_TRUE(std::regex_match(time.json["result"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));

    Reply version = backend_.Call("getViewerVersion", {{"device", "android"}}, "");
    EXPECT_EQ(version.json["result"],
              (json{{"device", "android"}, {"version", "1.4.2"}, {"force_update", true}}));
    ExpectError(backend_.Call("getViewerVersion", {{"device", "toaster"}}, ""), 404, "NOT_FOUND");
    ExpectError(backend_.Call("getViewerVersion", json::object(), ""), 400, "INVALID_ARGUMENT");
}

TEST_F(FunctionsTest, MediaCacheCheckComparesWithTheStoredFiles) {
    std::string right = Md5Base64("0123456789");
    Reply reply = backend_.Call("beginDownloadData",
                                {{"scene_uid", "sc-quiz"},
                                 {"items",
                                  {{{"file", "photo.png"}, {"hash", right}},
                                   {{"file", "photo.png"}, {"hash", "AAAAAAAAAAAAAAAAAAAAAA=="}},
                                   {{"file", "missing.png"}, {"hash", right}},
                                   {{"file", "../../../../secret.txt"}, {"hash", right}},
                                   {{"file", "Viewer.json/.."}, {"hash", right}}}}},
                                budi_);
    ASSERT_EQ(reply.status, 200) << reply.text;
    const json& verdicts = reply.json["result"];
    ASSERT_EQ(verdicts.size(), 5u);
    EXPECT_EQ(right.size(), 24u);
    EXPECT_EQ(verdicts[0],
              (json{{"file", "photo.png"}, {"hash", right}, {"message", "File same"}}));
    EXPECT_EQ(verdicts[1],
              (json{{"file", "photo.png"}, {"hash", right}, {"message", "File different"}}));
    EXPECT_EQ(verdicts[2]["message"], "File not exist");
    EXPECT_EQ(verdicts[3]["message"], "File not exist");
    EXPECT_EQ(verdicts[4]["message"], "File not exist");
    // A file replaced on disk is checked anew.
    std::ofstream(backend_.DataDir() /
                  "storage/orvana-lab/UserData/t-ayu/Sistem Tata Surya/photo.png")
        << "new picture";
    Reply again = backend_.Call(
        "beginDownloadData",
        {{"scene_uid", "sc-quiz"}, {"items", {{{"file", "photo.png"}, {"hash", right}}}}}, budi_);
    EXPECT_EQ(again.json["result"][0], (json{{"file", "photo.png"},
                                             {"hash", Md5Base64("new picture")},
                                             {"message", "File different"}}));
    ExpectError(
        backend_.Call("beginDownloadData", {{"scene_uid", "x"}, {"items", json::array()}}, budi_),
        404, "NOT_FOUND");
    ExpectError(
        backend_.Call("beginDownloadData", {{"scene_uid", "sc-quiz"}, {"items", {1}}}, budi_), 400,
        "INVALID_ARGUMENT");
}

// Verdicts follow the disk: names match exactly (with or without extension), and a file added,
// or replaced by one of the same size and modification time, is checked anew.
TEST_F(FunctionsTest, MediaCacheCheckFollowsFilesAddedOrReplacedOnDisk) {
    const std::filesystem::path folder =
        backend_.DataDir() / "storage/orvana-lab/UserData/t-ayu/Sistem Tata Surya";
    auto check = [&](const std::string& file, const std::string& bytes) {
        Reply reply = backend_.Call(
            "beginDownloadData",
            {{"scene_uid", "sc-quiz"}, {"items", {{{"file", file}, {"hash", Md5Base64(bytes)}}}}},
            budi_);
        EXPECT_EQ(reply.status, 200) << reply.text;
        return reply.json["result"][0]["message"].get<std::string>();
    };
    EXPECT_EQ(check("poster", "first"), "File not exist");
    std::ofstream(folder / "poster") << "first";
    std::ofstream(folder / "poster.png") << "other";
    EXPECT_EQ(check("poster", "first"), "File same") << "a file added while running";
    EXPECT_EQ(check("poster.png", "first"), "File different") << "a name is matched exactly";

    const auto modified = std::filesystem::last_write_time(folder / "poster");
    std::ofstream(folder / "poster.new") << "secon";
    std::filesystem::last_write_time(folder / "poster.new", modified);
    std::filesystem::rename(folder / "poster.new", folder / "poster");
    EXPECT_EQ(check("poster", "first"), "File different")
        << "replaced by a file of the same size and time";
    EXPECT_EQ(check("poster", "secon"), "File same");
}

TEST_F(FunctionsTest, VideoLinkResolvesToTheStoredMp4) {
    Reply reply = backend_.Call("getMP4URL", {{"url", "https://youtu.be/clip"}}, budi_);
    ASSERT_EQ(reply.status, 200) << reply.text;
    std::string base = "http://127.0.0.1:" + std::to_string(backend_.Port());
    std::string url = reply.json["result"]["url"];
    EXPECT_EQ(url, base + "/storage/orvana-lab/Videos/clip%201.mp4");
    Reply video = backend_.Get(url.substr(base.size()));
    EXPECT_EQ(video.status, 200);
    EXPECT_EQ(video.text.size(), 100000u);
    ExpectError(backend_.Call("getMP4URL", {{"url", "https://youtu.be/other"}}, budi_), 404,
                "NOT_FOUND");
}

}  // namespace
}  // namespace orvana::backend::testing

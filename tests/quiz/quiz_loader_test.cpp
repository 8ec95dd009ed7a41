// The question step: which visits fetch, how questions meet their popups, the two no-question
// messages, pictures, and an expired session.
#include "src/quiz/quiz_loader.h"

#include <gmock/gmock.h>

#include "engine/image/image_codec.h"
#include "src/app_shell/error_receiver.h"
#include "tests/quiz/quiz_fixture.h"

namespace orvana::testing {
namespace {

using QuizLoaderTest = QuizFixture;

// Each pass leaves one reason not to fetch: first the offline sign-in mode in a classroom scene,
// then the online mode in the visitor's own scene. The popup is added so that a lack of popups
// can't be what holds the request back.
TEST_F(QuizLoaderTest, OfflineVisitsAndOwnScenesSendNoQuestionRequest) {
    AddPopup(9);
    for (bool offline : {true, false}) {
        engine::PlayerPrefs::SetString(PrefsKey::CurrentSignInMode, offline ? "offline" : "online");
        offline ? UseClassroomScene() : UseOwnScene();
        LoadQuestions();
    }
    EXPECT_TRUE(env.fake->Requests().empty());
    EXPECT_FALSE(FloorButtonOn());
    EXPECT_TRUE(quiz->Questions().empty());
}

TEST_F(QuizLoaderTest, KeepsOnlyQuestionsWithAPopupAndSizesTheStoreForAll) {
    AddPopup(9);
    // Order 0 asks for popup 5, which isn't in the scene, and order 1 for popup 9, which is, so
    // just the second question survives. The 7 comes back below as the time limit {7, 0}.
    ReplyQuestions({Question(0, 5, {"a", "b"}), Question(1, 9, {"c", "d"}, "checkboxes")}, 7);
    LoadQuestions();

    const auto requests = RequestsTo("viewerGetQuestionsFromScene");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->Body(), R"({"data":{"scene_uid":"scn-1"}})");
    ASSERT_EQ(quiz->Questions().size(), 1u);
    const QuestionBehaviour& kept = *quiz->Questions()[0];
    EXPECT_EQ(kept.model.order, 1);
    EXPECT_EQ(kept.attachedPopupQuiz.Get(), popups[0]);
    EXPECT_TRUE(kept.model.answers.empty()) << "the viewer keeps no correct answers";
    // The store is sized by the two questions in the reply, not by the one kept. That way the kept
    // question's order, 1, still falls inside the list.
    EXPECT_EQ(answers->answerIndexList.size(), 2u);
    EXPECT_EQ(timer->GetTime(), (std::pair<int, int>{7, 0}));
    EXPECT_TRUE(FloorButtonOn());
}

TEST_F(QuizLoaderTest, EmptyCollectionsShowTheirMessageOrNothing) {
    // An empty list counts as "no questions" when questions_available is true; with false the
    // loader stays silent. A null result is the other case, with its own message and event.
    const struct {
        const char* result;
        std::string_view message;
        bool countZero, empty;
    } cases[] = {
        {R"({"questions_available": false, "questions": []})", "", false, false},
        {R"({"questions_available": true, "questions": []})", QuizLoader::kNoQuestionText, true,
         false},
        {"null", QuizLoader::kNoQuestionDataText, false, true},
    };
    for (const auto& c : cases) {
        int countZero = 0, empty = 0;
        // The loader is shared by the passes, and the listeners capture this pass's counters by
        // reference. Left in place, they would write to variables that no longer exist in the next
        // pass.
        loader->OnQuestionCountZero.RemoveAllListeners();
        loader->OnQuestionEmpty.RemoveAllListeners();
        loader->OnQuestionCountZero.AddListener([&] { ++countZero; });
        loader->OnQuestionEmpty.AddListener([&] { ++empty; });
        // Cleared so that a message found below was set in this pass.
        loader->errorText->SetText("");
        Reply("viewerGetQuestionsFromScene", std::string(R"({"result": )") + c.result + "}");
        LoadQuestions();
        EXPECT_EQ(loader->errorText->GetText(), c.message) << c.result;
        EXPECT_EQ(countZero, c.countZero ? 1 : 0) << c.result;
        EXPECT_EQ(empty, c.empty ? 1 : 0) << c.result;
        EXPECT_FALSE(FloorButtonOn()) << c.result;
    }
}

TEST_F(QuizLoaderTest, PicturesArriveOnTheirOwnAndAFailedOneOnlyLogs) {
    AddPopup(9);
    nlohmann::json withPicture = Question(0, 9, {"a"});
    withPicture["image_name"] = "soal 1.png";
    nlohmann::json broken = Question(1, 9, {"b"});
    broken["image_name"] = "hilang.png";
    // Two RGBA pixels, 2 * 1 * 4 = 8 bytes. The width of 2 is what identifies the decoded picture
    // further down.
    engine::Texture pixel{2, 1, {255, 0, 0, 255, 0, 255, 0, 255}};
    // The address must be percent-encoded piece by piece: "soal 1.png" is requested as
    // "soal%201.png", and the space in the scene's folder is treated the same way.
    env.fake->ReplyToUrl(
        std::string(kStorageBase) + "orvana-lab/UserData/sari/Tata%20Surya/soal%201.png",
        engine::FakeReply::Ok(*engine::ImageCodec::EncodePng(pixel)));
    env.fake->ReplyToUrl(
        std::string(kStorageBase) + "orvana-lab/UserData/sari/Tata%20Surya/hilang.png",
        engine::FakeReply::Status(404));
    ReplyQuestions({withPicture, broken});
    LoadQuestions();
    // The pictures are answered after the questions, so a few frames have to pass before they can
    // be checked.
    world.StepFrames(3);

    // The question whose picture gave a 404 stays in the list, just without an image.
    ASSERT_EQ(quiz->Questions().size(), 2u);
    ASSERT_TRUE(quiz->Questions()[0]->model.questionImage);
    EXPECT_EQ(quiz->Questions()[0]->model.questionImage->width, 2);
    EXPECT_FALSE(quiz->Questions()[1]->model.questionImage);
    const auto picture = env.fake->RequestsTo(std::string(kStorageBase) +
                                              "orvana-lab/UserData/sari/Tata%20Surya/soal%201.png");
    ASSERT_EQ(picture.size(), 1u);
    // These headers ask any cache on the way for a fresh copy, so a picture replaced under the
    // same name shows up on the next visit.
    EXPECT_EQ(picture[0]->RequestHeader("Cache-Control"), "max-age=0, no-cache, no-store");
    EXPECT_EQ(picture[0]->RequestHeader("Pragma"), "no-cache");
    EXPECT_THAT(env.LogFile(),
                ::testing::Contains(::testing::StartsWith("Question Image Load Error : ")));
}

TEST_F(QuizLoaderTest, AnExpiredSessionReachesTheErrorObserversAndAnalytics) {
    struct Recorder : ErrorObserver {
        std::vector<ErrorModel> seen;
        void ObserveError(const ErrorModel& model) override { seen.push_back(model); }
    };
    Recorder* recorder = nullptr;
    {
        engine::World::BuildScope build(world);
        auto* receiver = world.CreateGameObject("Receiver")->AddComponent<ErrorReceiver>();
        recorder = world.CreateGameObject("Recorder")->AddComponent<Recorder>();
        // The receiver passes errors on to its observer list, so the recorder has to be in it
        // before the questions are loaded.
        receiver->_observers = {recorder};
    }
    env.fake->ReplyToUrl(
        std::string(kFunctions) + "viewerGetQuestionsFromScene",
        engine::FakeReply::Status(
            401, R"({"error": {"status": "UNAUTHENTICATED", "message": "Token expired."}})"));
    LoadQuestions();
    ASSERT_EQ(recorder->seen.size(), 1u);
    // The status comes from the error object in the reply's body, not from the HTTP code 401.
    EXPECT_EQ(recorder->seen[0].status, "UNAUTHENTICATED");
    EXPECT_EQ(env.EventsNamed("Quiz Question Loading Network Error").size(), 1u);
    EXPECT_FALSE(FloorButtonOn());
}

}  // namespace
}  // namespace orvana::testing

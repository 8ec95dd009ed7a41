// The quiz flow through the popups' answer panels: the eligibility check, moving between
// questions with the answers kept, abandoning, ending, the submission and the score.
#include "src/quiz/quiz.h"

#include <gmock/gmock.h>

#include "tests/quiz/quiz_fixture.h"

namespace orvana::testing {
namespace {

using QuizFlowTest = QuizFixture;

// The anchors are the orders plus one, so with popups added for anchors 1, 2 and 3, popups[n]
// holds question n. The middle question uses checkboxes, which brings both kinds of answer panel
// into the flow. The braces make a JSON array, since the elements are objects and not name and
// value pairs.
nlohmann::json ThreeQuestions() {
    return {QuizFixture::Question(0, 1, {"a", "b", "c"}),
            QuizFixture::Question(1, 2, {"a", "b", "c", "d"}, "checkboxes"),
            QuizFixture::Question(2, 3, {"a", "b"})};
}

TEST_F(QuizFlowTest, TheEligibilityCheckDecidesBetweenStartAndAlreadyTaken) {
    // The third case pairs a refusal with UNLIMITED: the restriction wins and the quiz may start,
    // although the check is still sent, as the count of three requests below shows.
    const struct {
        QuizRestriction restriction;
        const char* reply;
        bool allowed;
    } cases[] = {{QuizRestriction::ONLYONCE, R"({"result": true})", true},
                 {QuizRestriction::ONLYONCE, R"({"result": false})", false},
                 {QuizRestriction::UNLIMITED, R"({"result": false})", true}};
    // The first three numbers are the position an admitted player is moved to, compared below with
    // (1, 2, 3).
    quiz->setQuizStartingCondition(1, 2, 3, 0, 0, 0, 1);
    for (const auto& c : cases) {
        // The cases share one quiz, so the panels and the player are put back first. Otherwise a
        // case could pass on what the one before it left behind.
        quiz->startButton->SetActive(false);
        quiz->alreadyTakeQuizPanel->SetActive(false);
        player->GetTransform().SetPosition({9, 9, 9});
        quiz->quizTakingRestriction = c.restriction;
        Reply("accountCanTakeQuiz", c.reply);
        quiz->PreQuiz();
        // Checked before any frame has run: the panel must appear in the same call that sends the
        // request, and go once the reply has been handled.
        EXPECT_TRUE(quiz->quizLoadingPanel->ActiveSelf());
        world.StepFrames(3);
        EXPECT_FALSE(quiz->quizLoadingPanel->ActiveSelf());
        EXPECT_EQ(quiz->startButton->ActiveSelf(), c.allowed) << c.reply;
        EXPECT_EQ(quiz->alreadyTakeQuizPanel->ActiveSelf(), !c.allowed) << c.reply;
        // A refused player stays at (9, 9, 9), so the move depends on the outcome and not on the
        // asking.
        EXPECT_EQ(player->GetTransform().Position(),
                  c.allowed ? engine::Vector3(1, 2, 3) : engine::Vector3(9, 9, 9));
    }
    const auto checks = RequestsTo("accountCanTakeQuiz");
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0]->Body(), R"({"data":{"scene_uid":"scn-1","classroom_uid":"kls-1"}})");
    EXPECT_EQ(steps, (std::vector<std::string>{"can-take", "refused", "can-take"}));
}

TEST_F(QuizFlowTest, AnswersAreStoredAsGivenAndShownAgainWhenMovingBack) {
    // The popups come before the questions, so that each question's anchor exists when the quiz is
    // loaded.
    for (int anchor : {1, 2, 3})
        AddPopup(anchor);
    BeginQuiz(ThreeQuestions());
    ASSERT_TRUE(quiz->IsRunning());

    // Single selection: choice 1.
    auto* single = Shown<MultipleChoiceQuiz>(*popups[0]);
    ASSERT_NE(single, nullptr);
    ASSERT_TRUE(single->choiceButtons[1]->Click());
    EXPECT_EQ(answers->GetAnsweredIndex(0), std::vector<int>{1});
    EXPECT_TRUE(single->choiceButtons[2]->GetGameObject().ActiveSelf());
    // The panel has more buttons than this question has choices. Indexes 0 to 2 are in use, so
    // button 3 must be hidden.
    EXPECT_FALSE(single->choiceButtons[3]->GetGameObject().ActiveSelf()) << "three choices";

    // Multiple selection: 2, 0, 3, then 0 off.
    quiz->GoToNextQuestion();
    auto* multiple = Shown<MultipleAnswerQuiz>(*popups[1]);
    ASSERT_NE(multiple, nullptr);
    // Each pass flips the toggle from its present state. The selection grows to 2, then 2 and 0,
    // then 2, 0 and 3; the second 0 switches that choice off and leaves 2 and 3.
    for (int choice : {2, 0, 3, 0})
        multiple->toggleAnswers[choice]->toggle->SetIsOn(!multiple->toggleAnswers[choice]->on);
    EXPECT_EQ(answers->GetAnsweredIndex(1), (std::vector<int>{2, 3}));

    // Back to the first question and forward again: both selections are shown as stored.
    quiz->GoToPrevQuestion();
    EXPECT_TRUE(
        single->choiceButtons[1]->GetGameObject().GetComponent<ChoiceButtonUI>()->IsSelected());
    EXPECT_FALSE(
        single->choiceButtons[0]->GetGameObject().GetComponent<ChoiceButtonUI>()->IsSelected());
    quiz->GoToNextQuestion();
    // The panel has five toggles for four choices. The stored 2 and 3 must be on, and the unused
    // fifth must stay off.
    std::vector<bool> on;
    for (const auto& toggle : multiple->toggleAnswers)
        on.push_back(toggle->toggle->IsOn());
    EXPECT_EQ(on, (std::vector<bool>{false, false, true, true, false}));

    // Prev on the first question changes nothing and records no time.
    quiz->GoToPrevQuestion();
    // Counted after the move from the second question to the first, which is a real move, so that
    // only the attempt to go before the first question is measured.
    const std::size_t recorded = quiz->questionDurations.size();
    quiz->GoToPrevQuestion();
    EXPECT_EQ(quiz->currentQuestionIndex, 0);
    EXPECT_EQ(quiz->questionDurations.size(), recorded);
}

TEST_F(QuizFlowTest, EndingSubmitsEverySlotAndShowsTheServersScore) {
    for (int anchor : {1, 2, 3})
        AddPopup(anchor);
    BeginQuiz(ThreeQuestions());
    quiz->GoToNextQuestion();
    // Only the middle question is answered. The other two must still be submitted, with empty
    // answer lists, so that the server receives one entry for each question.
    Shown<MultipleAnswerQuiz>(*popups[1])->toggleAnswers[2]->toggle->SetIsOn(true);
    quiz->GoToNextQuestion();
    int reachedEnd = 0;
    quiz->onReachedEndOfQuiz.AddListener([&] { ++reachedEnd; });
    // Moves from index 2 to 3, one past the last question. That raises the event but does not end
    // the quiz, which waits for End().
    quiz->GoToNextQuestion();
    EXPECT_EQ(reachedEnd, 1);
    EXPECT_EQ(quiz->currentQuestionIndex, 3);

    // The score is a string and is higher than max_score. The result shows 7 all the same, so the
    // client neither caps it nor works out its own.
    Reply("viewerSubmitQuestionAnswers", R"({"result": {"score": "7", "max_score": 3}})");
    quiz->End();
    world.StepFrames(3);
    const auto submitted = RequestsTo("viewerSubmitQuestionAnswers");
    ASSERT_EQ(submitted.size(), 1u);
    // Compared as exact text, so a change in key order or spacing fails here as well as a change
    // in the answers.
    EXPECT_EQ(submitted[0]->Body(),
              R"({"data":{"scene_uid":"scn-1","classroom_uid":"kls-1","question_answers":)"
              R"([{"order":0,"answers":[]},{"order":1,"answers":[2]},{"order":2,"answers":[]}]}})");
    EXPECT_TRUE(result->ActiveSelf());
    EXPECT_EQ(ResultText(), "Quiz finished !!\nYour score : 7");
    EXPECT_FALSE(quiz->IsRunning());
    EXPECT_FALSE(popups[2]->QuizCanvas()->Enabled());
    EXPECT_EQ(steps.back(), "finish");
}

TEST_F(QuizFlowTest, AFailedSubmissionSaysSoAndTryingAgainSendsTheSameAnswers) {
    answers->loadingPanel = world.CreateGameObject("Submitting");
    answers->submissionFailedPanel = world.CreateGameObject("Submission Failed");
    answers->submissionFailedPanel->SetActive(false);
    AddPopup(1);
    BeginQuiz(nlohmann::json::array({Question(0, 1, {"a", "b"})}));
    ASSERT_TRUE(Shown<MultipleChoiceQuiz>(*popups[0])->choiceButtons[1]->Click());
    // Three ways to fail: an HTTP error status, no connection, and a successful status whose body
    // holds an error. The last shows that the status alone does not make a submission count.
    for (const engine::FakeReply& failure :
         {engine::FakeReply::Status(503, "busy"), engine::FakeReply::NetworkError(),
          engine::FakeReply::Ok(R"({"error": {"status": "UNAUTHENTICATED"}})")}) {
        env.fake->ReplyToUrl(std::string(kFunctions) + "viewerSubmitQuestionAnswers", failure);
        // The first pass ends the quiz and sends the answers. By the later passes the quiz has
        // stopped, so they can only retry.
        if (quiz->IsRunning())
            quiz->End();
        else
            answers->RetrySubmission();
        world.StepFrames(3);
        EXPECT_FALSE(answers->loadingPanel->ActiveSelf()) << "no longer busy";
        EXPECT_TRUE(answers->submissionFailedPanel->ActiveSelf());
        EXPECT_FALSE(result->ActiveSelf()) << "no score";
    }
    Reply("viewerSubmitQuestionAnswers", R"({"result": {"score": "4"}})");
    answers->RetrySubmission();
    answers->RetrySubmission();  // a second press while the first is on its way
    world.StepFrames(3);
    EXPECT_FALSE(answers->submissionFailedPanel->ActiveSelf());
    EXPECT_EQ(ResultText(), "Quiz finished !!\nYour score : 4");
    const auto sent = RequestsTo("viewerSubmitQuestionAnswers");
    // Three failures and one success. A fifth request would mean that the second press was not
    // ignored while the first was pending.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3]->Body(), sent[0]->Body()) << "the answers are kept";
    EXPECT_NE(sent[0]->Body().find(R"({"order":0,"answers":[1]})"), std::string::npos);
    answers->RetrySubmission();  // nothing failed: nothing is sent
    world.StepFrames(3);
    EXPECT_EQ(RequestsTo("viewerSubmitQuestionAnswers").size(), 4u);
}

TEST_F(QuizFlowTest, RunningOutOfTimeEndsTheQuizAndSaysSo) {
    AddPopup(1);
    BeginQuiz(nlohmann::json::array({Question(0, 1, {"a", "b"})}), 1);
    Reply("viewerSubmitQuestionAnswers", R"({"result": {"score": 0}})");
    // 61 * 60 is 3660 frames; at sixty frames a second that is 61 seconds, one more than the limit
    // of one minute. The test itself never calls End().
    world.StepFrames(61 * 60);
    EXPECT_FALSE(quiz->IsRunning());
    EXPECT_EQ(RequestsTo("viewerSubmitQuestionAnswers").size(), 1u);
    EXPECT_EQ(ResultText(), "Time is up.\nYour score : 0");
    // The step before the last one, because the quiz reports its end after reporting that the time
    // is up.
    EXPECT_EQ(steps.end()[-2], "time-up");
}

// A limit that is not a positive number of minutes reads as none left: the time runs out while
// the quiz state is being entered, and that state must finish entering before it is left.
class QuizWithoutTimeTest : public QuizFixture,
                            public ::testing::WithParamInterface<nlohmann::json> {};

TEST_P(QuizWithoutTimeTest, EndsTheQuizAsItBegins) {
    // Created before the quiz begins, so that the quiz state can affect it on entering. Finding it
    // enabled at the end shows that the state was also left properly.
    auto* dwell = world.CreateGameObject("Circle Loading Canvas")->AddComponent<engine::Canvas>();
    AddPopup(1);
    // Queued before BeginQuiz(), unlike in the test above, because here the submission can go out
    // during Begin() itself.
    Reply("viewerSubmitQuestionAnswers", R"({"result": {"score": 0}})");
    BeginQuiz(nlohmann::json::array({Question(0, 1, {"a", "b"})}), GetParam());
    world.StepFrames(3);
    EXPECT_FALSE(quiz->IsRunning());
    EXPECT_EQ(OrvanaStateManager::Instance()->State()->Name(), "OrvanaNormalState");
    EXPECT_TRUE(dwell->Enabled()) << "the dwell circle is back";
    EXPECT_EQ(RequestsTo("viewerSubmitQuestionAnswers").size(), 1u);
    EXPECT_EQ(ResultText(), "Time is up.\nYour score : 0");
    // The whole list is compared, so a quiz that ended twice would fail on a repeated step.
    EXPECT_EQ(steps, (std::vector<std::string>{"can-take", "time-up", "finish"}));
}

// Zero, a negative number, a number far beyond the range of an int, and text. 1e308 is positive
// and finite, yet it must be treated as no time left and not as an endless quiz.
INSTANTIATE_TEST_SUITE_P(Limits, QuizWithoutTimeTest,
                         ::testing::Values(nlohmann::json(0), nlohmann::json(-5),
                                           nlohmann::json(1e308), nlohmann::json("five")));

TEST_F(QuizFlowTest, AbandonAsksFirstAndGoingBackKeepsTheQuizRunning) {
    AddPopup(1);
    BeginQuiz(nlohmann::json::array({Question(0, 1, {"a", "b"})}));
    int canceled = 0;
    quiz->onAbandonCanceled.AddListener([&] { ++canceled; });
    quiz->GetAbandonStartEvent().Invoke();
    // The event and this call together leave a single entry in the history: the first
    // RetraceLastEvent() uses it up and the second finds nothing.
    quiz->TryAbandon();
    quiz->RetraceLastEvent();
    EXPECT_EQ(canceled, 1);
    EXPECT_TRUE(quiz->IsRunning());
    quiz->RetraceLastEvent();  // empty history: nothing
    EXPECT_EQ(canceled, 1);
    // Having gone back once does not block a later end.
    quiz->End();
    EXPECT_FALSE(quiz->IsRunning());
    // Searched for anywhere in the list, so the test does not depend on where the step falls among
    // the others.
    EXPECT_NE(std::find(steps.begin(), steps.end(), "abandon"), steps.end());
}

TEST_F(QuizFlowTest, OwnScenesShowTheFixedResultWithoutSubmitting) {
    UseOwnScene();
    AddPopup(1);
    // The loader does not run in this test, so the time and the question, which a reply would
    // otherwise supply, are set by hand.
    timer->Config(5, 0);
    quiz->RegisterQuestion(world.CreateGameObject("Question")->AddComponent<QuestionBehaviour>());
    quiz->Questions()[0]->AssignModel(QuestionModel{});
    // Looks the popup up by its anchor, so AddPopup(1) has to come first.
    quiz->Questions()[0]->AssignAdjacentPopupById(1);
    // The queued reply refuses, yet the start button must appear: a refusal does not keep a
    // creator out of their own scene.
    Reply("accountCanTakeQuiz", R"({"result": false})");
    quiz->PreQuiz();
    world.StepFrames(3);
    EXPECT_TRUE(quiz->startButton->ActiveSelf());
    quiz->Begin();
    quiz->End();
    // No frame is stepped after End(), since the result does not wait for a server and must be
    // there at once.
    EXPECT_TRUE(RequestsTo("creatorSubmitQuestionAnswers").empty());
    EXPECT_EQ(ResultText(), "Quiz finished !!\nYour score : 0");
}

TEST_F(QuizFlowTest, BeginningWithoutQuestionsIsLoggedAndSignalled) {
    int failed = 0;
    quiz->onLoadQuestionFailed.AddListener([&] { ++failed; });
    // Begin() is called with nothing loaded. The failure must reach the caller as the event and a
    // log line, with no exception escaping and the quiz not running.
    quiz->Begin();
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(quiz->IsRunning());
    EXPECT_THAT(env.LogFile(), ::testing::Contains(::testing::StartsWith("Quiz Exception : ")));
}

TEST(AnswerManagerTest, ReadsTheScoreAsADecimalIntegerOrZero) {
    // The whole text must be an integer, so "7.5" gives 0 and not 7. "99999999999" is above
    // 2147483647, the largest 32-bit int, and gives 0 instead of being cut to fit.
    const std::pair<const char*, int> cases[] = {{"7", 7},   {"-2", -2},   {"", 0},
                                                 {"7.5", 0}, {"seven", 0}, {"99999999999", 0}};
    for (const auto& [text, score] : cases)
        EXPECT_EQ(AnswerManager::ParseScore(text), score) << text;
}

}  // namespace
}  // namespace orvana::testing

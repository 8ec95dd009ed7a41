// The quiz count-down on the fixed clock: its display, pausing during a walk, the time-out that
// ends the quiz, and stopping with time left.
#include "src/quiz/timer.h"

#include "src/scene_runtime/player.h"

#include "tests/quiz/quiz_fixture.h"

namespace orvana::testing {
namespace {

constexpr int kFramesPerSecond = 60;

struct TimerTest : QuizFixture {
    engine::Text* Display() { return world.Find("Timer Text")->GetComponent<engine::Text>(); }
    // Runs whole frames and drops a fraction of one: Seconds(58.5) steps 3510 frames.
    void Seconds(double seconds) { world.StepFrames(static_cast<int>(seconds * kFramesPerSecond)); }
};

TEST(TimerViewTest, ShowsTwoDigitMinutesAndSecondsAndNothingAtZero) {
    // Two digits are a minimum width, not a limit, so 100 minutes prints in full. Zero gives an
    // empty text rather than "00 : 00".
    const struct {
        int minute, second;
        const char* shown;
    } cases[] = {{9, 5, "09 : 05"},
                 {12, 30, "12 : 30"},
                 {0, 59, "00 : 59"},
                 {0, 0, ""},
                 {100, 0, "100 : 00"}};
    for (const auto& c : cases)
        EXPECT_EQ(TimerView::Format(c.minute, c.second), c.shown) << c.minute << ":" << c.second;
}

TEST_F(TimerTest, OneMinuteCountsDownOnTheDisplayAndEndsTheQuizAfterSixtySeconds) {
    timer->Config(1, 0);
    controller->StartTimer();
    // StartTimer takes off the first second at once, so 1:00 shows as 00 : 59. After 58.5 seconds
    // 58 more steps have run and one second is left; at 59.5 the display is blank but the quiz
    // goes on, and the step at 60 ends it.
    EXPECT_EQ(Display()->GetText(), "00 : 59");
    Seconds(58.5);
    EXPECT_EQ(Display()->GetText(), "00 : 01");
    EXPECT_FALSE(timer->HasEnded());
    Seconds(1);
    EXPECT_EQ(Display()->GetText(), "");
    EXPECT_FALSE(timer->HasEnded());
    Seconds(1);
    EXPECT_TRUE(timer->HasEnded());
    EXPECT_TRUE(controller->IsTimeUp());
    EXPECT_EQ(steps, (std::vector<std::string>{"time-up"}));
    // An ended count-down stays ended.
    timer->Config(1, 0);
    controller->StartTimer();
    Seconds(2);
    // Config still stores the new limit, but no second is taken off it, not even the immediate
    // first one.
    EXPECT_EQ(timer->GetTime(), (std::pair<int, int>{1, 0}));
}

TEST_F(TimerTest, APauseDuringAWalkHoldsTheTimeAndDelaysTheEnd) {
    timer->Config(0, 10);
    controller->StartTimer();
    Seconds(3.5);
    EXPECT_EQ(timer->GetTime(), (std::pair<int, int>{0, 6}));
    controller->Pause();
    Seconds(5);
    EXPECT_EQ(timer->GetTime(), (std::pair<int, int>{0, 6}));
    EXPECT_EQ(Display()->GetText(), "00 : 06");
    controller->Unpause();
    // Six seconds were left at Unpause, so the end has to fall between the two checks, at 5.8 and
    // 6.2 seconds after it.
    Seconds(5.8);
    EXPECT_FALSE(timer->HasEnded());
    Seconds(0.4);
    EXPECT_TRUE(timer->HasEnded());
}

TEST_F(TimerTest, TheWalkToAQuestionPausesTheCountDownUntilArrival) {
    PopupQuizInteraction* popup = AddPopup(1);
    popup->GetTransform().SetPosition({0, 0, 4});
    Player* walker = nullptr;
    {
        engine::World::BuildScope build(world);
        walker = player->AddComponent<Player>();
    }
    timer->Config(1, 0);
    controller->StartTimer();
    walker->MoveToQuiz(popup);
    // Checked before any frame runs: MoveToQuiz itself sets the pause, so no second can slip away
    // at the start of the walk.
    EXPECT_TRUE(timer->isPausing);
    Seconds(0.9);  // three units at 0.05 a frame take a second
    EXPECT_TRUE(walker->IsWalking);
    EXPECT_EQ(timer->GetTime(), (std::pair<int, int>{0, 59}));
    Seconds(0.3);
    EXPECT_FALSE(walker->IsWalking);
    EXPECT_FALSE(timer->isPausing);
    Seconds(1);
    EXPECT_EQ(timer->GetTime(), (std::pair<int, int>{0, 57}));
}

TEST_F(TimerTest, StoppingKeepsTheTimeLeftAndAZeroLimitEndsAtOnce) {
    timer->Config(2, 0);
    controller->StartTimer();
    Seconds(10.5);
    controller->StopTimer();
    Seconds(5);
    // The immediate step gives 1:59 and ten more give 1:49. The five seconds after StopTimer
    // change nothing.
    EXPECT_EQ(timer->GetTime(), (std::pair<int, int>{1, 49}));
    EXPECT_FALSE(controller->IsTimeUp());
    // Starting again goes on with an immediate step.
    controller->StartTimer();
    EXPECT_EQ(timer->GetTime(), (std::pair<int, int>{1, 48}));
    controller->StopTimer();

    timer->Config(0, 0);
    controller->StartTimer();
    // No frame is stepped here: with nothing to count, StartTimer ends the quiz within the call.
    EXPECT_TRUE(timer->HasEnded());
}

}  // namespace
}  // namespace orvana::testing

// The loading display driven frame by frame: inner ring completion and self-hide, outer batches,
// single downloads, and what a watcher of text changes sees.
#include "src/widgets/radial_progress_bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

using engine::GameObject;
using engine::Image;
using engine::Text;
using orvana::RadialProgressBar;

// Runs the bar inside a real engine world that advances one frame per Step, and judges it by the
// texts, ring fills and active flags it leaves behind. The fixture builds the objects, hands them
// to the bar, counts OnFinished in finished and collects log lines through a sink that covers the
// whole process. A test reports units to the bar, then calls Frames, because the displays are
// refreshed by frames and not by the reporting calls. The expected timings treat 180 frames as
// three seconds.
struct RadialProgressBarTest : ::testing::Test {
    engine::World world;
    // The nesting matters: the bar hides the object two levels above its own, so widget under
    // frame under panel makes panel the one that disappears, while frame keeps its own active
    // flag.
    GameObject* panel = world.CreateGameObject("LoadingPanel");
    GameObject* frame = world.CreateGameObject("Frame", &panel->GetTransform());
    GameObject* widget = world.CreateGameObject("RadialProgressBar", &frame->GetTransform());
    RadialProgressBar* bar = widget->AddComponent<RadialProgressBar>();
    Image* inner_ring = Child("Inner")->AddComponent<Image>();
    Image* outer_ring = Child("Outer")->AddComponent<Image>();
    Text* inner_text = Child("Percent")->AddComponent<Text>();
    Text* outer_text = Child("SubPercent")->AddComponent<Text>();
    GameObject* caption = Child("Loading");
    Text* info = Child("Info")->AddComponent<Text>();
    std::vector<std::string> debug_lines;
    bool other_levels = false;
    int finished = 0;

    RadialProgressBarTest() {
        bar->LoadingBar = inner_ring;
        bar->OutterLoadingBar = outer_ring;
        bar->TextIndicator = inner_text;
        bar->SubPercentTextIndicator = outer_text;
        bar->TextLoading = caption;
        bar->InfoText = info;
        bar->OnFinished.AddListener([this] { ++finished; });
        // The sink captures this, so it must not outlive the fixture; the destructor replaces it
        // with an empty one.
        engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Debug)
                debug_lines.emplace_back(line);
            else
                other_levels = true;
        });
    }
    ~RadialProgressBarTest() override { engine::Log::SetSink({}); }

    GameObject* Child(const char* name) {
        return world.CreateGameObject(name, &widget->GetTransform());
    }
    // One Step is one frame. The countdown expectations rely on 60 frames per second, so 180 steps
    // make 3 s.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step();
    }
};

TEST_F(RadialProgressBarTest, IsFoundByItsObjectName) {
    EXPECT_EQ(RadialProgressBar::Find(world), bar);
}

TEST_F(RadialProgressBarTest, OvershootCompletesThenHidesThePanelThreeSecondsLater) {
    std::vector<std::string> shown;
    // The watcher hears of texts across the world, hence the comparison by address that keeps only
    // the inner percentage.
    engine::ListenerId watch = Text::AnyChanged(world).AddListener([&](const Text& text) {
        if (&text == inner_text)
            shown.push_back(text.GetText());
    });
    // Both objects are switched off first, so finding them active after one frame proves that the
    // bar itself switched them on.
    caption->SetActive(false);
    info->GetGameObject().SetActive(false);
    bar->SetupProgressBar(4);
    // Five units of four give 5 / 4 = 1.25, which the first frame shows as 125%.
    bar->AddProgress(5);

    Frames(1);
    EXPECT_EQ(inner_text->GetText(), "125%") << "no clamping on the frame of the overshoot";
    EXPECT_FLOAT_EQ(inner_ring->fillAmount, 1) << "an overshoot shows a full ring";
    EXPECT_TRUE(caption->ActiveSelf());
    EXPECT_TRUE(info->GetGameObject().ActiveSelf());

    // The second frame brings the text down to 100%, hides the caption and the info text, and is
    // the frame from which the three seconds are counted.
    Frames(1);
    EXPECT_EQ(inner_text->GetText(), "100%");
    EXPECT_FALSE(caption->ActiveSelf());
    EXPECT_FALSE(info->GetGameObject().ActiveSelf());

    // After 179 frames the panel must still be up; the next one is the 180th, and 180 / 60 = 3 s.
    Frames(179);
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(finished, 0);
    Frames(1);
    EXPECT_FALSE(panel->ActiveSelf()) << "3 s after the first full frame";
    EXPECT_TRUE(frame->ActiveSelf()) << "only the object two levels up is switched off";
    EXPECT_EQ(finished, 1);

    // 400 frames is more than twice the countdown, so a second countdown started by the
    // reactivation would show up as a second OnFinished.
    panel->SetActive(true);
    Frames(400);
    EXPECT_EQ(finished, 1) << "one load, one OnFinished";
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(shown, (std::vector<std::string>{"125%", "100%"}))
        << "texts change only when what they show changes";
    // The listener holds a reference to the local list, so it has to go before the test body ends;
    // the world lives on until the fixture is destroyed.
    Text::AnyChanged(world).RemoveListener(watch);
}

TEST_F(RadialProgressBarTest, CountdownInterruptedByHidingThePanelStillEndsWithOnFinished) {
    bar->SetupProgressBar(2);
    bar->AddProgress(2);
    Frames(2);
    // A third of the countdown passes before the interruption. Were those 60 frames kept, 179 more
    // would go beyond 180 and finished would already be 1 below.
    Frames(60);
    panel->SetActive(false);
    Frames(1);
    panel->SetActive(true);
    Frames(179);
    EXPECT_EQ(finished, 0) << "the countdown starts again from the reactivation";
    Frames(2);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(RadialProgressBarTest, OuterBatchCountsTo99ThenShows100WithAnEmptyRing) {
    bar->SetupOuterProgressBar(3);
    // Percentages are cut, not rounded: 2 of 3 is 66.7 and shows 66%. The complete count of 3 of 3
    // shows 99% for one frame, while its ring is already full.
    const char* expected[] = {"33%", "66%", "99%"};
    const float fills[] = {1.0f / 3, 2.0f / 3, 1.0f};
    for (int i = 0; i < 3; ++i) {
        bar->AddOutterProgress(1);
        Frames(1);
        EXPECT_EQ(outer_text->GetText(), expected[i]) << "unit " << i + 1;
        EXPECT_NEAR(outer_ring->fillAmount, fills[i], 1e-6) << "unit " << i + 1;
    }
    // One further frame, with no new unit, turns 99% into 100%, empties the ring and sets the
    // counters back to zero.
    Frames(1);
    EXPECT_EQ(outer_text->GetText(), "100%");
    EXPECT_FLOAT_EQ(outer_ring->fillAmount, 0);
    EXPECT_EQ(bar->totalOutterObjectsNumber, 0);
    EXPECT_EQ(bar->currentOutterObjectsNumber, 0);
    EXPECT_EQ(bar->currentOutterAmount, 0);
    Frames(5);
    EXPECT_EQ(outer_text->GetText(), "100%") << "idle until the next batch";

    bar->SetupOuterProgressBar(4);
    bar->AddOutterProgress(1);
    Frames(1);
    EXPECT_EQ(outer_text->GetText(), "25%") << "the next batch starts from 0";
    EXPECT_FLOAT_EQ(outer_ring->fillAmount, 0.25f);
    // Four lines for four frames that counted a unit: the frame that resets the batch and the five
    // idle ones add none.
    EXPECT_EQ(debug_lines, (std::vector<std::string>{"1 3", "2 3", "3 3", "1 4"}))
        << "one diagnostic line per counting frame: count, blank, total";
    EXPECT_FALSE(other_levels) << "the counting lines are debug lines, never printed";
    EXPECT_TRUE(inner_text->GetText().empty()) << "the inner ring stays idle";
}

TEST_F(RadialProgressBarTest, SingleDownloadStartsUntouchedAndEndsFull) {
    // Marker values that the bar would not produce here, so that any write to the outer display
    // would be noticed.
    outer_text->SetText("before");
    outer_ring->fillAmount = 0.5f;
    bar->SetupOuterProgressBar(1);
    bar->SetOutterProgress(0);
    Frames(3);
    EXPECT_EQ(outer_text->GetText(), "before") << "a count of 0 leaves the outer ring alone";
    EXPECT_FLOAT_EQ(outer_ring->fillAmount, 0.5f);
    EXPECT_TRUE(debug_lines.empty());

    bar->SetOutterProgress(1);
    Frames(1);
    EXPECT_EQ(outer_text->GetText(), "99%");
    EXPECT_FLOAT_EQ(outer_ring->fillAmount, 1);
    Frames(1);
    EXPECT_EQ(outer_text->GetText(), "100%");
    EXPECT_FLOAT_EQ(outer_ring->fillAmount, 0);
}

TEST_F(RadialProgressBarTest, ProgressAgainstAnEmptyTotalCountsAsComplete) {
    // Neither setup call is made, so the units are measured against the totals the bar starts
    // with.
    bar->AddProgress(1);
    bar->AddOutterProgress(1);
    Frames(1);
    EXPECT_EQ(inner_text->GetText(), "100%");
    EXPECT_FLOAT_EQ(inner_ring->fillAmount, 1);
    EXPECT_EQ(outer_text->GetText(), "99%");
    // With the frame above this makes 182: the second starts the countdown and the 182nd, 180
    // frames later, raises OnFinished.
    Frames(181);
    EXPECT_EQ(finished, 1);
}

TEST_F(RadialProgressBarTest, InfoTextIsWrittenAtOnce) {
    bar->SetInfoText("Sky");
    EXPECT_EQ(info->GetText(), "Sky");
}

// A load whose steps reported fewer units than the total still ends with the panel gone: a
// scene with nothing to count, and one with two music entries of which one is loaded.
void EndLoadAndWatchThePanel(RadialProgressBarTest& test, std::int32_t total, float reported) {
    test.bar->SetupProgressBar(total);
    test.bar->AddProgress(reported);
    // Ten frames without completion: neither 0 of 0 nor 4 of 5 (80%) may start the countdown
    // before LoadEnded.
    test.Frames(10);
    // ASSERT_TRUE leaves only this helper when it fails, which is why the helper returns void.
    ASSERT_TRUE(test.panel->ActiveSelf());
    test.bar->LoadEnded();
    test.Frames(2);
    EXPECT_EQ(test.inner_text->GetText(), "100%");
    // 2 + 181 = 183 frames after LoadEnded, one more than the 182 that a completed count needs.
    test.Frames(181);
    EXPECT_FALSE(test.panel->ActiveSelf());
    EXPECT_EQ(test.finished, 1);
}

TEST_F(RadialProgressBarTest, AnEndedLoadOfNothingToCountStillHidesThePanel) {
    EndLoadAndWatchThePanel(*this, 0, 0);
}

TEST_F(RadialProgressBarTest, AnEndedLoadThatCountedShortOfItsTotalStillHidesThePanel) {
    EndLoadAndWatchThePanel(*this, 5, 4);
}

}  // namespace

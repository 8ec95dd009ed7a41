// The loading caption: four texts in a cycle, 0.25 s each, looked up anew at every step so a
// language change shows at the next one; Stop and Play pause and resume the loop.
#include "src/widgets/loading_text_animation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "tests/localization/localization_test_environment.h"

namespace orvana {
namespace {

using testing::LocalizationTestEnvironment;

struct LoadingTextAnimationTest : ::testing::Test {
    static constexpr double kFrame = 1.0 / 16;  // exact in binary: four frames per step
    LocalizationTestEnvironment environment;
    engine::World world{kFrame};
    engine::Text* caption = nullptr;
    LoadingTextAnimation* animation = nullptr;
    TextLocalizationManager* manager = nullptr;
    std::vector<std::pair<double, std::string>> shown;  // (clock time, text)

    LoadingTextAnimationTest() {
        engine::World::BuildScope build(world);
        manager = world.CreateGameObject("Localization")->AddComponent<TextLocalizationManager>();
        manager->languageData = SharedTranslationTables();
        engine::GameObject* widget = world.CreateGameObject("LoadingText");
        caption = widget->AddComponent<engine::Text>();
        animation = widget->AddComponent<LoadingTextAnimation>();
        caption->OnChanged.AddListener([this](const engine::Text& text) {
            shown.emplace_back(world.GetClock().Time(), text.GetText());
        });
    }

    void RunSeconds(double seconds) {
        for (double t = 0; t < seconds; t += kFrame)
            world.Step();
    }
};

TEST_F(LoadingTextAnimationTest, CyclesFourCaptionsOfAQuarterSecondEach) {
    RunSeconds(2.0);
    ASSERT_GE(shown.size(), 8u);
    const std::vector<std::string> cycle = {"Loading.", "Loading..", "Loading...", "Loading...."};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].second, cycle[i % 4]) << "text " << i;
        if (i > 0) {
            EXPECT_DOUBLE_EQ(shown[i].first - shown[i - 1].first, 0.25) << "text " << i;
        }
    }
}

TEST_F(LoadingTextAnimationTest, FollowsLanguageChangesAndStops) {
    RunSeconds(0.5);
    manager->SetLanguage(Language::Indonesian);
    manager->Translate();
    const std::string translated =
        LocalizationTestEnvironment::Table(Language::Indonesian)->GetTranslatedText("Loading");
    ASSERT_NE(translated, "Loading");
    RunSeconds(0.25);
    EXPECT_EQ(caption->GetText(), translated + "...");

    animation->Stop();
    EXPECT_FALSE(animation->IsPlaying());
    const std::size_t stopped_at = shown.size();
    RunSeconds(1.0);
    EXPECT_EQ(shown.size(), stopped_at);

    // Played again, the same cycle goes on after "...", rather than starting over at ".".
    animation->Play();
    animation->Play();  // a second Play does not start a second loop
    EXPECT_EQ(caption->GetText(), translated + "....");
    RunSeconds(0.25);
    EXPECT_EQ(shown.size(), stopped_at + 2);
    EXPECT_EQ(caption->GetText(), translated + ".");
}

}  // namespace
}  // namespace orvana

// The assessment menus: the kinds a screen lists are enabled, unknown entries are ignored, and the
// kind buttons show on one click and hide on every second one after that.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/world.h"
#include "src/quiz/answer_manager.h"

namespace orvana {
namespace {

TEST(AssessmentMenuTest, ListedKindsAreEnabledAndTheMenuTogglesTheirButtons) {
    engine::World world;
    std::vector<engine::Button*> buttons;
    AssessmentAvailability* availability = nullptr;
    AssessmentKindsMenu* menu = nullptr;
    {
        engine::World::BuildScope build(world);
        engine::GameObject* kinds = world.CreateGameObject("Kinds");
        availability = kinds->AddComponent<AssessmentAvailability>();
        menu = kinds->AddComponent<AssessmentKindsMenu>();
        for (const char* name : {"Quiz", "Decision", "SOP", "Assembly", "Conversation"}) {
            auto* button = world.CreateGameObject(name)->AddComponent<engine::Button>();
            button->SetEnabled(false);
            button->GetGameObject().SetActive(false);
            buttons.push_back(button);
            menu->assessmentButtons.emplace_back(&button->GetGameObject());
        }
        availability->quizButton = buttons[0];
        availability->decisionMakingButton = buttons[1];
        availability->sopButton = buttons[2];
        availability->assemblyButton = buttons[3];
        availability->conversationalButton = buttons[4];
        availability->allowedAssessments = {"SOP", "Quiz", "Essay"};
    }
    world.Step();
    std::vector<bool> enabled;
    for (engine::Button* button : buttons)
        enabled.push_back(button->Enabled());
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, false, false}));

    // Hidden: shown (the flag set); shown with the flag set: hidden (the flag cleared).
    const bool shownAfter[] = {true, false, true, false};
    for (bool shown : shownAfter) {
        menu->ToggleAssessmentKinds();
        EXPECT_EQ(buttons[0]->GetGameObject().ActiveSelf(), shown);
    }
}

}  // namespace
}  // namespace orvana

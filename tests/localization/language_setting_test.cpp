// The language panel and the shortcut buttons: the first start opens the panel with "English"
// on, a toggle selects without applying, Confirm applies, stores and removes the buttons.
#include "src/localization/language_setting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "src/localization/runtime_text_localization.h"
#include "tests/localization/localization_test_environment.h"

namespace orvana {
namespace {

using testing::LocalizationTestEnvironment;

// Builds the language parts of a sign-in screen in a World and follows a choice from toggle to
// stored preference. A test calls ComposeScreen, steps the world once and then calls the setting's
// methods directly, reading the result from the buttons, the welcome text and the preference
// store. ComposeScreen is separate from the constructor so that a test can store a language first.
// The environment is declared before the world, so the preference store is still open while the
// world's objects are destroyed.
struct LanguageSettingTest : ::testing::Test {
    LocalizationTestEnvironment environment;
    engine::World world;
    TextLocalizationManager* manager = nullptr;
    LanguageSetting* setting = nullptr;
    engine::GameObject* panel = nullptr;
    engine::GameObject* userPanel = nullptr;
    engine::GameObject* content = nullptr;
    engine::Text* welcome = nullptr;

    LanguageSettingTest() {
        // The button template: a toggle on the root, its label on a child.
        world.RegisterTemplate("Prefabs/LanguageButton", [](engine::World& w) {
            engine::GameObject* root = w.CreateGameObject("LanguageButton");
            root->AddComponent<engine::Toggle>();
            // The label is a child of the toggle's object, which is why Buttons searches the
            // children for it.
            w.CreateGameObject("Label", &root->GetTransform())->AddComponent<engine::Text>();
            return root;
        });
    }

    // Composes the sign-in screen's language parts with the stored choice as it is now.
    void ComposeScreen() {
        // Components wake only when this scope ends, so the fields assigned below are in place
        // before their hooks run.
        engine::World::BuildScope build(world);
        manager = world.CreateGameObject("Localization")->AddComponent<TextLocalizationManager>();
        manager->languageData = SharedTranslationTables();
        panel = world.CreateGameObject("LanguagePanel");
        // Inactive from the start, so the LanguageSetting added to it does not wake by itself; the
        // tests call its methods directly.
        panel->SetActive(false);
        content = world.CreateGameObject("Content", &panel->GetTransform());
        userPanel = world.CreateGameObject("UserPanel");
        setting = panel->AddComponent<LanguageSetting>();
        setting->panel = panel;
        setting->userPanel = userPanel;
        setting->logo = world.CreateGameObject("Logo");
        setting->content = content;
        setting->toggleGroup = content->AddComponent<engine::ToggleGroup>();
        setting->manager = manager;
        engine::GameObject* caption = world.CreateGameObject("Caption", &userPanel->GetTransform());
        welcome = caption->AddComponent<engine::Text>();
        welcome->SetText("Welcome");
        caption->AddComponent<RuntimeTextLocalization>();
    }

    struct Button {
        std::string label;
        engine::Toggle* toggle;
    };
    std::vector<Button> Buttons() const {
        std::vector<Button> buttons;
        // Passing true includes inactive toggles, so buttons are found even while the panel is
        // hidden.
        for (engine::Toggle* toggle : content->GetComponentsInChildren<engine::Toggle>(true)) {
            // A destroyed button stays a child until the end of the frame; without this check it
            // would be counted along with its replacements.
            if (toggle->GetGameObject().IsDestroyPending())
                continue;
            auto* label = toggle->GetGameObject().GetComponentInChildren<engine::Text>(true);
            // A missing label becomes a marker text, so the comparison fails readably instead of
            // going through a null pointer.
            buttons.push_back({label ? label->GetText() : "<no label>", toggle});
        }
        return buttons;
    }

    static std::string Indonesian(const std::string& source) {
        // Takes the expected text from the shipped table, so a reworded translation does not break
        // these tests.
        return LocalizationTestEnvironment::Table(Language::Indonesian)->GetTranslatedText(source);
    }
};

TEST_F(LanguageSettingTest, FirstStartOpensThePanelWithEnglishOn) {
    ComposeScreen();
    world.Step();
    setting->CheckSetting();

    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_FALSE(userPanel->ActiveSelf());
    EXPECT_FALSE(setting->logo->ActiveSelf());
    const std::vector<Button> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].label, "English");
    EXPECT_EQ(buttons[1].label, "Indonesian");
    EXPECT_TRUE(buttons[0].toggle->IsOn());
    EXPECT_FALSE(buttons[1].toggle->IsOn());
    EXPECT_EQ(buttons[1].toggle->Group(), setting->toggleGroup.Get());
    // Opening the panel preselects English but writes nothing; "<absent>" is the fallback
    // StoredLanguage returns for a missing key.
    EXPECT_EQ(LocalizationTestEnvironment::StoredLanguage(), "<absent>");
}

TEST_F(LanguageSettingTest, TogglesSelectOnlyAndConfirmAppliesStoresAndRemovesTheButtons) {
    ComposeScreen();
    world.Step();
    setting->OpenSettingMenu();
    std::vector<Button> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);

    // SetIsOn notifies the listeners just as a tap would, so this goes through the panel's own
    // selection code.
    buttons[1].toggle->SetIsOn(true);
    EXPECT_FALSE(buttons[0].toggle->IsOn()) << "the group keeps one button on";
    // The manager's language changes with the toggle already; the visible text and the stored name
    // wait for Confirm.
    EXPECT_EQ(manager->CurrentLanguage(), Language::Indonesian);
    EXPECT_EQ(welcome->GetText(), "Welcome") << "nothing changes on screen before Confirm";
    EXPECT_EQ(LocalizationTestEnvironment::StoredLanguage(), "<absent>");

    setting->Confirm();
    EXPECT_EQ(welcome->GetText(), Indonesian("Welcome"));
    EXPECT_EQ(LocalizationTestEnvironment::StoredLanguage(), "Indonesian");
    // The toggle can still be read because destruction waits for the Step below, but Confirm has
    // already detached its listeners.
    EXPECT_EQ(buttons[0].toggle->onValueChanged.ListenerCount(), 0u);
    world.Step();
    EXPECT_EQ(content->GetTransform().ChildCount(), 0u);

    // The next start of the panel shows the stored choice.
    setting->PopulateButton();
    buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_FALSE(buttons[0].toggle->IsOn());
    EXPECT_TRUE(buttons[1].toggle->IsOn());
}

TEST_F(LanguageSettingTest, StoredLowerCaseChoiceIsAppliedWithoutThePanel) {
    // Has to come before ComposeScreen, so that the screen starts with the choice already stored.
    LocalizationTestEnvironment::StoreLanguage("indonesian");
    ComposeScreen();
    world.Step();
    setting->CheckSetting();

    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_TRUE(Buttons().empty());
    // The name is parsed ignoring case, so "indonesian" selects the language and the panel stays
    // closed.
    EXPECT_EQ(manager->CurrentLanguage(), Language::Indonesian);
    EXPECT_EQ(welcome->GetText(), Indonesian("Welcome"));

    // Opened later, the panel marks a button only when the stored name is exactly its own.
    setting->OpenSettingMenu();
    const std::vector<Button> buttons = Buttons();
    ASSERT_EQ(buttons.size(), 2u);
    // "indonesian" equals neither "English" nor "Indonesian" exactly, so both toggles stay off
    // although Indonesian is in use.
    EXPECT_FALSE(buttons[0].toggle->IsOn());
    EXPECT_FALSE(buttons[1].toggle->IsOn());
}

TEST_F(LanguageSettingTest, ShortcutsApplyStoreAndLogTheLanguage) {
    ComposeScreen();
    auto* helper = userPanel->AddComponent<LanguageSettingHelper>();
    helper->manager = manager;
    world.Step();
    std::vector<std::string> logged;
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        // Keeps only Info messages, so warnings or errors logged on the way do not disturb the
        // comparison.
        if (level == engine::LogLevel::Info)
            logged.emplace_back(text);
    });

    helper->ChangeToIndonesian();
    EXPECT_EQ(welcome->GetText(), Indonesian("Welcome"));
    EXPECT_EQ(LocalizationTestEnvironment::StoredLanguage(), "Indonesian");
    helper->ChangeToEnglish();
    // The sink holds a reference to the local vector, so it is taken out before that vector goes
    // out of scope.
    engine::Log::SetSink({});
    // Returning to English brings back the original caption, so the translation did not replace
    // the source text for good.
    EXPECT_EQ(welcome->GetText(), "Welcome");
    EXPECT_EQ(LocalizationTestEnvironment::StoredLanguage(), "English");
    EXPECT_EQ(logged, (std::vector<std::string>{"Language changed to Indonesian",
                                                "Language changed to English"}));
}

}  // namespace
}  // namespace orvana

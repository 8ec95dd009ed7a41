// The screen's language manager and its localised texts: the stored choice read at the start of
// a screen, the table in use kept across screens, and every text rewritten when a language is
// applied.
#include "src/localization/text_localization_manager.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "src/localization/runtime_text_localization.h"
#include "tests/localization/localization_test_environment.h"

namespace orvana {
namespace {

using testing::LocalizationTestEnvironment;

// Keeps a text's two components at hand and counts how often it was translated. The pointers lead
// to objects that live in the world, so they must not be used once their object has been destroyed
// there.
struct LocalizedText {
    engine::Text* text = nullptr;
    RuntimeTextLocalization* localization = nullptr;
    int translations = 0;
};

// The environment is declared before the world, so the preference store opens first and closes
// only after the world is gone. Tests compose a screen, add texts and step once to start them;
// from then on Apply drives every change.
struct TextLocalizationManagerTest : ::testing::Test {
    LocalizationTestEnvironment environment;
    engine::World world;
    TextLocalizationManager* manager = nullptr;

    // A screen as a composer builds it: the manager with its tables, then localised texts.
    void ComposeScreen(std::vector<TranslationTable> tables) {
        engine::World::BuildScope build(world);
        manager = world.CreateGameObject("Localization")->AddComponent<TextLocalizationManager>();
        manager->PopulateTextComponent(std::move(tables));
    }

    // The caption is set before the first step because the localisation takes its source text from
    // it when it starts. The localize flag has to be set by then too. The listener counts each
    // translation of this text in its own record.
    LocalizedText& AddText(const std::string& caption, bool localize = true) {
        engine::GameObject* object = world.CreateGameObject(caption);
        LocalizedText& added = texts.emplace_back();
        added.text = object->AddComponent<engine::Text>();
        added.text->SetText(caption);
        added.localization = object->AddComponent<RuntimeTextLocalization>();
        added.localization->localizeText = localize;
        added.localization->OnTextTranslated.AddListener([&added] { ++added.translations; });
        return added;
    }

    // Two calls are needed: the first chooses the language and the second rewrites the texts.
    void Apply(Language language) {
        manager->SetLanguage(language);
        manager->Translate();
    }

    // Takes the expected wording from the shipped table, so a reworded translation does not break
    // these tests.
    static std::string Indonesian(const std::string& source) {
        return LocalizationTestEnvironment::Table(Language::Indonesian)->GetTranslatedText(source);
    }

    std::deque<LocalizedText> texts;  // stable addresses for the listeners
};

TEST_F(TextLocalizationManagerTest, StartOfScreenTakesTheStoredLanguageIgnoringCase) {
    // Has to come before the first composed screen, because the table in use belongs to the
    // process and not to one manager.
    EXPECT_EQ(TextLocalizationManager::GetTranslatedText("Setup"), "Setup")
        << "no table in use yet: texts pass unchanged";

    struct Case {
        std::optional<std::string> stored;
        Language expected;
    };
    // The absent case must stay first: a stored name remains for the following cases, and nothing
    // here removes it. An unknown name such as "Klingon" gives English.
    for (const Case& c :
         {Case{std::nullopt, Language::English}, Case{"Indonesian", Language::Indonesian},
          Case{"indonesian", Language::Indonesian}, Case{"INDONESIAN", Language::Indonesian},
          Case{"english", Language::English}, Case{"Klingon", Language::English}}) {
        const std::string label = c.stored.value_or("<absent>");
        if (c.stored)
            LocalizationTestEnvironment::StoreLanguage(*c.stored);
        ComposeScreen(SharedTranslationTables());
        EXPECT_EQ(manager->CurrentLanguage(), c.expected) << label;
        ASSERT_NE(TextLocalizationManager::CurrentData(), nullptr) << label;
        EXPECT_EQ(TextLocalizationManager::CurrentData()->language, c.expected) << label;
        // This name is in lower case, unlike the stored spelling "Indonesian".
        EXPECT_EQ(TextLocalizationManager::CurrentDataLanguageName(),
                  c.expected == Language::English ? "english" : "indonesian")
            << label;
        // Each case gets a manager of its own, so the old one is destroyed and a step lets that
        // take effect.
        world.Destroy(&manager->GetGameObject());
        world.Step();
    }
}

TEST_F(TextLocalizationManagerTest, ApplyingALanguageRewritesEveryTextAndRebuildsTheGreeting) {
    ComposeScreen(SharedTranslationTables());
    LocalizedText& welcome = AddText("Welcome");
    LocalizedText& untranslated = AddText("Orvana Lab");
    LocalizedText& fixed = AddText("Setup", /*localize=*/false);
    // A greeting built from a translated prefix and the user's name, as the sign-in screen does.
    LocalizedText& greeting = AddText("");
    // Sets the source directly, as the text itself was created empty.
    greeting.localization->SetContent("Hello, ");
    // Every translation writes the prefix afresh before this runs, so the name is added once and
    // does not pile up to "Hello, BudiBudi". Added before the first step, it also completes the
    // first greeting.
    greeting.localization->OnTextTranslated.AddListener(
        [&greeting] { greeting.text->SetText(greeting.text->GetText() + "Budi"); });
    world.Step();

    EXPECT_EQ(welcome.text->GetText(), "Welcome");
    EXPECT_EQ(welcome.localization->Content(), "Welcome");
    EXPECT_TRUE(welcome.localization->IsInitiated());
    EXPECT_EQ(greeting.text->GetText(), "Hello, Budi");
    for (const LocalizedText& t : texts)
        EXPECT_EQ(t.translations, 1) << "translated once when it starts: " << t.text->GetText();

    Apply(Language::Indonesian);
    // If the translation were the same word, the next check would pass without anything having
    // been rewritten.
    ASSERT_NE(Indonesian("Welcome"), "Welcome");
    EXPECT_EQ(welcome.text->GetText(), Indonesian("Welcome"));
    EXPECT_EQ(untranslated.text->GetText(), "Orvana Lab") << "no entry: stays in English";
    EXPECT_EQ(fixed.text->GetText(), "Setup") << "not localised: left alone";
    EXPECT_EQ(greeting.text->GetText(), Indonesian("Hello, ") + "Budi");
    // The event also comes for the text that is not localised, though its wording stays: the start
    // and one applied language make two for each text.
    for (const LocalizedText& t : texts)
        EXPECT_EQ(t.translations, 2) << t.text->GetText();

    Apply(Language::English);
    EXPECT_EQ(welcome.text->GetText(), "Welcome") << "the source was kept, not the translation";
    EXPECT_EQ(greeting.text->GetText(), "Hello, Budi");
}

TEST_F(TextLocalizationManagerTest, DestroyedTextNoLongerFollowsLanguageChanges) {
    ComposeScreen(SharedTranslationTables());
    LocalizedText& gone = AddText("Welcome");
    LocalizedText& kept = AddText("Setup");
    world.Step();
    // One listener for each text; the drop to 1 below is measured from here.
    ASSERT_EQ(manager->OnLanguageChanged.ListenerCount(), 2u);

    // The object goes in the next step, and the pointers in its record are not used after that.
    world.Destroy(&gone.localization->GetGameObject());
    world.Step();
    EXPECT_EQ(manager->OnLanguageChanged.ListenerCount(), 1u);
    // A listener left behind would be called here for a text that no longer exists.
    Apply(Language::Indonesian);
    EXPECT_EQ(kept.text->GetText(), Indonesian("Setup"));
}

TEST_F(TextLocalizationManagerTest, ScreenWithoutTableForTheLanguageKeepsThePreviousTable) {
    using Env = LocalizationTestEnvironment;
    world.RegisterScreen("First",
                         [this](engine::World&) { ComposeScreen(SharedTranslationTables()); });
    world.RegisterScreen("EnglishOnly", [this](engine::World&) {
        // This screen brings no table for the stored language, Indonesian.
        ComposeScreen({Env::Table(Language::English)});
        AddText("Welcome");
    });
    Env::StoreLanguage("Indonesian");
    world.LoadScene("First");
    world.Step();
    // Compares addresses: the table in use is the shared one itself, not a copy.
    ASSERT_EQ(TextLocalizationManager::CurrentData(), Env::Table(Language::Indonesian).get());

    // Cleared so that index 0 below is the text of the second screen.
    texts.clear();
    world.LoadScene("EnglishOnly");
    // One step opens the screen, and another gives its text time to start and be translated.
    world.Step();
    world.Step();
    // The manager keeps to the stored choice even without a table for it, and the new text is
    // translated from the table that the first screen put in use.
    EXPECT_EQ(manager->CurrentLanguage(), Language::Indonesian);
    EXPECT_EQ(TextLocalizationManager::CurrentData(), Env::Table(Language::Indonesian).get());
    EXPECT_EQ(texts.at(0).text->GetText(), Indonesian("Welcome"));
}

}  // namespace
}  // namespace orvana

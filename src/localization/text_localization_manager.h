// The per-screen language manager and the table in use. Each screen's manager starts from the
// stored language choice; the table it selects stays current for the whole run (its world), so a
// screen without a table for that language keeps showing the previous one.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "src/localization/text_localization_data.h"

namespace engine {
class World;
}

namespace orvana {

// Tables are loaded once and shared by every screen's manager and by the table in use.
using TranslationTable = std::shared_ptr<const TextLocalizationData>;

// Loads the table of every language found in `directory` (the app passes data/localization)
// and keeps them as the process's tables, replacing any loaded before. Call once at start.
const std::vector<TranslationTable>& LoadSharedTranslationTables(
    const std::filesystem::path& directory);
// The tables of the last load; empty before it. Screens hand these to their manager.
const std::vector<TranslationTable>& SharedTranslationTables();

class TextLocalizationManager : public engine::Component {
public:
    // The tables available on this screen; set when the screen is composed, before the
    // manager wakes.
    std::vector<TranslationTable> languageData;
    Language currentLanguage = Language::English;
    // Raised when a language is applied.
    engine::Event<> OnLanguageChanged;

    // The manager of the running screen, or null.
    static TextLocalizationManager* Find(const engine::World& world);

    // The translation of `source` in the running world's table in use; `source` unchanged when
    // no table is in use or it has no entry.
    static std::string GetTranslatedText(std::string_view source);
    // The table in use, shared by every screen of the run; null until a screen selects one.
    static const TextLocalizationData* CurrentData();
    // The table in use's language name in lower case ("english", "indonesian"), as the object
    // name translation expects; "english" while no table is in use.
    static std::string CurrentDataLanguageName();

    void PopulateTextComponent(std::vector<TranslationTable> data) {
        languageData = std::move(data);
    }
    // Selects a language without applying it.
    void SetLanguage(Language language) { currentLanguage = language; }
    // Applies the selected language: selects its table and raises OnLanguageChanged.
    void Translate();
    Language CurrentLanguage() const { return currentLanguage; }

    // Takes the stored language choice and selects its table.
    void Awake() override;

private:
    // The first table of the selected language becomes the table in use; none leaves it as is.
    void SelectTable();
};

}  // namespace orvana

// The process's tables, the table in use and the per-screen selection of a language.
#include "src/localization/text_localization_manager.h"

#include <utility>

#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "src/configuration/prefs_key.h"

namespace orvana {
namespace {

std::vector<TranslationTable>& SharedTables() {
    static std::vector<TranslationTable> tables;
    return tables;
}

// The table in use; owned here so it outlives the screen that selected it.
TranslationTable& CurrentTable() {
    static TranslationTable table;
    return table;
}

}  // namespace

const std::vector<TranslationTable>& LoadSharedTranslationTables(
    const std::filesystem::path& directory) {
    std::vector<TranslationTable> tables;
    for (TextLocalizationData& table : LoadTranslationTables(directory)) {
        tables.push_back(std::make_shared<const TextLocalizationData>(std::move(table)));
    }
    SharedTables() = std::move(tables);
    return SharedTables();
}

const std::vector<TranslationTable>& SharedTranslationTables() {
    return SharedTables();
}

TextLocalizationManager* TextLocalizationManager::Find(const engine::World& world) {
    return world.FindObjectOfType<TextLocalizationManager>();
}

std::string TextLocalizationManager::GetTranslatedText(std::string_view source) {
    return orvana::GetTranslatedText(CurrentTable().get(), source);
}

const TextLocalizationData* TextLocalizationManager::CurrentData() {
    return CurrentTable().get();
}

std::string TextLocalizationManager::CurrentDataLanguageName() {
    const TextLocalizationData* table = CurrentData();
    return LowerCaseLanguageName(table ? table->language : Language::English);
}

void TextLocalizationManager::ResetCurrentData() {
    CurrentTable().reset();
}

void TextLocalizationManager::Awake() {
    if (engine::PlayerPrefs::HasKey(PrefsKey::LanguageSetting)) {
        // An unreadable stored name leaves the default language selected.
        if (auto stored = ParseLanguage(engine::PlayerPrefs::GetString(PrefsKey::LanguageSetting)))
            currentLanguage = *stored;
    }
    SelectTable();
}

void TextLocalizationManager::Translate() {
    SelectTable();
    OnLanguageChanged.Invoke();
}

void TextLocalizationManager::SelectTable() {
    for (const TranslationTable& table : languageData) {
        if (table && table->language == currentLanguage) {
            CurrentTable() = table;
            return;
        }
    }
}

}  // namespace orvana

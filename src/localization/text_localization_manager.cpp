// The process's tables, the run's table in use and the per-screen selection of a language.
#include "src/localization/text_localization_manager.h"

#include <utility>

#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "src/configuration/prefs_key.h"

namespace orvana {
namespace {

// Holds the loaded tables for the whole process, while each world's run state holds the one table
// in use. Loading fills the shared list, a manager picks from its own languageData by language,
// and the static lookups read the table of the current world. Tables are shared pointers to const
// data, so one stays valid for its holders after the list is replaced.
std::vector<TranslationTable>& SharedTables() {
    static std::vector<TranslationTable> tables;
    return tables;
}

// The table in use, kept by the run so it outlives the screen that selected it.
struct TableInUse {
    TranslationTable table;
};

TranslationTable& CurrentTableOf(engine::World& world) {
    return world.RunState<TableInUse>().table;
}

const TextLocalizationData* CurrentTable() {
    // Without a current world there is no table, and lookups return their source unchanged.
    engine::World* world = engine::World::Current();
    return world ? CurrentTableOf(*world).get() : nullptr;
}

}  // namespace

const std::vector<TranslationTable>& LoadSharedTranslationTables(
    const std::filesystem::path& directory) {
    std::vector<TranslationTable> tables;
    for (TextLocalizationData& table : LoadTranslationTables(directory)) {
        tables.push_back(std::make_shared<const TextLocalizationData>(std::move(table)));
    }
    // Swapped in only once the new list is complete. The returned reference is to this same static
    // list, so a later load changes what earlier callers see through it.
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
    // The qualifier is required: the member of the same name would otherwise hide the free
    // function.
    return orvana::GetTranslatedText(CurrentTable(), source);
}

const TextLocalizationData* TextLocalizationManager::CurrentData() {
    return CurrentTable();
}

std::string TextLocalizationManager::CurrentDataLanguageName() {
    const TextLocalizationData* table = CurrentData();
    return LowerCaseLanguageName(table ? table->language : Language::English);
}

void TextLocalizationManager::Awake() {
    if (engine::PlayerPrefs::HasKey(PrefsKey::LanguageSetting)) {
        // An unreadable stored name leaves the default language selected.
        if (auto stored = ParseLanguage(engine::PlayerPrefs::GetString(PrefsKey::LanguageSetting)))
            currentLanguage = *stored;
    }
    // Selects without raising OnLanguageChanged, unlike Translate.
    SelectTable();
}

void TextLocalizationManager::Translate() {
    // Must precede the event, because listeners look up their texts in the table in use while they
    // are being called.
    SelectTable();
    OnLanguageChanged.Invoke();
}

void TextLocalizationManager::SelectTable() {
    for (const TranslationTable& table : languageData) {
        // Null entries are skipped. If Indonesian is selected and only an English table is
        // available, the loop ends without an assignment and the run keeps its table.
        if (table && table->language == currentLanguage) {
            // Copies the shared pointer, so the table outlives this manager and its languageData.
            CurrentTableOf(GetWorld()) = table;
            return;
        }
    }
}

}  // namespace orvana

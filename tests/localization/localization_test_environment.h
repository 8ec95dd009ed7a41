// A fresh preference store and data directory per test and the shipped translation tables loaded
// as the process's tables; each test's world starts with no table in use.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/storage/preferences.h"
#include "src/configuration/prefs_key.h"
#include "src/localization/text_localization_manager.h"
#include "tests/support/temp_data_directory.h"

namespace orvana::testing {

class LocalizationTestEnvironment {
public:
    LocalizationTestEnvironment() {
        engine::PlayerPrefs::Open();
        LoadSharedTranslationTables(ORVANA_SOURCE_DIR "/data/localization");
    }
    ~LocalizationTestEnvironment() { engine::PlayerPrefs::Close(); }
    LocalizationTestEnvironment(const LocalizationTestEnvironment&) = delete;
    LocalizationTestEnvironment& operator=(const LocalizationTestEnvironment&) = delete;

    static void StoreLanguage(const std::string& name) {
        engine::PlayerPrefs::SetString(PrefsKey::LanguageSetting, name);
    }
    static std::string StoredLanguage() {
        return engine::PlayerPrefs::GetString(PrefsKey::LanguageSetting, "<absent>");
    }
    // The shipped table of a language (the Indonesian one holds every key).
    static TranslationTable Table(Language language) {
        for (const TranslationTable& table : SharedTranslationTables()) {
            if (table->language == language)
                return table;
        }
        ADD_FAILURE() << "no shipped table for " << LanguageName(language);
        return nullptr;
    }

private:
    TempDataDirectory directory_;  // destroyed after the store is closed
};

}  // namespace orvana::testing

// The language panel's buttons and the shortcuts; both store the choice under "LanguageSetting".
#include "src/localization/language_setting.h"

#include <optional>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "src/app_shell/screen_helpers.h"
#include "src/configuration/prefs_key.h"

namespace orvana {
namespace {

// The stored choice, read ignoring case; none when absent or unreadable.
std::optional<Language> StoredLanguage() {
    if (!engine::PlayerPrefs::HasKey(PrefsKey::LanguageSetting))
        return std::nullopt;
    return ParseLanguage(engine::PlayerPrefs::GetString(PrefsKey::LanguageSetting));
}

// Works on whatever language the manager has selected, so SetLanguage must come first. The name is
// stored even when the screen has no table for it: with Indonesian selected and no such table, the
// old table stays in use but "Indonesian" is saved.
void ApplyAndStore(TextLocalizationManager& manager) {
    manager.Translate();
    engine::PlayerPrefs::SetString(PrefsKey::LanguageSetting,
                                   LanguageName(manager.CurrentLanguage()));
}

}  // namespace

void LanguageSetting::CheckSetting() {
    if (!engine::PlayerPrefs::HasKey(PrefsKey::LanguageSetting)) {
        OpenSettingMenu();
        return;
    }
    TextLocalizationManager* screen = manager.Get();
    if (!screen)
        return;
    // An unreadable stored name applies the language already selected.
    if (std::optional<Language> stored = StoredLanguage())
        screen->SetLanguage(*stored);
    // Translates without storing, since the preference already holds the choice.
    screen->Translate();
}

void LanguageSetting::OpenSettingMenu() {
    SetShown(userPanel, false);
    SetShown(logo, false);
    SetShown(panel, true);
    PopulateButton();
}

void LanguageSetting::PopulateButton() {
    engine::GameObject* container = content.Get();
    if (!container)
        return;
    const bool stored = engine::PlayerPrefs::HasKey(PrefsKey::LanguageSetting);
    const std::string stored_name = engine::PlayerPrefs::GetString(PrefsKey::LanguageSetting);
    for (Language language : kLanguages) {
        engine::GameObject* button =
            GetWorld().Instantiate(languageButton, &container->GetTransform());
        if (!button) {
            engine::Log::Error("Language button template missing: " + languageButton);
            return;
        }
        if (auto* label = button->GetComponentInChildren<engine::Text>(true))
            label->SetText(std::string(LanguageName(language)));
        auto* toggle = button->GetComponentInChildren<engine::Toggle>(true);
        if (!toggle)
            continue;
        toggle->SetGroup(toggleGroup.Get());
        // Any change selects: the group switches the other button off before the chosen one
        // reports itself on, so the chosen language is selected last.
        toggle->onValueChanged.AddListener([this, language](bool) {
            if (manager)
                manager->SetLanguage(language);
        });
        // Pre-selected only by the exact name; applying the stored choice ignores letter case.
        const bool first = language == kLanguages.front();
        if ((!stored && first) || (stored && stored_name == LanguageName(language)))
            toggle->SetIsOn(true);
    }
}

void LanguageSetting::Confirm() {
    if (engine::GameObject* container = content.Get()) {
        for (engine::Toggle* toggle : container->GetComponentsInChildren<engine::Toggle>(true)) {
            // Listeners go first so that no toggle change during the teardown can alter the
            // selection about to be applied.
            toggle->onValueChanged.RemoveAllListeners();
            GetWorld().Destroy(&toggle->GetGameObject());
        }
    }
    if (TextLocalizationManager* screen = manager.Get())
        ApplyAndStore(*screen);
}

void LanguageSettingHelper::ChangeToEnglish() {
    // Chosen by position: reordering kLanguages would change what this shortcut selects.
    ChangeTo(kLanguages[0]);
}

void LanguageSettingHelper::ChangeToIndonesian() {
    ChangeTo(kLanguages[1]);
}

void LanguageSettingHelper::ChangeTo(Language language) {
    TextLocalizationManager* screen = manager.Get();
    if (!screen)
        return;
    screen->SetLanguage(language);
    ApplyAndStore(*screen);
    engine::Log::Info("Language changed to " + std::string(LanguageName(language)));
}

}  // namespace orvana

// The language panel (one exclusive button per language, applied and stored on Confirm) and the
// two shortcut buttons that switch the language at once.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"
#include "src/localization/text_localization_manager.h"

namespace orvana {

class LanguageSetting : public engine::Component {
public:
    // Resource path of the language button template: a Toggle with a Text in its tree.
    static constexpr std::string_view kDefaultButtonTemplate = "Prefabs/LanguageButton";

    engine::Handle<engine::GameObject> panel;
    // Hidden while the panel is open; showing them again belongs to the screen.
    engine::Handle<engine::GameObject> userPanel;
    engine::Handle<engine::GameObject> logo;
    std::string languageButton{kDefaultButtonTemplate};
    // Container of the buttons.
    engine::Handle<engine::GameObject> content;
    engine::Handle<engine::ToggleGroup> toggleGroup;
    engine::Handle<TextLocalizationManager> manager;

    // Applies the stored language, or opens the panel when none is stored.
    void CheckSetting();
    // Hides the user panel and the logo, shows the panel and creates its buttons.
    void OpenSettingMenu();
    // One button per language, in order; the button whose name equals the stored name exactly
    // (or the first when none is stored) is on. Any change of a button selects its language
    // without applying it.
    void PopulateButton();
    // Removes the buttons, applies the selected language and stores it.
    void Confirm();
};

class LanguageSettingHelper : public engine::Component {
public:
    engine::Handle<TextLocalizationManager> manager;

    void ChangeToEnglish();
    void ChangeToIndonesian();

private:
    void ChangeTo(Language language);
};

}  // namespace orvana

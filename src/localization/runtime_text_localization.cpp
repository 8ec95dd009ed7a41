// Taking the source text, translating it and following the screen's language changes.
#include "src/localization/runtime_text_localization.h"

#include <utility>

#include "engine/core/world.h"

namespace orvana {

// Keeps the untranslated source in content_ and derives the shown text from it each time, so
// switching from English to Indonesian and back never translates a translation. Start settles the
// source, subscribes to the manager and translates once; later passes come from OnLanguageChanged.
// SetContent called before Start wins over the component's own text, even when the content is
// empty.
void RuntimeTextLocalization::SetContent(std::string content) {
    content_ = std::move(content);
    is_initiated_ = true;
}

engine::Text* RuntimeTextLocalization::TextComponent() {
    if (!text)
        text = GetComponent<engine::Text>();
    return text.Get();
}

void RuntimeTextLocalization::Start() {
    manager_ = TextLocalizationManager::Find(GetWorld());
    if (!is_initiated_) {
        if (localizeText) {
            if (engine::Text* component = TextComponent())
                content_ = component->GetText();
        }
        is_initiated_ = true;
    }
    // Without a manager the text is still translated once below, but follows no later change.
    if (TextLocalizationManager* screen = manager_.Get())
        listener_ = screen->OnLanguageChanged.AddListener([this] { TranslateText(); });
    TranslateText();
}

void RuntimeTextLocalization::TranslateText() {
    if (localizeText) {
        if (engine::Text* component = TextComponent())
            component->SetText(TextLocalizationManager::GetTranslatedText(content_));
    }
    OnTextTranslated.Invoke();
}

// The listener captures this, so it must be removed before the object goes away.
void RuntimeTextLocalization::OnDestroy() {
    if (TextLocalizationManager* screen = manager_.Get())
        screen->OnLanguageChanged.RemoveListener(listener_);
    listener_ = 0;
}

}  // namespace orvana

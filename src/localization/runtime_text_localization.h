// One localised text: keeps the English source of a text component and rewrites the component
// with its translation whenever the screen's manager applies a language.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"
#include "src/localization/text_localization_manager.h"

namespace orvana {

// Which kind of text component carries the text. The engine has a single Text component with a
// `richText` flag, so both kinds are carried by engine::Text.
enum class TextComponentType : int { Text = 0, RichText = 1 };

class RuntimeTextLocalization : public engine::Component {
public:
    TextComponentType textType = TextComponentType::Text;
    // Whether this text is translated at all.
    bool localizeText = true;
    // The text component; the one on the same object when the composer sets none.
    engine::Handle<engine::Text> text;
    // Raised after every translation of this text, localised or not.
    engine::Event<> OnTextTranslated;

    // The English source text. Writing it does not translate; it also keeps the component's
    // own text from replacing it when the component starts.
    const std::string& Content() const { return content_; }
    void SetContent(std::string content);
    bool IsInitiated() const { return is_initiated_; }
    TextLocalizationManager* Manager() const { return manager_.Get(); }

    // Writes the translation of Content into the text (when localised) and raises
    // OnTextTranslated.
    void TranslateText();
    void SetTextComponentType(TextComponentType type) { textType = type; }

    // Finds the screen's manager, takes the source text once, follows language changes and
    // translates once.
    void Start() override;
    void OnDestroy() override;

private:
    engine::Text* TextComponent();

    std::string content_;
    bool is_initiated_ = false;
    engine::Handle<TextLocalizationManager> manager_;
    engine::ListenerId listener_ = 0;
};

}  // namespace orvana

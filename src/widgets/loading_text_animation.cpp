// The caption loop of the loading text.
#include "src/widgets/loading_text_animation.h"

#include "engine/core/game_object.h"
#include "src/localization/text_localization_manager.h"

namespace orvana {

void LoadingTextAnimation::Start() {
    Play();
}

void LoadingTextAnimation::Play() {
    // Keeps a second loop from writing to the same text, for example when Play was called before
    // Start.
    if (!IsTaskRunning(anim_))
        anim_ = StartTask(CaptionLoop());
}

void LoadingTextAnimation::Stop() {
    StopTask(anim_);
    anim_ = 0;
}

engine::Task LoadingTextAnimation::CaptionLoop() {
    if (!text)
        text = GetComponent<engine::Text>();
    for (;;) {
        for (int dots = 1; dots <= kMaxDots; ++dots) {
            if (engine::Text* target = text.Get()) {
                target->SetText(TextLocalizationManager::GetTranslatedText(loadingQuote) +
                                std::string(static_cast<std::size_t>(dots), '.'));
            }
            // Waits even when there is no text, so the endless loop yields at each step; a full
            // cycle takes 4 x 0.25 = 1 second.
            co_await engine::WaitSeconds{kStepSeconds};
        }
    }
}

}  // namespace orvana

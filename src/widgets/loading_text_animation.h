// The "loading" caption: the translated caption followed by one to four dots, cycling every
// 0.25 seconds. The caption is looked up anew at every step, so it follows language changes.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "src/localization/text_localization_data.h"

namespace orvana {

class LoadingTextAnimation : public engine::Component {
public:
    static constexpr double kStepSeconds = 0.25;
    static constexpr int kMaxDots = 4;

    // The translation key of the caption.
    std::string loadingQuote{ComposedCaption::Loading};
    // Where the caption is written; the text on the widget's own object when not set.
    engine::Handle<engine::Text> text;

    // Starts the caption loop unless it runs already.
    void Play();
    void Stop();
    bool IsPlaying() const { return IsTaskRunning(anim_); }

    void Start() override;

private:
    engine::Task CaptionLoop();

    engine::TaskId anim_ = 0;
};

}  // namespace orvana

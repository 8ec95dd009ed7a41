// The scene viewer's loading display: an inner ring for the whole load, an outer ring for the
// current batch and an information line. Callers report counts; the widget turns them into
// fills and texts once per frame and hides its loading panel three seconds after completion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"

namespace engine {
class World;
}

namespace orvana {

class RadialProgressBar : public engine::Component {
public:
    // Name of the scene object that carries the widget; other components find it by this name.
    static constexpr std::string_view kObjectName = "RadialProgressBar";
    // Seconds between the full inner ring and the panel hiding itself.
    static constexpr double kHideDelaySeconds = 3.0;

    // The widget of the running screen, or null when there is none (or it is inactive).
    static RadialProgressBar* Find(const engine::World& world);

    // Raised once, when the widget has hidden its panel after the load completed.
    engine::Event<> OnFinished;

    engine::Handle<engine::Image> OutterLoadingBar;
    engine::Handle<engine::Image> LoadingBar;
    engine::Handle<engine::Text> TextIndicator;
    engine::Handle<engine::Text> SubPercentTextIndicator;
    engine::Handle<engine::GameObject> TextLoading;
    engine::Handle<engine::Text> InfoText;

    std::int32_t totalObjectsNumber = 0;
    std::int32_t totalOutterObjectsNumber = 0;
    float currentObjectsNumber = 0;
    float currentOutterObjectsNumber = 0;
    float currentAmount = 0;
    float currentOutterAmount = 0;

    // None of these draws at once; the next frame's update shows the effect (the info text
    // excepted, which is written straight into its text).
    void SetInfoText(std::string infoText);
    void SetupProgressBar(std::int32_t n) { totalObjectsNumber = n; }
    void SetupOuterProgressBar(std::int32_t n) { totalOutterObjectsNumber = n; }
    void AddProgress(float n) { currentObjectsNumber += n; }
    void AddOutterProgress(float n) { currentOutterObjectsNumber += n; }
    void SetOutterProgress(float n) { currentOutterObjectsNumber = n; }
    // The load has ended: a load whose steps reported fewer units than its total (a scene with
    // nothing to count, or two music entries of which one is loaded) completes now, so that the
    // panel hides as after any other load.
    void LoadEnded();

    void Update() override;

private:
    void UpdateInner();
    void UpdateOuter();
    void SetCaptionVisible(bool visible);
    engine::Task HideAfter(double seconds);

    engine::TaskId hide_task_ = 0;
    bool finished_ = false;
};

}  // namespace orvana

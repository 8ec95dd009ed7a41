// Per-frame update of the loading display: inner ring first, then the outer ring.
#include "src/widgets/radial_progress_bar.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace orvana {
namespace {

// count x 100 / total in floating point. A load reported against an empty total counts as
// complete rather than infinite.
float Percent(float count, std::int32_t total) {
    return total == 0 ? 100.0f : count * 100.0f / static_cast<float>(total);
}

// The percentage truncated toward zero, held inside the int range so the conversion is defined.
int Truncated(float percent) {
    if (std::isnan(percent))
        return 0;
    constexpr float kLimit = static_cast<float>(std::numeric_limits<int>::max() / 2);
    return static_cast<int>(std::clamp(percent, -kLimit, kLimit));
}

// Fill amounts live in 0 to 1; an overshoot shows a full ring.
void SetFill(const engine::Handle<engine::Image>& image, float percent) {
    if (engine::Image* target = image.Get())
        target->fillAmount = std::clamp(percent / 100.0f, 0.0f, 1.0f);
}

void SetText(const engine::Handle<engine::Text>& text, std::string value) {
    if (engine::Text* target = text.Get())
        target->SetText(std::move(value));
}

}  // namespace

// Looked up among the widgets rather than among every object by name: the driver asks each frame.
RadialProgressBar* RadialProgressBar::Find(const engine::World& world) {
    for (RadialProgressBar* bar : world.FindObjectsOfType<RadialProgressBar>(true)) {
        const engine::GameObject& object = bar->GetGameObject();
        if (object.Name() == kObjectName && !object.IsDestroyPending() &&
            object.ActiveInHierarchy())
            return bar;
    }
    return nullptr;
}

void RadialProgressBar::SetInfoText(std::string infoText) {
    SetText(InfoText, std::move(infoText));
}

void RadialProgressBar::LoadEnded() {
    const float whole = static_cast<float>(std::max<std::int32_t>(totalObjectsNumber, 1));
    if (currentObjectsNumber < whole)
        currentObjectsNumber = whole;
    if (totalObjectsNumber < 1)
        totalObjectsNumber = 1;
}

void RadialProgressBar::Update() {
    UpdateInner();
    UpdateOuter();
}

void RadialProgressBar::UpdateInner() {
    if (!(currentObjectsNumber > 0))
        return;
    if (currentAmount < 100) {
        currentAmount = Percent(currentObjectsNumber, totalObjectsNumber);
        SetText(TextIndicator, fmt::format("{}%", Truncated(currentAmount)));
        SetCaptionVisible(true);
    } else {
        SetCaptionVisible(false);
        SetText(TextIndicator, "100%");
        // Restarted only if something stopped it early (the panel was switched off meanwhile).
        if (!finished_ && !IsTaskRunning(hide_task_))
            hide_task_ = StartTask(HideAfter(kHideDelaySeconds));
    }
    SetFill(LoadingBar, currentAmount);
}

void RadialProgressBar::UpdateOuter() {
    if (!(currentOutterObjectsNumber > 0))
        return;
    if (currentOutterAmount < 100) {
        currentOutterAmount = Percent(currentOutterObjectsNumber, totalOutterObjectsNumber);
        engine::Log::Debug(
            fmt::format("{} {}", currentOutterObjectsNumber, totalOutterObjectsNumber));
        SetText(SubPercentTextIndicator,
                fmt::format("{}%", std::clamp(Truncated(currentOutterAmount), 0, 99)));
    } else {
        totalOutterObjectsNumber = 0;
        currentOutterAmount = 0;
        currentOutterObjectsNumber = 0;
        SetText(SubPercentTextIndicator, "100%");
    }
    SetFill(OutterLoadingBar, currentOutterAmount);
}

void RadialProgressBar::SetCaptionVisible(bool visible) {
    if (engine::GameObject* caption = TextLoading.Get())
        caption->SetActive(visible);
    if (engine::Text* info = InfoText.Get())
        info->GetGameObject().SetActive(visible);
}

engine::Task RadialProgressBar::HideAfter(double seconds) {
    co_await engine::WaitSeconds{seconds};
    finished_ = true;
    // The loading panel is the widget's parent's parent.
    engine::Transform* parent = GetTransform().Parent();
    if (engine::Transform* panel = parent ? parent->Parent() : nullptr)
        panel->GetGameObject().SetActive(false);
    else
        engine::Log::Warning("RadialProgressBar has no loading panel two levels up to hide");
    OnFinished.Invoke();
}

}  // namespace orvana

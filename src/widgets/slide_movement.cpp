// Sliding panel and pointer-driven button look.
#include "src/widgets/slide_movement.h"

#include <algorithm>

#include "engine/core/world.h"

namespace orvana {

// Moves objects over time and gives a button its pointer-driven look. Slide picks the place to go
// and starts Tween, which raises the start event, awaits MoveOverTime and then raises the finish
// event. CustomButton stands apart from the sliding and acts on the button component it holds.
engine::Task MoveOverTime(engine::Handle<engine::GameObject> object, engine::Vector3 to,
                          float duration) {
    if (!object)
        co_return;
    engine::World& world = object->GetWorld();
    const engine::Vector3 from = object->GetTransform().Position();
    float t = 0;
    while (t < 1) {
        co_await engine::NextFrame{};
        const double dt = world.GetClock().DeltaTime();
        // With a duration of 0.5 and frames of 0.1 seconds, t goes 0.2, 0.4 and on to 1; the cap
        // makes the move end exactly at its goal.
        t = duration > 0 ? std::min(1.0f, t + static_cast<float>(dt) / duration) : 1.0f;
        // The object may have been destroyed during the wait.
        if (!object)
            co_return;
        object->GetTransform().SetPosition(from + (to - from) * t);
    }
}

void SlideMovement::Slide() {
    engine::GameObject* panel = targetPanel.Get();
    engine::GameObject* to = onOriginalTarget ? slideTarget.Get() : originalTarget.Get();
    if (!panel || !to)
        return;
    // Flipped at the start, so a call in mid-slide turns the panel back.
    onOriginalTarget = !onOriginalTarget;
    StopTask(tween_);
    tween_ = StartTask(Tween(to->GetTransform().Position()));
}

engine::Task SlideMovement::Tween(engine::Vector3 to) {
    onSlideStart.Invoke();
    co_await MoveOverTime(targetPanel, to, duration);
    onSlideFinished.Invoke();
}

void CustomButton::Awake() {
    if (!button)
        button = GetComponent<engine::Button>();
}

void CustomButton::ShowState(bool highlighted) {
    engine::Button* b = button.Get();
    engine::Image* graphic = b ? b->targetGraphic.Get() : nullptr;
    if (!graphic)
        return;
    if (b->transition == engine::Selectable::Transition::SpriteSwap)
        graphic->overrideSprite = highlighted ? b->highlightedSprite : nullptr;
    else if (b->transition == engine::Selectable::Transition::ColorTint)
        graphic->color = highlighted ? b->highlightedColor : b->normalColor;
}

void CustomButton::Click() {
    if (engine::Button* b = button.Get())
        b->onClick.Invoke();
}

}  // namespace orvana

// Ring layout and the orbit loop of the busy spinner.
#include "src/widgets/orbiting_circle_bar.h"

#include <cmath>
#include <cstddef>

#include "engine/core/game_object.h"

namespace orvana {

void OrbittingCircleBar::Start() {
    laid_out_ = true;
    LayOut();
    startOrbit();
}

void OrbittingCircleBar::OnEnable() {
    // The first activation leaves the loop to Start, which lays the ring out first.
    if (laid_out_)
        startOrbit();
}

void OrbittingCircleBar::OnDisable() {
    stopOrbit();
}

void OrbittingCircleBar::startOrbit() {
    if (!IsTaskRunning(orbit_loop_))
        orbit_loop_ = StartTask(OrbitLoop());
}

void OrbittingCircleBar::stopOrbit() {
    StopTask(orbit_loop_);
    orbit_loop_ = 0;
}

void OrbittingCircleBar::LayOut() {
    if (smoothness < 1)
        return;
    const float step_degrees = 360.0f / static_cast<float>(smoothness);
    for (std::int32_t i = 0; i < smoothness && static_cast<std::size_t>(i) < bars.size(); ++i) {
        engine::RectTransform* bar = bars[static_cast<std::size_t>(i)].Get();
        if (!bar)
            continue;
        const float degrees = step_degrees * static_cast<float>(i);
        const float radians = glm::radians(degrees);
        engine::Transform& transform = bar->GetTransform();
        transform.SetLocalPosition(engine::Vector3(std::sin(radians), std::cos(radians), 0) *
                                   radiusMultiplier);
        transform.SetLocalEulerAngles(engine::Vector3(0, 0, -degrees));
        // Drawn there as well: the bar's rectangle around the widget's centre.
        bar->anchor = bar->pivot = {0.5f, 0.5f};
        bar->anchoredPosition =
            engine::Vector2(std::sin(radians), std::cos(radians)) * radiusMultiplier;
    }
}

void OrbittingCircleBar::ColourStep(std::int32_t step) {
    const auto count = static_cast<std::int32_t>(images.size());
    for (std::int32_t j = 0; j < orbitLength; ++j) {
        std::int32_t k = step + j;
        if (k >= count)
            k -= count;
        // Fewer images than the ring has steps: the missing ones are skipped.
        if (k < 0 || k >= count)
            continue;
        if (engine::Image* image = images[static_cast<std::size_t>(k)].Get()) {
            const float fraction = static_cast<float>(j) / static_cast<float>(orbitLength);
            image->color = engine::Color::Lerp(invisibleColor, visibleColor, fraction);
        }
    }
}

engine::Task OrbittingCircleBar::OrbitLoop() {
    for (;;) {
        // A ring without bars still waits, so the loop never spins within one frame.
        if (smoothness >= 1) {
            if (next_step_ >= smoothness)
                next_step_ = 0;
            ColourStep(next_step_);
            next_step_ = next_step_ + 1 < smoothness ? next_step_ + 1 : 0;
        }
        co_await engine::WaitSeconds{kStepSeconds};
    }
}

}  // namespace orvana

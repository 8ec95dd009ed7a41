// Modal panels where one scrim cannot dim the whole view: in the headset view the gallery stands
// on several canvases around the student, and a modal on the middle one leaves the others within
// reach. While a modal is shown, the canvases beside it are dimmed and take no presses.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace orvana {

// Marks a modal panel's root.
class ModalRoot : public engine::Component {};

// On the object that holds the modals: shades `beside` while any ModalRoot under it is shown.
class BesideModalsShade : public engine::Component {
public:
    static constexpr float kShadedAlpha = 0.35f;
    std::vector<engine::Handle<engine::GameObject>> beside;

    void LateUpdate() override;
    bool Shaded() const { return shaded_; }

private:
    bool shaded_ = false;
    std::uint64_t seen_changes_ = ~std::uint64_t(0);
};

}  // namespace orvana

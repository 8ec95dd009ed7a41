// The choice lives in the run's state, so that a screen change keeps what F3 chose; the canvas
// group hides the whole canvas without switching its components off.
#include "src/diagnostics/diagnostics_visibility.h"

#include <optional>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace orvana {
namespace {

struct DiagnosticsChoice {
    std::optional<bool> shown;  // none until a screen's diagnostics wake
};

}  // namespace

bool DiagnosticsVisibility::Shown() const {
    return GetWorld().RunState<DiagnosticsChoice>().shown.value_or(shownAtStart);
}

void DiagnosticsVisibility::Awake() {
    auto& choice = GetWorld().RunState<DiagnosticsChoice>();
    if (!choice.shown)
        choice.shown = shownAtStart;
    Apply();
}

void DiagnosticsVisibility::Update() {
    if (GetWorld().GetInput().GetKeyDown(std::string(kToggleKey))) {
        auto& choice = GetWorld().RunState<DiagnosticsChoice>();
        choice.shown = !Shown();
    }
    Apply();
}

void DiagnosticsVisibility::Apply() {
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!group)
        group = GetGameObject().AddComponent<engine::CanvasGroup>();
    const bool shown = Shown();
    group->alpha = shown ? 1.0f : 0.0f;
    group->interactable = shown;
    group->blocksRaycasts = shown;
}

}  // namespace orvana

// The modals are looked for again only when something was shown, hidden, made or destroyed.
#include "src/widgets/modal_shade.h"

#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace orvana {

void BesideModalsShade::LateUpdate() {
    const std::uint64_t changes = GetWorld().ActivityChanges();
    if (changes == seen_changes_)
        return;
    seen_changes_ = changes;
    const bool shown = !GetGameObject().GetComponentsInChildren<ModalRoot>().empty();
    if (shown == shaded_)
        return;
    shaded_ = shown;
    for (const engine::Handle<engine::GameObject>& canvas : beside) {
        if (!canvas)
            continue;
        auto* group = canvas->GetComponent<engine::CanvasGroup>();
        if (!group)
            group = canvas->AddComponent<engine::CanvasGroup>();
        group->alpha = shown ? kShadedAlpha : 1.0f;
        group->interactable = !shown;
        group->blocksRaycasts = !shown;
    }
}

}  // namespace orvana

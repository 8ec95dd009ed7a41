// The focus order is the screen's order of interactable buttons and toggles, then live
// interactions; Enter presses a control as a tap would, or activates an interaction for the player.
#include "src/vr_mode/keyboard_navigation.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/overlay_pointer.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/player.h"

namespace orvana {
namespace {

engine::EventSystem& EventsOf(engine::GameObject& host) {
    engine::World& world = host.GetWorld();
    if (engine::EventSystem* events = engine::EventSystem::Current(world))
        return *events;
    return *host.AddComponent<engine::EventSystem>();
}

}  // namespace

std::vector<engine::GameObject*> KeyboardNavigation::Focusable() const {
    std::vector<engine::GameObject*> found;
    auto add = [&](engine::GameObject* object) {
        if (std::find(found.begin(), found.end(), object) == found.end())
            found.push_back(object);
    };
    for (engine::Selectable* control : GetWorld().FindObjectsOfType<engine::Selectable>()) {
        if (control->interactable &&
            (dynamic_cast<engine::Button*>(control) || dynamic_cast<engine::Toggle*>(control)))
            add(&control->GetGameObject());
    }
    for (InteractionObject* interaction : GetWorld().FindObjectsOfType<InteractionObject>()) {
        if (interaction->IsActive)
            add(&interaction->GetGameObject());
    }
    return found;
}

void KeyboardNavigation::MoveFocus(int step) {
    const std::vector<engine::GameObject*> focusable = Focusable();
    engine::EventSystem& events = EventsOf(GetGameObject());
    if (focusable.empty()) {
        events.currentSelectedGameObject = nullptr;
        return;
    }
    const auto at =
        std::find(focusable.begin(), focusable.end(), events.currentSelectedGameObject.Get());
    const auto count = static_cast<long>(focusable.size());
    long index = at == focusable.end() ? (step > 0 ? -1 : 0) : at - focusable.begin();
    index = ((index + step) % count + count) % count;
    events.currentSelectedGameObject = focusable[static_cast<std::size_t>(index)];
}

void KeyboardNavigation::ActivateFocus() {
    engine::EventSystem* events = engine::EventSystem::Current(GetWorld());
    engine::GameObject* focused = events ? events->currentSelectedGameObject.Get() : nullptr;
    if (!focused || !focused->ActiveInHierarchy())
        return;
    if (focused->GetComponent<engine::Button>() || focused->GetComponent<engine::Toggle>()) {
        engine::OverlayPointer::Press(*focused);
    } else if (auto* interaction = focused->GetComponent<InteractionObject>()) {
        // Activated as the pointer's dwell would, on behalf of the scene's player (stand points
        // walk only that one).
        engine::GameObject* player_object = GetWorld().FindWithTag(Player::kTag);
        Player* player = player_object ? player_object->GetComponent<Player>() : nullptr;
        if (interaction->IsActive)
            interaction->OnGazed(player);
    }
}

void KeyboardNavigation::Update() {
    const engine::Input& input = GetWorld().GetInput();
    if (input.GetKeyDown("tab"))
        MoveFocus(1);
    if (input.GetKeyDown("shift+tab"))
        MoveFocus(-1);
    if (input.GetKeyDown("return") || input.GetKeyDown("keypad enter"))
        ActivateFocus();
}

}  // namespace orvana

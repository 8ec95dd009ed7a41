// The focus order is the screen's order of interactable buttons and toggles, then live
// interactions; Enter presses a control as a tap would, or activates an interaction for the player.
#include "src/vr_mode/keyboard_navigation.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/focus_order.h"
#include "engine/ui/pointer_input.h"
#include "engine/ui/pointer_raycast.h"
#include "engine/ui/ui.h"
#include "src/scene_runtime/interaction_object.h"
#include "src/scene_runtime/player.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/page_controller.h"
#include "src/widgets/page_swiper.h"

namespace orvana {
namespace {

// The stop of an interaction in view: a square around where its object is drawn.
constexpr float kInteractionStopPixels = 60;

// Lets the keyboard work the screen, with the event system's currentSelectedGameObject as the one
// focus the keys share. Tab collects the focusable objects afresh and moves the focus along them;
// Enter acts on the object that holds it; the arrow keys turn pages, preferring the paged panel
// around the focus. No list is kept between key presses, so controls that appear or vanish are
// picked up at the next Tab. Moving the focus adds an event system when there is no current one;
// the other keys go without.
engine::EventSystem& EventsOf(engine::GameObject& host) {
    engine::World& world = host.GetWorld();
    if (engine::EventSystem* events = engine::EventSystem::Current(world))
        return *events;
    return *host.AddComponent<engine::EventSystem>();
}

// Climbs from the object through its parents; the object itself counts as held, and null gives
// false.
bool Holds(const engine::GameObject& ancestor, const engine::GameObject* object) {
    for (const engine::Transform* t = object ? &object->GetTransform() : nullptr; t;
         t = t->Parent()) {
        if (&t->GetGameObject() == &ancestor)
            return true;
    }
    return false;
}

}  // namespace

std::vector<engine::GameObject*> KeyboardNavigation::Focusable() {
    engine::World& world = GetWorld();
    std::vector<engine::FocusStop> stops = engine::ShownControls(world);
    const engine::ViewCamera view = engine::PointerView(world);
    for (InteractionObject* interaction : world.FindObjectsOfType<InteractionObject>()) {
        if (!interaction->IsActive)
            continue;
        const auto pixel = view.PixelOf(interaction->GetTransform().Position());
        if (!pixel || pixel->x < 0 || pixel->y < 0 || pixel->x > view.width ||
            pixel->y > view.height)
            continue;
        constexpr float half = kInteractionStopPixels / 2;
        // At pixel (200, 100) the stop is the square from (170, 70), 60 on a side; it gives the
        // sort below a place for the object.
        stops.push_back({&interaction->GetGameObject(),
                         {pixel->x - half, pixel->y - half, 2 * half, 2 * half}});
    }
    engine::SortInReadingOrder(stops);
    std::vector<engine::GameObject*> found;
    for (const engine::FocusStop& stop : stops) {
        // Keeps the first place of an object listed twice. MoveFocus looks up the first match, so
        // with A, B, A, C it would go from the second A back to B and not reach C.
        if (std::find(found.begin(), found.end(), stop.object) == found.end())
            found.push_back(stop.object);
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
    // When the focus is not in the list, a forward step starts at -1 and lands on 0; a backward
    // step starts at 0 and wraps to the last stop.
    long index = at == focusable.end() ? (step > 0 ? -1 : 0) : at - focusable.begin();
    // The remainder of a negative number is not positive in C++, so count is added: with 5 stops,
    // -1 stays -1 and then becomes 4.
    index = ((index + step) % count + count) % count;
    events.currentSelectedGameObject = focusable[static_cast<std::size_t>(index)];
}

void KeyboardNavigation::ActivateFocus() {
    engine::EventSystem* events = engine::EventSystem::Current(GetWorld());
    engine::GameObject* focused = events ? events->currentSelectedGameObject.Get() : nullptr;
    if (!focused || !focused->ActiveInHierarchy())
        return;
    if (engine::PressTargetOf(focused) == focused) {
        engine::PointerEventData data;
        // The source matters: BluetoothControllerButton clicks for Key alone and takes clicks from
        // other sources without acting.
        data.source = engine::PointerEventData::Source::Key;
        engine::PointerInput::Press(*focused, data);
    } else if (auto* interaction = focused->GetComponent<InteractionObject>()) {
        // Activated as the pointer's dwell would, on behalf of the scene's player (stand points
        // walk only that one).
        engine::GameObject* player_object = GetWorld().FindWithTag(Player::kTag);
        Player* player = player_object ? player_object->GetComponent<Player>() : nullptr;
        // Checked again, because the focus may have been set some time ago and the interaction may
        // have ended since.
        if (interaction->IsActive)
            interaction->OnGazed(player);
    }
}

void KeyboardNavigation::Page(int step) {
    engine::World& world = GetWorld();
    engine::EventSystem* events = engine::EventSystem::Current(world);
    const engine::GameObject* focused = events ? events->currentSelectedGameObject.Get() : nullptr;
    // The gallery layout's strips: the one holding the focus, else the first with pages to turn.
    IndexedPageSwiper* strip = nullptr;
    for (IndexedPageSwiper* swiper : world.FindObjectsOfType<IndexedPageSwiper>()) {
        const IndexedPagination* pages = swiper->indexedPagination.Get();
        const engine::Transform* panel = swiper->GetTransform().Parent();
        if (panel && Holds(panel->GetGameObject(), focused)) {
            strip = swiper;
            break;
        }
        // Just a fallback; the search goes on, since a later strip may hold the focus and then
        // wins.
        if (!strip && pages && pages->GetPageCount() > 1)
            strip = swiper;
    }
    // As its Next and Prev buttons do.
    if (IndexedPagination* pages = strip ? strip->indexedPagination.Get() : nullptr) {
        if (step > 0)
            pages->NextPage();
        else
            pages->PrevPage();
        // Lists are considered when no strip with a pagination was chosen, so one key press does
        // not turn both.
        return;
    }
    // The list layout's paged lists.
    PageController* list = nullptr;
    for (PageController* pages : world.FindObjectsOfType<PageController>()) {
        const engine::Transform* panel = pages->GetTransform().Parent();
        if (panel && Holds(panel->GetGameObject(), focused)) {
            list = pages;
            break;
        }
        if (!list && pages->model.GetTotalPage() > 1)
            list = pages;
    }
    if (list)
        list->AddPage(step);
}

void KeyboardNavigation::Update() {
    const engine::Input& input = GetWorld().GetInput();
    if (input.GetKeyDown("tab"))
        MoveFocus(1);
    if (input.GetKeyDown("shift+tab"))
        MoveFocus(-1);
    // Comes after the focus keys, so Tab and Enter in one frame act on the newly focused control.
    if (input.GetKeyDown("return") || input.GetKeyDown("keypad enter"))
        ActivateFocus();
    if (input.GetKeyDown("right"))
        Page(1);
    if (input.GetKeyDown("left"))
        Page(-1);
}

}  // namespace orvana

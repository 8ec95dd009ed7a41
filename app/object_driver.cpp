// The context menu is reported only when what it shows changes. A press rests the pointer on
// the control, clicks it and moves away, as a student's pointer would.
#include "app/object_driver.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "src/app_shell/ground_menu_item.h"
#include "src/scene_runtime/object_context_menu.h"
#include "src/scene_runtime/object_context_options.h"
#include "src/scene_runtime/orvana_object.h"
#include "src/viewer_menu/share_content_menu_item.h"

namespace orvana::app {
namespace {

// The caption of a control or item: its first text, shown or not.
std::string CaptionOf(engine::GameObject& object) {
    const auto* text = object.GetComponentInChildren<engine::Text>(true);
    // A control without a text gets an empty caption rather than an error, so it still keeps its
    // place in the menu's options list.
    return text ? text->GetText() : std::string();
}

// Looked up again on each call instead of being stored, so the driver never holds a pointer to a
// menu that has gone. The result is null when the world has no menu, and both callers test for
// that.
ObjectContextUISelectorResponse* ContextMenu(engine::World& world) {
    return world.FindObjectOfType<ObjectContextUISelectorResponse>();
}

// The option controls the menu shows now, in menu order.
std::vector<engine::Selectable*> ShownControls(ObjectContextUISelectorResponse& menu) {
    std::vector<engine::Selectable*> controls;
    engine::RectTransform* content = menu.RootContextUIContent.Get();
    if (!content)
        return controls;
    // Unlike the text lookup in CaptionOf, this search does not ask for inactive components, which
    // is what limits the result to what the menu shows now. An option with several selectable
    // controls adds one entry for each.
    for (ObjectContextOption* option :
         content->GetGameObject().GetComponentsInChildren<ObjectContextOption>()) {
        for (engine::Selectable* control :
             option->GetGameObject().GetComponentsInChildren<engine::Selectable>())
            controls.push_back(control);
    }
    return controls;
}

}  // namespace

ObjectDriver::ObjectDriver(engine::World& world, EventStream& events)
    : world_(world), events_(events) {
    // The listeners capture this, and the events they hang on are reached through static calls
    // that do not belong to the driver. The ids are kept so that the destructor can take both
    // listeners off again.
    handled_ = ObjectHandlingReport::Handled().AddListener(
        [this](const std::string& name, std::string_view action, int count) {
            events_.Emit({{"type", "object"},
                          {"name", name},
                          {"action", std::string(action)},
                          {"count", count}});
        });
    shared_ = ShareContentMenuItem::Shared().AddListener([this](const std::string& link) {
        events_.Emit({{"type", "share"}, {"link", link}});
    });
}

ObjectDriver::~ObjectDriver() {
    ObjectHandlingReport::Handled().RemoveListener(handled_);
    ShareContentMenuItem::Shared().RemoveListener(shared_);
}

void ObjectDriver::Observe() {
    ObjectContextUISelectorResponse* menu = ContextMenu(world_);
    OrvanaObject* object = menu ? menu->selectedObject.Get() : nullptr;
    // Forgetting the last menu here makes a reopened menu count as new: if the same object's menu
    // closes and opens with the same options, the event is sent a second time.
    if (!menu || !object || !menu->IsShown()) {
        last_menu_.clear();
        return;
    }
    nlohmann::ordered_json options = nlohmann::ordered_json::array();
    for (engine::Selectable* control : ShownControls(*menu))
        options.push_back(CaptionOf(control->GetGameObject()));
    nlohmann::ordered_json event{
        {"type", "context-menu"},
        {"object", object->ObjectName},
        {"title", menu->selectedObjectName ? menu->selectedObjectName->GetText() : ""},
        {"options", std::move(options)}};
    // The whole event as text is the key for comparison, so a change of object, title, caption or
    // option order counts as something new. It has to be taken before the event is moved into
    // Emit.
    std::string key = event.dump();
    if (key != last_menu_) {
        last_menu_ = std::move(key);
        events_.Emit(std::move(event));
    }
}

// The caption must match exactly, case included. Every match is returned, so two controls with the
// same caption give two entries, and no match gives an empty list; choosing between them is left
// to the caller.
std::vector<engine::GameObject*> ObjectDriver::Controls(const std::string& label) {
    std::vector<engine::GameObject*> found;
    if (ObjectContextUISelectorResponse* menu = ContextMenu(world_)) {
        for (engine::Selectable* control : ShownControls(*menu)) {
            if (CaptionOf(control->GetGameObject()) == label)
                found.push_back(&control->GetGameObject());
        }
        // The close control is searched for from the menu's root, because ShownControls looks only
        // at the options under the content.
        if (engine::GameObject* root = menu->ObjectContextUIRoot.Get()) {
            for (CloseObjectUIButton* close :
                 root->GetComponentsInChildren<CloseObjectUIButton>()) {
                if (CaptionOf(close->GetGameObject()) == label)
                    found.push_back(&close->GetGameObject());
            }
        }
    }
    // Ground menu items are searched whether or not a context menu exists, so a label can match in
    // both places.
    for (GroundMenuItem* item : world_.FindObjectsOfType<GroundMenuItem>()) {
        if (CaptionOf(item->GetGameObject()) == label)
            found.push_back(&item->GetGameObject());
    }
    return found;
}

// Only a ground menu item produces an event here. For a context option or the close control
// nothing is sent; what an option does to an object is reported through the Handled listener
// instead.
void ObjectDriver::WillPress(engine::GameObject& control, const std::string& label) {
    if (control.GetComponent<GroundMenuItem>())
        events_.Emit({{"type", "menu"}, {"item", label}});
}

}  // namespace orvana::app

// Detaching listeners swaps the toggle's event for an empty one for the length of the change.
#include "src/app_shell/screen_helpers.h"

#include <utility>

namespace orvana {

void SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* target = object.Get())
        target->SetActive(shown);
}

}  // namespace orvana

namespace orvana::Extender {

void Extensions::SafeIsOnSetter(engine::Toggle& toggle, bool isOn) {
    engine::Event<bool> listeners = std::move(toggle.onValueChanged);
    toggle.onValueChanged = engine::Event<bool>();
    toggle.SetIsOn(isOn);
    toggle.onValueChanged = std::move(listeners);
}

std::string Extensions::RemoveCloneTag(std::string_view name) {
    constexpr std::string_view tag = "(Clone)";
    std::string result(name);
    for (std::size_t at = result.find(tag); at != std::string::npos; at = result.find(tag, at))
        result.erase(at, tag.size());
    return result;
}

}  // namespace orvana::Extender

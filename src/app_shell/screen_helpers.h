// Small helpers shared by the screens and the components they compose: showing or hiding an
// optional object, setting a toggle without waking its listeners, clean object names for
// templates' copies, and the tail of an array.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui.h"

namespace orvana {

// Shows or hides an optional object; nothing happens while it is unset or gone.
void SetShown(const engine::Handle<engine::GameObject>& object, bool shown);

}  // namespace orvana

namespace orvana::Extender {

class Extensions {
public:
    // Sets the toggle's state with its own listeners detached during the change and restored
    // afterwards; its group still keeps one toggle on.
    static void SafeIsOnSetter(engine::Toggle& toggle, bool isOn);

    // The name without any "(Clone)".
    static std::string RemoveCloneTag(std::string_view name);

    // A new array of the elements from position `start` on (empty when start is past the end).
    template <class T>
    static std::vector<T> Splice(const std::vector<T>& source, std::size_t start) {
        if (start >= source.size())
            return {};
        return std::vector<T>(source.begin() + static_cast<std::ptrdiff_t>(start), source.end());
    }
};

}  // namespace orvana::Extender

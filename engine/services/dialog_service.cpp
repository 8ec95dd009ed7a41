// A press answers the topmost open dialog, which closes before its handler runs, so the handler
// may show the next one.
#include "engine/services/dialog_service.h"

#include <algorithm>

namespace engine {

void HeadlessDialogService::Show(std::string message, std::vector<std::string> buttons,
                                 PressHandler on_press) {
    open_.push_back({Dialog{std::move(message), std::move(buttons)}, std::move(on_press)});
    history_.push_back(open_.back().dialog);
    NotifyShown(open_.back().dialog);
}

bool HeadlessDialogService::Press(std::string_view caption) {
    if (open_.empty())
        return false;
    const auto& buttons = open_.back().dialog.buttons;
    auto it = std::find(buttons.begin(), buttons.end(), caption);
    if (it == buttons.end())
        return false;
    // The index is computed before the pop, since `buttons` and `it` point into the entry that
    // pop_back destroys.
    int index = static_cast<int>(it - buttons.begin());
    // Close first: the handler may show the next dialog.
    PressHandler handler = std::move(open_.back().on_press);
    open_.pop_back();
    // A dialog without a handler still closes and counts as pressed.
    if (handler)
        handler(index);
    return true;
}

}  // namespace engine

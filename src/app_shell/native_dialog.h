// The native modal dialog, shown through the device's dialog service. A button press may arrive
// on another thread (the device's UI thread), so its action is handed to the main-thread queue and
// runs in the frame loop, where it may switch screens.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "src/app_shell/singleton_pattern.h"

namespace orvana {

class AndroidDialog : public SingletonPattern<AndroidDialog> {
public:
    struct Option {
        std::string OptionText;              // the button's caption
        std::function<void()> OptionAction;  // runs on the main thread after the press
    };

    // Shows `message` with up to two buttons (onYes first); the dialog cannot be dismissed
    // otherwise. Every caller in the viewer passes one option.
    void ShowDialog(std::string message, std::optional<Option> onYes,
                    std::optional<Option> onNo = std::nullopt);

    // The same through the live instance; falls back to the dialog service alone when the
    // instance is already gone, so a failure message is never lost.
    static void Show(std::string message, std::optional<Option> onYes,
                     std::optional<Option> onNo = std::nullopt);
};

}  // namespace orvana

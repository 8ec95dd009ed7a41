// The native modal dialog behind an interface: a message with buttons, whose press handler
// gets the button's index. The headless implementation keeps the open dialogs so that a test
// or the script driver can read them and press a button by its caption.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Dialog {
    std::string message;
    std::vector<std::string> buttons;
};

class DialogService {
public:
    using PressHandler = std::function<void(int button_index)>;
    using ShowObserver = std::function<void(const Dialog&)>;

    virtual ~DialogService() = default;

    // Shows a dialog that cannot be dismissed except by one of its buttons. A dialog shown while
    // another is open goes on top of it.
    virtual void Show(std::string message, std::vector<std::string> buttons,
                      PressHandler on_press) = 0;
    virtual bool IsOpen() const = 0;
    // The dialog on top, or null when none is open.
    virtual const Dialog* Current() const = 0;

    // Told about every dialog when it is shown (the driver turns it into an event).
    void SetShowObserver(ShowObserver observer) { observer_ = std::move(observer); }

protected:
    void NotifyShown(const Dialog& dialog) const {
        if (observer_)
            observer_(dialog);
    }

private:
    ShowObserver observer_;
};

class HeadlessDialogService : public DialogService {
public:
    void Show(std::string message, std::vector<std::string> buttons,
              PressHandler on_press) override;
    bool IsOpen() const override { return !open_.empty(); }
    const Dialog* Current() const override {
        return open_.empty() ? nullptr : &open_.back().dialog;
    }

    // Presses the first button of the top dialog with this caption: the dialog closes, then its
    // handler runs on the calling thread. False when no dialog is open or no button matches.
    bool Press(std::string_view caption);
    // Every dialog shown so far, in order.
    const std::vector<Dialog>& History() const { return history_; }

private:
    struct Open {
        Dialog dialog;
        PressHandler on_press;
    };
    std::vector<Open> open_;
    std::vector<Dialog> history_;
};

}  // namespace engine

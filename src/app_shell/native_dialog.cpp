// Maps the dialog service's button index back to the caller's option and queues its action.
#include "src/app_shell/native_dialog.h"

#include <utility>
#include <vector>

#include "engine/services/services.h"
#include "src/app_shell/execute_on_main_thread.h"

namespace orvana {
namespace {

void ShowThroughService(std::string message, std::optional<AndroidDialog::Option> onYes,
                        std::optional<AndroidDialog::Option> onNo) {
    std::vector<std::string> captions;
    std::vector<std::function<void()>> actions;
    for (auto* option : {&onYes, &onNo}) {
        if (!*option)
            continue;
        captions.push_back(std::move((*option)->OptionText));
        actions.push_back(std::move((*option)->OptionAction));
    }
    // The handler owns the actions: the component may be gone by the time a button is pressed.
    engine::Services::Dialog().Show(
        std::move(message), std::move(captions), [actions = std::move(actions)](int index) {
            if (index < 0 || static_cast<std::size_t>(index) >= actions.size())
                return;
            ExecuteOnMainThread::RunOnMainThread().Enqueue(actions[index]);
        });
}

}  // namespace

void AndroidDialog::ShowDialog(std::string message, std::optional<Option> onYes,
                               std::optional<Option> onNo) {
    ShowThroughService(std::move(message), std::move(onYes), std::move(onNo));
}

void AndroidDialog::Show(std::string message, std::optional<Option> onYes,
                         std::optional<Option> onNo) {
    if (AndroidDialog* dialog = Instance()) {
        dialog->ShowDialog(std::move(message), std::move(onYes), std::move(onNo));
        return;
    }
    ShowThroughService(std::move(message), std::move(onYes), std::move(onNo));
}

}  // namespace orvana

// On-screen diagnostics for testing: code registers texts (or exceptions) with the Debugger,
// which keeps them in its DebugModel and shows them on its DebugViews when asked.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"

namespace orvana {

class DebugModel : public engine::Component {
public:
    void RegisterToDebug(std::string_view log);
    // The exception's text form (its message).
    void RegisterToDebug(const std::exception& logObj);
    const std::vector<std::string>& GetPrintData() const { return print_data_; }
    void ClearAllData() { print_data_.clear(); }

private:
    std::vector<std::string> print_data_;
};

class DebugView : public engine::Component {
public:
    virtual void UpdateDisplay(const DebugModel& model) = 0;
};

// Shows every entry of the model as one line of a text widget.
class DebugText : public DebugView {
public:
    // The widget written to; the text of the view's own object when not set.
    engine::Handle<engine::Text> text;

    // Replaces the widget's text by the model's entries, each followed by a line break.
    void UpdateDisplay(const DebugModel& model) override;

private:
    std::string string_builder_;
};

class Debugger : public engine::Component {
public:
    Debugger();

    // The most recently created debugger; null once it is destroyed.
    static Debugger* Instance() { return instance_.Get(); }

    // Set when the screen is composed; the model on the debugger's own object when not set.
    engine::Handle<DebugModel> _debugModel;
    std::vector<engine::Handle<DebugView>> _debugViews;

    void RegisterLog(std::string_view log);
    void RegisterLog(const std::exception& logObj);
    // Shows the model on every view.
    void DisplayAll();
    // Shows the model on every view, then empties it.
    void DisplayAllThenClear();

private:
    DebugModel* Model();

    static inline engine::Handle<Debugger> instance_;
};

}  // namespace orvana

// The debugger forwards to its model and views; a missing model makes registering a no-op
// rather than a failure, since diagnostics must never disturb the screen they watch.
#include "src/diagnostics/debugger.h"

#include "engine/core/game_object.h"

namespace orvana {

// Stores diagnostic texts in a model and writes them to views on request. The debugger finds its
// model through the set handle or on its own object, and passes it to each live view; registering
// alone changes nothing on screen.
void DebugModel::RegisterToDebug(std::string_view log) {
    print_data_.emplace_back(log);
}

void DebugModel::RegisterToDebug(const std::exception& logObj) {
    print_data_.emplace_back(logObj.what());
}

void DebugText::UpdateDisplay(const DebugModel& model) {
    engine::Text* widget = text ? text.Get() : GetComponent<engine::Text>();
    if (!widget)
        return;
    // The model is written out whole each time, so leftovers would repeat earlier lines.
    string_builder_.clear();
    for (const std::string& line : model.GetPrintData())
        string_builder_.append(line).append("\n");
    widget->SetText(string_builder_);
}

Debugger::Debugger() {
    instance_ = this;
}

DebugModel* Debugger::Model() {
    if (DebugModel* model = _debugModel.Get())
        return model;
    return GetComponent<DebugModel>();
}

void Debugger::RegisterLog(std::string_view log) {
    if (DebugModel* model = Model())
        model->RegisterToDebug(log);
}

void Debugger::RegisterLog(const std::exception& logObj) {
    if (DebugModel* model = Model())
        model->RegisterToDebug(logObj);
}

void Debugger::DisplayAll() {
    DebugModel* model = Model();
    if (!model)
        return;
    // Iterating over a copy keeps the loop valid if a view's update changes _debugViews.
    const std::vector<engine::Handle<DebugView>> views = _debugViews;
    for (const auto& view : views) {
        if (DebugView* live = view.Get())
            live->UpdateDisplay(*model);
    }
}

void Debugger::DisplayAllThenClear() {
    DisplayAll();
    // Looked up again because the model may have gone while the views were updating.
    if (DebugModel* model = Model())
        model->ClearAllData();
}

}  // namespace orvana

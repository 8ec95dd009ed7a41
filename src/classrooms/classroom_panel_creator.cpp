// Grid placement of the classroom panels.
#include "src/classrooms/classroom_panel_creator.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace orvana {

// Creates classroom panels and works out where each classroom sits in them. PopulatePanels
// registers every new panel with the locator in creation order, and Locate later uses that order
// to turn a classroom index into a panel and a cell, so the panels have to be populated first.
// ClearPanels empties both the locator and the panel list, which keeps the two in step.
engine::Vector3 ClassroomUILocator::CellPosition(std::int32_t cell) const {
    const auto rows = static_cast<std::int32_t>(area.x);
    const auto columns = static_cast<std::int32_t>(area.y);
    const std::int32_t row = cell / columns;
    const std::int32_t column = cell % columns;
    // The grid is centred on the panel's origin. With 2 rows, 4 columns and spacing 1, cell 0 lies
    // at (-1.5, 0.5) and cell 7 at (1.5, -0.5).
    return {(-(columns - 1) / 2.0f + static_cast<float>(column)) * x,
            ((rows - 1) / 2.0f - static_cast<float>(row)) * x, 0};
}

void ClassroomUILocator::Locate(engine::Transform& targetTransform, std::int32_t index) {
    const auto cells = static_cast<std::int32_t>(area.x) * static_cast<std::int32_t>(area.y);
    // Keeps the divisions below away from zero and the cast to an unsigned panel number away from
    // negatives.
    if (cells <= 0 || index < 0)
        return;
    const auto panel = static_cast<std::size_t>(index / cells);
    engine::RectTransform* target =
        panel < panelTransforms.size() ? panelTransforms[panel].Get() : nullptr;
    if (!target) {
        engine::Log::Warning("Classroom UI Locator : no panel " + std::to_string(panel) +
                             " for classroom " + std::to_string(index));
        return;
    }
    targetTransform.SetParent(&target->GetTransform(), false);
    // With 8 cells, index 13 goes to panel 1, cell 5. The position is relative to the panel, so it
    // is set after the parent.
    targetTransform.SetLocalPosition(CellPosition(index % cells));
}

void ClassroomPanelCreator::PopulatePanels(std::int32_t classroomCount) {
    // The loop condition divides by this value.
    if (classroomPerPanel <= 0)
        return;
    engine::GameObject* parent = classroomPopulationTransform.Get();
    for (std::int32_t i = 0; i < classroomCount / classroomPerPanel; ++i) {
        engine::GameObject* copy =
            GetWorld().Instantiate(panel, parent ? &parent->GetTransform() : nullptr);
        // A failed copy ends the loop; panels made before it stay listed and registered.
        if (!copy)
            return;
        copy->SetActive(false);
        panelList.Push(*copy);
        if (ClassroomUILocator* locator = classroomLocator.Get()) {
            auto* rt = copy->GetComponent<engine::RectTransform>();
            // A template without a RectTransform gets one here, so its panel still takes its place
            // in the locator's order.
            if (!rt)
                rt = copy->AddComponent<engine::RectTransform>();
            locator->RegisterPanelTransform(*rt);
        }
    }
}

void ClassroomPanelCreator::ClearPanels() {
    if (ClassroomUILocator* locator = classroomLocator.Get())
        locator->Clear();
    panelList.ClearList();
}

void ClassroomPanel::Start() {
    engine::Transform& t = GetTransform();
    t.SetLocalPosition({t.LocalPosition().x, 0, 0});
    t.SetLocalScale({2, 2, 2});
    t.SetLocalEulerAngles({0, 0, 0});
}

void ClassroomPackageConfiguration::Awake() {
    if (engine::RectTransform* rt = rectTransform.Get()) {
        rt->GetTransform().SetLocalEulerAngles(desiredLocalEuler);
        rt->GetTransform().SetLocalScale(desiredLocalScale);
    }
}

}  // namespace orvana

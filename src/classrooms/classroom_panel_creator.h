// Classroom panels laid out in a grid: the creator makes as many panels as full groups of
// classrooms need and chains them; the locator places the classroom at an index into its panel's
// cell, rows from the top, cells from the left, one spacing apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/ui.h"
#include "src/widgets/panel_list.h"

namespace orvana {

class ClassroomUILocator : public engine::Component {
public:
    float x = 1;
    // Rows, then columns.
    engine::Vector2 area{2, 4};
    std::vector<engine::Handle<engine::RectTransform>> panelTransforms;

    void RegisterPanelTransform(engine::RectTransform& rt) { panelTransforms.emplace_back(&rt); }
    void Clear() { panelTransforms.clear(); }
    // Parents the target to its panel and places it in its cell. An index whose panel was never
    // registered is logged and leaves the target where it is.
    void Locate(engine::Transform& targetTransform, std::int32_t index);
    // The local position of cell number `cell` of a panel.
    engine::Vector3 CellPosition(std::int32_t cell) const;
};

class ClassroomPanelCreator : public engine::Component {
public:
    std::int32_t classroomPerPanel = 8;
    // Resource path of the panel template.
    std::string panel;
    engine::Handle<ClassroomUILocator> classroomLocator;
    engine::Handle<engine::GameObject> classroomPopulationTransform;
    PanelList panelList;

    void PopulatePanels(std::int32_t classroomCount);
    void ClearPanels();
};

// Puts itself into the grid's plane on its first frame: (x, 0, 0), scale 2, no rotation.
class ClassroomPanel : public engine::Component {
public:
    void Start() override;
};

class ClassroomPackageConfiguration : public engine::Component {
public:
    engine::Handle<engine::RectTransform> rectTransform;
    engine::Vector3 desiredLocalEuler{0, 0, 0};
    engine::Vector3 desiredLocalScale{1, 1, 1};

    void Awake() override;
};

}  // namespace orvana

// Divides a rectangular area into one or two rows of equal cells and fills each cell with a copy
// of an object template; the paged list views lay out their items with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
struct Template;
}

namespace orvana {

class RectangleDivider : public engine::Component {
public:
    std::int32_t maxRow = 2;     // rows (at most two are laid out)
    std::int32_t maxColumn = 1;  // cells per row
    std::int32_t maxAmount = 0;  // maxRow x maxColumn, computed when the component is enabled

    // What each cell is a copy of: the template itself or, when that is not set, its path.
    const engine::Template* cellTemplate = nullptr;
    std::string cellTemplatePath;

    engine::Vector2 initialSizeDelta{0, 0};            // width and height of the area to divide
    engine::Handle<engine::GameObject> contentParent;  // parent of the cells

    // Computed cell centres and sizes, in creation order.
    std::vector<engine::Vector2> contentPositions;
    std::vector<engine::Vector2> contentScales;

    // Lays out and creates `count` cells (at most two rows of maxColumn).
    void Execute(std::int32_t count);
    const std::vector<engine::Handle<engine::GameObject>>& GetAllSpawnedContents() const {
        return spawned_contents_;
    }
    // Forgets the layout and the created cells; the cells themselves stay.
    void ClearContents();

    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::GameObject* SpawnCell();

    std::vector<engine::Handle<engine::GameObject>> spawned_contents_;
};

}  // namespace orvana

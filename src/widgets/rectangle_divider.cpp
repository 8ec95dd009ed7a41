// Grid layout of up to two rows of equal cells.
#include "src/widgets/rectangle_divider.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace orvana {

// Turns a cell count into centres and sizes, then creates one object per cell and places it there.
// Execute appends its layout to contentPositions and contentScales and adds the new objects to
// spawned_contents_; the three lists keep growing over several calls until ClearContents empties
// them. SpawnCell picks the source of each copy. maxAmount is computed on enabling, while Execute
// goes by maxColumn and its own limit of two rows.
void RectangleDivider::OnEnable() {
    maxAmount = maxRow * maxColumn;
}

void RectangleDivider::OnDestroy() {
    ClearContents();
}

void RectangleDivider::ClearContents() {
    contentPositions.clear();
    contentScales.clear();
    spawned_contents_.clear();
}

engine::GameObject* RectangleDivider::SpawnCell() {
    engine::Transform* parent = contentParent ? &contentParent->GetTransform() : nullptr;
    if (cellTemplate)
        return GetWorld().Instantiate(*cellTemplate, parent);
    return GetWorld().Instantiate(cellTemplatePath, parent);
}

void RectangleDivider::Execute(std::int32_t count) {
    if (maxColumn < 1 || count < 1)
        return;
    if (count > 2 * maxColumn) {
        engine::Log::Warning("RectangleDivider holds two rows of " + std::to_string(maxColumn) +
                             " cells; " + std::to_string(count) + " asked, " +
                             std::to_string(2 * maxColumn) + " laid out");
        count = 2 * maxColumn;
    }
    // The first row fills up before the second takes the rest.
    const std::int32_t row_lengths[2] = {std::min(maxColumn, count),
                                         count - std::min(maxColumn, count)};
    const std::int32_t rows = (count - 1) / maxColumn + 1;

    for (std::int32_t i = 0; i < rows; ++i) {
        const float y = static_cast<float>(2 * (rows - 1 - i) + 1) / static_cast<float>(2 * rows) *
                        initialSizeDelta.y;
        const std::int32_t n = row_lengths[i];
        for (std::int32_t j = 0; j < n; ++j) {
            const float x =
                static_cast<float>(2 * j + 1) / static_cast<float>(2 * n) * initialSizeDelta.x;
            contentPositions.emplace_back(x, y);
        }
    }
    for (std::int32_t i = 0; i < rows; ++i) {
        const std::int32_t n = row_lengths[i];
        for (std::int32_t j = 0; j < n; ++j) {
            contentScales.emplace_back(initialSizeDelta.x / static_cast<float>(n),
                                       initialSizeDelta.y / static_cast<float>(rows));
        }
    }

    // Cell i takes entry i of the lists; without ClearContents those still begin with the
    // layout of an earlier call.
    for (std::int32_t index = 0; index < count; ++index) {
        engine::GameObject* cell = SpawnCell();
        if (!cell)
            return;
        const engine::Vector2& position = contentPositions[static_cast<std::size_t>(index)];
        const engine::Vector2& size = contentScales[static_cast<std::size_t>(index)];
        engine::Transform& transform = cell->GetTransform();
        transform.SetLocalPosition(engine::Vector3(position, 0));
        transform.SetLocalScale(engine::Vector3(1, 1, 1));
        // Positions are measured from the area's lower-left corner; the cell's rectangle is
        // placed there too, so that it is drawn where it is laid out.
        if (auto* rect = cell->GetComponent<engine::RectTransform>()) {
            rect->sizeDelta = size;
            rect->anchor = {0, 0};
            rect->pivot = {0.5f, 0.5f};
            rect->anchoredPosition = position;
        }
        spawned_contents_.emplace_back(cell);
    }
}

}  // namespace orvana

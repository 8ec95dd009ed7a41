// The focus stops from the shown-UI walk and the pointer's own reach test.
#include "engine/ui/focus_order.h"

#include <algorithm>
#include <utility>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/pointer_raycast.h"
#include "engine/ui/shown_ui.h"

namespace engine {

// Gathers the controls that take a press themselves, leaves out those whose Selectable is not
// interactable, then keeps the ones that have a view rectangle and a pixel the pointer reaches.
// Gathering ends before the reach tests begin, and one transform sync stands between the two. The
// row sort then puts the survivors in reading order.
std::vector<FocusStop> ShownControls(World& world) {
    const ViewCamera view = PointerView(world);
    std::vector<ShownElement> candidates;
    ForEachShownElement(world, view.width, view.height, [&](const ShownElement& element) {
        GameObject* object = const_cast<GameObject*>(element.object);
        if (!TakesPointer(element) || PressTargetOf(object) != object)
            return;
        if (const auto* control = object->GetComponent<Selectable>();
            control && !control->interactable)
            return;
        candidates.push_back(element);
    });
    PhysicsWorld::Of(world).SyncTransforms();
    std::vector<FocusStop> stops;
    for (const ShownElement& element : candidates) {
        const auto rect = ViewRectOf(element, view);
        if (rect && ReachOf(world, view, element).pixel)
            stops.push_back({const_cast<GameObject*>(element.object), *rect});
    }
    SortInReadingOrder(stops);
    return stops;
}

// Rows are numbered first and x is compared only inside a row. A single comparison of tops with a
// tolerance would not be a consistent order, which std::stable_sort needs.
void SortInReadingOrder(std::vector<FocusStop>& stops) {
    auto top = [](const FocusStop& stop) { return stop.rect.y + stop.rect.height; };
    std::stable_sort(stops.begin(), stops.end(),
                     [&](const FocusStop& a, const FocusStop& b) { return top(a) > top(b); });
    // A row starts at the highest top not yet placed and takes what lies within reach of it.
    std::vector<std::pair<int, FocusStop>> rows;
    int row = -1;
    float row_top = 0;
    for (const FocusStop& stop : stops) {
        // Distance is measured from the row's first top, not the previous stop, so a row cannot
        // drift downwards: tops 100, 95 and 91 give rows 0, 0 and 1, as 100 - 91 exceeds 8.
        if (row < 0 || row_top - top(stop) > kReadingRowPixels) {
            ++row;
            row_top = top(stop);
        }
        rows.emplace_back(row, stop);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.rect.x < b.second.rect.x;
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        stops[i] = rows[i].second;
}

}  // namespace engine

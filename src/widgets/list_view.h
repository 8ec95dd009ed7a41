// The list layout's paged item display: items are spread over containers of a fixed size, one
// container per page, each laying out its items with a RectangleDivider.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "src/widgets/page_controller.h"
#include "src/widgets/rectangle_divider.h"

namespace orvana {

class ListView : public engine::Component {
public:
    std::int32_t contentPerContainer = 4;
    // Resource path of the container template; its root carries a RectangleDivider.
    std::string containerTemplate;
    std::vector<engine::Handle<RectangleDivider>> containers;
    engine::Handle<ContainerParent> containerParent;
    std::vector<engine::Handle<engine::GameObject>> contentItems;
    engine::Handle<PageController> pageController;
    engine::Handle<engine::GameObject> emptyContent;
    std::int32_t amountOfContainersNeeded = 0;
    // What the list shows, for the driver's list events ("classrooms", "classroom-scenes",
    // "own-scenes"); empty for a list it does not report.
    std::string listKind;

    // Shows `count` items on as many pages as needed, or only the placeholder for none. Adds to
    // what is shown; callers clear first.
    void DisplayView(std::int32_t count);
    // Removes every container and item and sets the page count to 0.
    void ClearContainers();
    std::vector<engine::GameObject*> GetAllContentItems() const;
    // Whether a list is shown: from DisplayView (also of none) to ClearContainers.
    bool HasList() const { return has_list_; }
    // Makes every item button under the containers usable or not.
    void ChangeSceneButtonState(bool state);

private:
    bool has_list_ = false;
};

}  // namespace orvana

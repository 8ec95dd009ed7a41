// Paged containers of items for the list layout.
#include "src/widgets/list_view.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace orvana {

// Spreads a number of items over page containers made from a template, and takes them down again.
// DisplayView makes the containers and lists them with the parent in page order, then sets the
// page count, which notifies the controller's observers. Only after that does each divider lay out
// its share, and the spawned items are gathered into contentItems. ClearContainers empties all
// these lists, so it comes before the next DisplayView.
void ListView::DisplayView(std::int32_t count) {
    has_list_ = true;
    if (count <= 0) {
        if (engine::GameObject* empty = emptyContent.Get())
            empty->SetActive(true);
        return;
    }
    if (engine::GameObject* empty = emptyContent.Get())
        empty->SetActive(false);
    const std::int32_t per = std::max(contentPerContainer, 1);
    // Rounds up: 10 items at 4 per container give (10 + 3) / 4 = 3. `per` is at least 1, so the
    // division is defined.
    amountOfContainersNeeded = (count + per - 1) / per;

    std::vector<RectangleDivider*> created;
    for (std::int32_t i = 0; i < amountOfContainersNeeded; ++i) {
        engine::GameObject* container = GetWorld().Instantiate(containerTemplate, &GetTransform());
        if (!container) {
            engine::Log::Error("ListView: no container template '" + containerTemplate + "'");
            return;
        }
        container->GetTransform().SetLocalPosition({0, 0, 0});
        container->GetTransform().SetLocalScale({1, 1, 1});
        auto* divider = container->GetComponent<RectangleDivider>();
        if (divider) {
            containers.emplace_back(divider);
            created.push_back(divider);
        }
        if (ContainerParent* parent = containerParent.Get())
            parent->containers.emplace_back(container);
    }
    if (PageController* controller = pageController.Get())
        controller->SetTotalPage(amountOfContainersNeeded);

    std::int32_t left = count;
    // Pages fill in order: 10 items at 4 become 4, 4 and 2. Only the new dividers are filled, as
    // `containers` may hold earlier ones.
    for (RectangleDivider* divider : created) {
        const std::int32_t n = std::min(left, per);
        divider->Execute(n);
        left -= n;
    }
    for (RectangleDivider* divider : created) {
        for (const auto& item : divider->GetAllSpawnedContents())
            contentItems.push_back(item);
    }
}

// Destroys the containers through their dividers before the handles are dropped; the items are
// only forgotten here.
void ListView::ClearContainers() {
    has_list_ = false;
    if (PageController* controller = pageController.Get())
        controller->SetTotalPage(0);
    for (const auto& divider : containers) {
        if (RectangleDivider* d = divider.Get())
            GetWorld().Destroy(&d->GetGameObject());
    }
    containers.clear();
    if (ContainerParent* parent = containerParent.Get())
        parent->containers.clear();
    contentItems.clear();
}

std::vector<engine::GameObject*> ListView::GetAllContentItems() const {
    std::vector<engine::GameObject*> items;
    // Items destroyed since they were listed are left out.
    for (const auto& item : contentItems) {
        if (engine::GameObject* object = item.Get())
            items.push_back(object);
    }
    return items;
}

void ListView::ChangeSceneButtonState(bool state) {
    ContainerParent* parent = containerParent.Get();
    if (!parent)
        return;
    for (engine::Button* button :
         parent->GetGameObject().GetComponentsInChildren<engine::Button>(true)) {
        button->interactable = state;
        button->SetEnabled(state);
    }
}

}  // namespace orvana

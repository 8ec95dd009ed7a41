// Page model arithmetic and its observers.
#include "src/widgets/page_controller.h"

#include <algorithm>

namespace orvana {

// Changes the page or the page count in the model first and then tells each live observer both
// values, from which arrows and containers work out whether they show.
void PageModel::AddPage(std::int32_t p) {
    page = std::clamp(page + p, 0, std::max(totalPage, 0));
}

void NextPageArrow::UpdateInfo(std::int32_t page, std::int32_t totalPage) {
    // On page 2 of 3, 3 == 2 + 1 hides the arrow. The second test covers an empty list, where 0 !=
    // 0 + 1 would show it.
    GetGameObject().SetActive(totalPage != page + 1 && totalPage > 1);
}

void PrevPageArrow::UpdateInfo(std::int32_t page, std::int32_t totalPage) {
    GetGameObject().SetActive(page != 0 && totalPage > 1);
}

void ContainerParent::UpdateInfo(std::int32_t page, std::int32_t /*totalPage*/) {
    for (std::size_t i = 0; i < containers.size(); ++i) {
        if (engine::GameObject* container = containers[i].Get())
            container->SetActive(static_cast<std::int32_t>(i) == page);
    }
}

void PageController::AddPage(std::int32_t p) {
    model.AddPage(p);
    Notify();
}

void PageController::ResetPage() {
    model.ResetPage();
    Notify();
}

void PageController::SetTotalPage(std::int32_t totalPage) {
    model.SetTotalPage(totalPage);
    Notify();
}

void PageController::Notify() {
    // A copy: an observer may change the list while it is told.
    const auto listeners = observers;
    for (const auto& observer : listeners) {
        // Read from the model at each call, so if an observer turns the page, those told after it
        // get the newer values.
        if (PageObserver* o = observer.Get())
            o->UpdateInfo(model.page, model.totalPage);
    }
}

}  // namespace orvana

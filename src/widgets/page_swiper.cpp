// Drag, snap and jump of the page strips.
#include "src/widgets/page_swiper.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_layout.h"
#include "src/widgets/indexed_pagination.h"

namespace orvana {

void PageStripSwiper::Start() {
    if (!rectTransform)
        rectTransform = GetComponent<engine::RectTransform>();
    panelLocation = GetTransform().Position();
    defaultLocation = panelLocation;
}

float PageStripSwiper::ScreenWidth() const {
    return static_cast<float>(GetWorld().GetInput().ScreenWidth());
}

void PageStripSwiper::PlaceStrip(const engine::Vector3& position) {
    GetTransform().SetPosition(position);
    if (engine::RectTransform* rect = rectTransform.Get())
        rect->anchoredPosition.y = 0;
    StripPlaced();
}

void PageStripSwiper::OnDrag(const engine::PointerEventData& data) {
    float d = data.pressPosition.x - data.position.x;
    if (enableMinPageLimit && OnFirstPage() && d < 0)
        d = 0;
    if (enableMaxPageLimit && OnLastPage() && d > 0)
        d = 0;
    StopTask(move_task_);
    PlaceStrip(panelLocation - engine::Vector3(d, 0, 0));
}

void PageStripSwiper::OnEndDrag(const engine::PointerEventData& data) {
    const float width = ScreenWidth();
    const float d = data.pressPosition.x - data.position.x;
    const float f = width > 0 ? d / width : 0;
    const engine::Vector3 from = GetTransform().Position();
    if (std::abs(f) >= percentThreshold) {
        newLocation = panelLocation;
        if (f > 0 && HasNextPage()) {
            newLocation += engine::Vector3(-width, 0, 0);
            FlipPage(+1);
        } else if (f < 0 && HasPreviousPage()) {
            newLocation += engine::Vector3(width, 0, 0);
            FlipPage(-1);
        }
        SnapStarted();
        StopTask(move_task_);
        move_task_ = StartTask(SmoothMove(from, newLocation, easing));
        panelLocation = newLocation;
        Refresh();
    } else {
        SnapStarted();
        StopTask(move_task_);
        move_task_ = StartTask(SmoothMove(from, panelLocation, easing));
    }
}

void PageStripSwiper::ResetPanel() {
    StopTask(move_task_);
    PlaceStrip(defaultLocation);
    panelLocation = defaultLocation;
}

engine::Task PageStripSwiper::SmoothMove(engine::Vector3 start, engine::Vector3 end,
                                         float seconds) {
    float t = 0;
    while (t <= 1) {
        const double dt = GetWorld().GetClock().DeltaTime();
        t += seconds > 0 ? static_cast<float>(dt) / seconds : 2.0f;
        const float c = std::clamp(t, 0.0f, 1.0f);
        const float s = c * c * (3 - 2 * c);
        PlaceStrip(start + (end - start) * s);
        co_await engine::NextFrame{};
    }
    SnapEnded();
}

void IndexedPageSwiper::Awake() {
    subscribed_ = indexedPagination;
    if (IndexedPagination* pagination = subscribed_.Get())
        listener_ = pagination->OnPageChanged.AddListener([this](int offset) { Move(offset); });
}

void IndexedPageSwiper::OnDestroy() {
    if (IndexedPagination* pagination = subscribed_.Get())
        pagination->OnPageChanged.RemoveListener(listener_);
}

void IndexedPageSwiper::Start() {
    PageStripSwiper::Start();
    if (const engine::RectTransform* rect = rectTransform.Get())
        rest_x_ = rect->anchoredPosition.x;
}

float IndexedPageSwiper::PageWidth() const {
    const float width = ScreenWidth();
    const float height = static_cast<float>(GetWorld().GetInput().ScreenHeight());
    if (width <= 0 || height <= 0)
        return width;
    if (engine::OnOverlayCanvas(GetGameObject()))
        return width / engine::OverlayScale(width, height);
    // On a world-space canvas a screen width is the canvas's width.
    const engine::Canvas* top = nullptr;
    for (const engine::Transform* at = &GetTransform(); at; at = at->Parent()) {
        if (const auto* canvas = at->GetGameObject().GetComponent<engine::Canvas>())
            top = canvas;
    }
    const auto* rect = top ? top->GetComponent<engine::RectTransform>() : nullptr;
    return rect ? rect->Width() : width;
}

void IndexedPageSwiper::StripPlaced() {
    engine::RectTransform* rect = rectTransform.Get();
    const float width = ScreenWidth();
    if (rect && width > 0)
        rect->anchoredPosition.x =
            rest_x_ + (GetTransform().Position().x - defaultLocation.x) * PageWidth() / width;
    ShowPagesInView();
}

void IndexedPageSwiper::LateUpdate() {
    // Pages are added by the gallery view between placements.
    ShowPagesInView();
}

void IndexedPageSwiper::ShowPagesInView() {
    const engine::RectTransform* rect = rectTransform.Get();
    if (!rect)
        return;
    const float width = PageWidth();
    const float offset = rect->anchoredPosition.x - rest_x_;
    const engine::Transform& strip = GetTransform();
    for (std::size_t i = 0; i < strip.ChildCount(); ++i) {
        engine::GameObject& page = strip.GetChild(i)->GetGameObject();
        const auto* own = page.GetComponent<engine::RectTransform>();
        if (!own || page.IsDestroyPending())
            continue;
        const bool shown = std::abs(offset + own->anchoredPosition.x) < width - 0.5f;
        if (page.ActiveSelf() != shown)
            page.SetActive(shown);
    }
}

void IndexedPageSwiper::Move(int offset) {
    newLocation =
        panelLocation + engine::Vector3(-static_cast<float>(offset) * ScreenWidth(), 0, 0);
    PlaceStrip(newLocation);
    panelLocation = newLocation;
}

bool IndexedPageSwiper::OnFirstPage() const {
    const IndexedPagination* p = indexedPagination.Get();
    return !p || p->GetCurrentPage() == 1;
}

bool IndexedPageSwiper::OnLastPage() const {
    const IndexedPagination* p = indexedPagination.Get();
    return !p || p->GetCurrentPage() == p->GetPageCount();
}

bool IndexedPageSwiper::HasNextPage() const {
    const IndexedPagination* p = indexedPagination.Get();
    return p && p->GetCurrentPage() < p->GetPageCount();
}

bool IndexedPageSwiper::HasPreviousPage() const {
    const IndexedPagination* p = indexedPagination.Get();
    return p && p->GetCurrentPage() >= 2;
}

void IndexedPageSwiper::FlipPage(int direction) {
    if (IndexedPagination* p = indexedPagination.Get()) {
        // Without OnPageChanged: the strip itself is already on its way.
        p->SetCurrentPage(p->GetCurrentPage() + direction);
    }
}

void IndexedPageSwiper::Refresh() {
    if (IndexedPagination* p = indexedPagination.Get()) {
        p->UpdateIndexText();
        p->UpdateButtonVisibility();
    }
}

bool PageSwiper::OnFirstPage() const {
    const Pagination* p = pagination.Get();
    return !p || p->GetPage() == 0;
}

bool PageSwiper::OnLastPage() const {
    const Pagination* p = pagination.Get();
    return !p || p->paginationCircles.empty() || p->GetPage() == p->GetPageCount();
}

bool PageSwiper::HasNextPage() const {
    const Pagination* p = pagination.Get();
    return p && p->GetPage() < p->GetPageCount();
}

bool PageSwiper::HasPreviousPage() const {
    const Pagination* p = pagination.Get();
    return p && p->GetPage() > 0;
}

void PageSwiper::FlipPage(int direction) {
    if (Pagination* p = pagination.Get())
        p->SetPage(p->GetPage() + direction);
}

}  // namespace orvana

// Drag, snap and jump of the page strips.
#include "src/widgets/page_swiper.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_layout.h"
#include "src/widgets/indexed_pagination.h"

namespace orvana {

// Moves a strip of pages with a drag, then eases it to a page or jumps there at once.
// panelLocation is the place the strip rests at or is heading for, while the transform may be
// anywhere between pages; drags, snaps and jumps are all worked out from it. Every move goes
// through PlaceStrip, which also shifts the rectangle and lets the derived strip hide or fade its
// pages. A running snap is stopped before anything else places the strip, as it would overwrite
// that place on its next frame. The derived strips answer which page is current from their
// pagination and turn it through FlipPage.
void PageStripSwiper::Start() {
    KeepRest();
}

// The resting place is kept at the first placement or at Start, whichever comes first.
void PageStripSwiper::KeepRest() {
    if (rest_known_)
        return;
    rest_known_ = true;
    if (!rectTransform)
        rectTransform = GetComponent<engine::RectTransform>();
    panelLocation = GetTransform().Position();
    defaultLocation = panelLocation;
    if (const engine::RectTransform* rect = rectTransform.Get())
        rest_ = rect->anchoredPosition;
}

void PageStripSwiper::OnDisable() {
    // Its tasks are stopped: a snap cut short would leave the strip between two pages.
    if (rest_known_ && GetTransform().Position() != panelLocation)
        PlaceStrip(panelLocation);
    if (snapping_) {
        // The stopped task never reaches its own end, so the end is announced here; clearing the
        // flag first keeps it to one announcement per snap.
        snapping_ = false;
        SnapEnded();
    }
}

float PageStripSwiper::ScreenWidth() const {
    return static_cast<float>(GetWorld().GetInput().ScreenWidth());
}

float PageStripSwiper::PageWidth() const {
    if (pageWidth > 0)
        return pageWidth;
    const float width = ScreenWidth();
    return width * UnitsPerPixel();
}

// Converts the strip's pixel moves into canvas units. A world-space canvas 800 units wide on a
// 1600 pixel screen gives 0.5; without a usable screen size or canvas width the factor is 1.
float PageStripSwiper::UnitsPerPixel() const {
    const float width = ScreenWidth();
    const float height = static_cast<float>(GetWorld().GetInput().ScreenHeight());
    if (width <= 0 || height <= 0)
        return 1;
    if (engine::OnOverlayCanvas(GetGameObject()))
        return 1 / engine::OverlayScale(width, height);
    // On a world-space canvas a screen width is the canvas's width.
    const engine::Canvas* top = nullptr;
    // Walks up to the root without stopping early, so the outermost canvas wins over nested ones.
    for (const engine::Transform* at = &GetTransform(); at; at = at->Parent()) {
        if (const auto* canvas = at->GetGameObject().GetComponent<engine::Canvas>())
            top = canvas;
    }
    const auto* rect = top ? top->GetComponent<engine::RectTransform>() : nullptr;
    return rect && rect->Width() > 0 ? rect->Width() / width : 1;
}

float PageStripSwiper::PageStep() const {
    // Pages 400 units apart at 0.5 units per pixel are 800 pixels apart. With pageWidth 0 the
    // factor cancels out and the step is the screen width.
    return PageWidth() / UnitsPerPixel();
}

engine::Vector3 PageStripSwiper::RestingPlace(int index) {
    KeepRest();
    // Counted from the default location, not the current one: with a step of 800, page 2 rests
    // 1600 pixels to its left.
    return defaultLocation - engine::Vector3(static_cast<float>(index) * PageStep(), 0, 0);
}

void PageStripSwiper::PlaceStrip(const engine::Vector3& position) {
    // Has to come before the move, or the moved position would be recorded as the default
    // location.
    KeepRest();
    GetTransform().SetPosition(position);
    if (engine::RectTransform* rect = rectTransform.Get()) {
        // Across only: the strip keeps its row.
        rect->anchoredPosition = {rest_.x + (position.x - defaultLocation.x) * UnitsPerPixel(),
                                  rest_.y};
    }
    StripPlaced();
}

void PageStripSwiper::StopSnap() {
    StopTask(move_task_);
    // The flag tells a snap cut short from one that already ended, so calling this with no snap
    // under way announces nothing.
    if (snapping_) {
        snapping_ = false;
        SnapEnded();
    }
}

void PageStripSwiper::NoteDrag() {
    drag_frame_ = GetWorld().GetClock().FrameCount();
}

bool PageStripSwiper::DraggedLately() const {
    // drag_frame_ starts at -2, so even in frame 0 the difference is 2 and no drag is reported.
    return GetWorld().GetClock().FrameCount() - drag_frame_ <= 1;
}

void PageStripSwiper::OnDrag(const engine::PointerEventData& data) {
    NoteDrag();
    float d = data.pressPosition.x - data.position.x;
    // On the first page a rightward drag (negative d) is held at 0, so the strip stays put; the
    // last page does the same for a leftward one.
    if (enableMinPageLimit && OnFirstPage() && d < 0)
        d = 0;
    if (enableMaxPageLimit && OnLastPage() && d > 0)
        d = 0;
    StopSnap();
    // The distance runs from the press, so it is taken from the resting place; taking it from the
    // current position would add it up again with each event.
    PlaceStrip(panelLocation - engine::Vector3(d, 0, 0));
}

void PageStripSwiper::OnEndDrag(const engine::PointerEventData& data) {
    NoteDrag();
    const float step = PageStep();
    const float d = data.pressPosition.x - data.position.x;
    const float f = step > 0 ? d / step : 0;
    // Read before the snap is stopped and the page turned, whose listeners may move the strip; the
    // new snap starts where the finger let go.
    const engine::Vector3 from = GetTransform().Position();
    StopSnap();
    // With a step of 800 and a threshold of 0.2, a drag of 160 pixels turns the page. A shorter
    // one, or one with no page on that side, leaves panelLocation alone and the snap below leads
    // back to it.
    if (std::abs(f) >= percentThreshold) {
        // The resting place is set before the page turns, so that the turn's listeners find
        // the strip already on its way.
        newLocation = panelLocation;
        if (f > 0 && HasNextPage()) {
            newLocation += engine::Vector3(-step, 0, 0);
            panelLocation = newLocation;
            FlipPage(+1);
        } else if (f < 0 && HasPreviousPage()) {
            newLocation += engine::Vector3(step, 0, 0);
            panelLocation = newLocation;
            FlipPage(-1);
        }
        Refresh();
    }
    SnapStarted();
    snapping_ = true;
    move_task_ = StartTask(SmoothMove(from, panelLocation, easing));
}

void PageStripSwiper::ResetPanel() {
    StopSnap();
    // Passed by reference: if PlaceStrip records the default location only now, the strip is
    // placed at the recorded value.
    PlaceStrip(defaultLocation);
    panelLocation = defaultLocation;
}

engine::Task PageStripSwiper::SmoothMove(engine::Vector3 start, engine::Vector3 end,
                                         float seconds) {
    float t = 0;
    while (t <= 1) {
        const double dt = GetWorld().GetClock().DeltaTime();
        // With no duration the first step adds 2, which puts the strip at its end at once.
        t += seconds > 0 ? static_cast<float>(dt) / seconds : 2.0f;
        // The last step usually overshoots 1; clamping makes it land exactly on `end`.
        const float c = std::clamp(t, 0.0f, 1.0f);
        // Eases in and out: a quarter of the time covers about 0.16 of the way, half the time
        // covers half.
        const float s = c * c * (3 - 2 * c);
        PlaceStrip(start + (end - start) * s);
        co_await engine::NextFrame{};
    }
    snapping_ = false;
    SnapEnded();
}

void IndexedPageSwiper::Awake() {
    // Kept apart from the public handle, so OnDestroy removes the listener from the object it was
    // added to even if that handle has changed.
    subscribed_ = indexedPagination;
    if (IndexedPagination* pagination = subscribed_.Get())
        listener_ = pagination->OnPageChanged.AddListener([this](int offset) { Move(offset); });
}

void IndexedPageSwiper::OnDestroy() {
    if (IndexedPagination* pagination = subscribed_.Get())
        pagination->OnPageChanged.RemoveListener(listener_);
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
    const float offset = rect->anchoredPosition.x - RestX();
    const engine::Transform& strip = GetTransform();
    for (std::size_t i = 0; i < strip.ChildCount(); ++i) {
        engine::GameObject& page = strip.GetChild(i)->GetGameObject();
        const auto* own = page.GetComponent<engine::RectTransform>();
        if (!own || page.IsDestroyPending())
            continue;
        // With pages 800 wide, a neighbour at exactly 800 stays hidden, as 800 is not below 799.5;
        // a drag of one unit brings it to 799 and shows it. The half unit absorbs rounding.
        const bool shown = std::abs(offset + own->anchoredPosition.x) < width - 0.5f;
        if (page.ActiveSelf() != shown)
            page.SetActive(shown);
    }
}

void IndexedPageSwiper::Move(int offset) {
    StopSnap();
    // Starts from the page a stopped snap was heading for, so the jump ends on a whole page. A
    // positive offset moves the strip left.
    newLocation = panelLocation + engine::Vector3(-static_cast<float>(offset) * PageStep(), 0, 0);
    PlaceStrip(newLocation);
    panelLocation = newLocation;
}

bool IndexedPageSwiper::OnFirstPage() const {
    const IndexedPagination* p = indexedPagination.Get();
    // Pages count from 1 here. Without a pagination the strip is on its first and last page at
    // once, so the limits hold it in both directions.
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

void PageSwiper::Awake() {
    subscribed_ = pagination;
    if (Pagination* dots = subscribed_.Get())
        listener_ = dots->OnPageChanged.AddListener([this](int page) { TurnTo(page); });
}

void PageSwiper::OnDestroy() {
    if (Pagination* dots = subscribed_.Get())
        dots->OnPageChanged.RemoveListener(listener_);
}

void PageSwiper::TurnTo(int page) {
    const engine::Vector3 place = RestingPlace(page);
    // During a drag's page turn panelLocation is already set to the new page, so an equal place
    // means the snap can run on.
    if (place == panelLocation)
        return;
    StopSnap();
    PlaceStrip(place);
    panelLocation = place;
}

void PageSwiper::StripPlaced() {
    const engine::RectTransform* rect = rectTransform.Get();
    const float fade = PageWidth() / 4;
    if (!rect || fade <= 0)
        return;
    const float offset = rect->anchoredPosition.x - RestX();
    const engine::Transform& strip = GetTransform();
    for (std::size_t i = 0; i < strip.ChildCount(); ++i) {
        engine::GameObject& page = strip.GetChild(i)->GetGameObject();
        const auto* own = page.GetComponent<engine::RectTransform>();
        if (!own)
            continue;
        const float away = std::abs(offset + own->anchoredPosition.x);
        // With pages 800 apart `fade` is 200: a page 50 from the middle gets 0.75, and one 200 or
        // more away gets 0.
        const float alpha = std::clamp(1 - away / fade, 0.0f, 1.0f);
        auto* group = page.GetComponent<engine::CanvasGroup>();
        // A fully visible page needs no group; one that already has a group goes on, so that its
        // alpha returns to 1.
        if (!group && alpha >= 1)
            continue;
        if (!group)
            group = page.AddComponent<engine::CanvasGroup>();
        group->alpha = alpha;
    }
}

bool PageSwiper::OnFirstPage() const {
    const Pagination* p = pagination.Get();
    // Pages count from 0 here, unlike in IndexedPageSwiper.
    return !p || p->GetPage() == 0;
}

bool PageSwiper::OnLastPage() const {
    const Pagination* p = pagination.Get();
    // With no circles there are no pages, which counts as the last page and stops leftward drags.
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

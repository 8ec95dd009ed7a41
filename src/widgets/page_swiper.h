// Page strips that follow a horizontal drag and snap to the next or previous page once the drag
// covers a share of a page's width: the gallery's strip with its page-of-pages indicator
// (IndexedPageSwiper) and the dot indicator's strip (PageSwiper). Drag distances are the press x
// minus the current x, so a finger moving left asks for the next page.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"

namespace orvana {

class IndexedPagination;
class Pagination;

// The drag and snap mechanics both strips share; what a page is belongs to the derived strip.
// The strip's position moves in screen pixels and its rectangle follows in canvas units, so it
// is drawn under the finger; hidden mid-snap, it rests at once on the page it was going to.
class PageStripSwiper : public engine::Component, public engine::IDragHandler {
public:
    float percentThreshold = 0.2f;  // share of a page's width that flips a page
    float easing = 0.5f;            // seconds of the snap
    // Canvas units between two pages; 0 for pages a screen width apart.
    float pageWidth = 0;
    bool enableMinPageLimit = true;
    bool enableMaxPageLimit = true;
    engine::Vector3 panelLocation{0, 0, 0};
    engine::Vector3 defaultLocation{0, 0, 0};
    engine::Vector3 newLocation{0, 0, 0};
    engine::Handle<engine::RectTransform> rectTransform;

    // Pointer events from the UI (a touch or mouse drag on the strip).
    void OnBeginDrag(const engine::PointerEventData&) override {}
    void OnDrag(const engine::PointerEventData& data) override;
    void OnEndDrag(const engine::PointerEventData& data) override;
    // The strip and its resting place go back to where they started.
    void ResetPanel();
    bool IsMoving() const { return IsTaskRunning(move_task_); }
    // A drag moved or let go of the strip in this frame or the one before: the platform reports
    // a long drag as a swipe too, which is then the strip's own turn.
    bool DraggedLately() const;
    // The distance between two pages in the units of the strip's canvas.
    float PageWidth() const;

    void Start() override;
    void OnDisable() override;

protected:
    virtual bool OnFirstPage() const = 0;
    // True on the last page; also when there are no pages at all.
    virtual bool OnLastPage() const = 0;
    virtual bool HasNextPage() const = 0;
    virtual bool HasPreviousPage() const = 0;
    // One page on (+1) or back (-1); the snap follows.
    virtual void FlipPage(int direction) = 0;
    virtual void SnapStarted() {}
    virtual void SnapEnded() {}
    virtual void Refresh() {}

    void PlaceStrip(const engine::Vector3& position);
    // Called after every placement of the strip (a drag, a snap's step, a jump, a reset).
    virtual void StripPlaced() {}
    float ScreenWidth() const;
    // Screen pixels between two pages: how far the strip's position moves for a page.
    float PageStep() const;
    // Where the strip's position rests on the page `index` (0 for the first).
    engine::Vector3 RestingPlace(int index);
    // Stops a snap under way; its end is announced.
    void StopSnap();
    // The rectangle's x at the default location; rectangles drawn from there follow the strip.
    float RestX() const { return rest_.x; }

private:
    engine::Task SmoothMove(engine::Vector3 start, engine::Vector3 end, float seconds);
    void KeepRest();
    // Canvas units the drawn strip moves for a screen pixel of its position.
    float UnitsPerPixel() const;

    void NoteDrag();

    engine::TaskId move_task_ = 0;
    std::int64_t drag_frame_ = -2;  // the frame of the last drag event
    bool snapping_ = false;
    bool rest_known_ = false;
    engine::Vector2 rest_{0, 0};  // the rectangle's anchored place at the default location
};

class IndexedPageSwiper : public PageStripSwiper {
public:
    engine::Event<> onSmoothMoveStart;
    engine::Event<> onSmoothMoveEnd;
    engine::Handle<IndexedPagination> indexedPagination;

    // Jumps offset pages at once (page buttons and go-to-page).
    void Move(int offset);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

protected:
    bool OnFirstPage() const override;
    bool OnLastPage() const override;
    bool HasNextPage() const override;
    bool HasPreviousPage() const override;
    void FlipPage(int direction) override;
    void SnapStarted() override { onSmoothMoveStart.Invoke(); }
    void SnapEnded() override { onSmoothMoveEnd.Invoke(); }
    void Refresh() override;
    // Only the pages that reach into the strip's own place are shown.
    void StripPlaced() override { ShowPagesInView(); }

private:
    void ShowPagesInView();

    engine::Handle<IndexedPagination> subscribed_;
    engine::ListenerId listener_ = 0;
};

// Its pages stand `pageWidth` apart; whatever turns the dots' page (a drag, Next and Back, a
// reset) leaves the strip resting on that page. A page fades as it leaves the strip's middle, so
// that one on its way in or out is not drawn over what lies beside the strip's card.
class PageSwiper : public PageStripSwiper {
public:
    engine::Handle<Pagination> pagination;

    void Awake() override;
    void OnDestroy() override;

protected:
    bool OnFirstPage() const override;
    bool OnLastPage() const override;
    bool HasNextPage() const override;
    bool HasPreviousPage() const override;
    void FlipPage(int direction) override;
    void StripPlaced() override;

private:
    // Rests the strip on `page` at once, unless a snap already heads there.
    void TurnTo(int page);

    engine::Handle<Pagination> subscribed_;
    engine::ListenerId listener_ = 0;
};

}  // namespace orvana

// Page strips that follow a horizontal drag and snap to the next or previous page once the drag
// covers a share of the screen width: the gallery's strip with its page-of-pages indicator
// (IndexedPageSwiper) and the older dot indicator's strip (PageSwiper). Drag distances are the
// press x minus the current x, so a finger moving left asks for the next page.
#pragma once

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
class PageStripSwiper : public engine::Component, public engine::IDragHandler {
public:
    float percentThreshold = 0.2f;  // share of the screen width that flips a page
    float easing = 0.5f;            // seconds of the snap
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

    void Start() override;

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

private:
    engine::Task SmoothMove(engine::Vector3 start, engine::Vector3 end, float seconds);
    engine::TaskId move_task_ = 0;
};

class IndexedPageSwiper : public PageStripSwiper {
public:
    engine::Event<> onSmoothMoveStart;
    engine::Event<> onSmoothMoveEnd;
    engine::Handle<IndexedPagination> indexedPagination;

    // Jumps offset pages at once (page buttons and go-to-page).
    void Move(int offset);
    // One screen width in the units of the strip's canvas: the distance between two pages.
    float PageWidth() const;

    void Awake() override;
    void Start() override;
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
    // The strip's rectangle follows its position (a drag in screen pixels moves it as far in
    // canvas units), and only the pages that reach into the strip's own place are shown.
    void StripPlaced() override;

private:
    void ShowPagesInView();

    engine::Handle<IndexedPagination> subscribed_;
    engine::ListenerId listener_ = 0;
    float rest_x_ = 0;  // the rectangle's anchored x at the default location
};

class PageSwiper : public PageStripSwiper {
public:
    engine::Handle<Pagination> pagination;

protected:
    bool OnFirstPage() const override;
    bool OnLastPage() const override;
    bool HasNextPage() const override;
    bool HasPreviousPage() const override;
    void FlipPage(int direction) override;
};

}  // namespace orvana

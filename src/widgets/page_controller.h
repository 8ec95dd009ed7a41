// The list layout's page model: a 0-based page and a page count, the controller that changes them
// and tells its observers, and the observers themselves (the two arrows and the container switch).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"

namespace orvana {

struct PageModel {
    std::int32_t page = 0;  // 0-based
    std::int32_t totalPage = 0;

    // Moves by p pages, kept within 0 ... totalPage.
    void AddPage(std::int32_t p);
    std::int32_t GetPage() const { return page; }
    std::int32_t GetTotalPage() const { return totalPage; }
    void SetTotalPage(std::int32_t n) { totalPage = n; }
    void ResetPage() { page = 0; }
};

class PageObserver : public engine::Component {
public:
    virtual void UpdateInfo(std::int32_t page, std::int32_t totalPage) = 0;
};

// Shown exactly when a later page exists.
class NextPageArrow : public PageObserver {
public:
    void UpdateInfo(std::int32_t page, std::int32_t totalPage) override;
};

// Shown exactly when an earlier page exists.
class PrevPageArrow : public PageObserver {
public:
    void UpdateInfo(std::int32_t page, std::int32_t totalPage) override;
};

// One container object per page; only the current page's is shown.
class ContainerParent : public PageObserver {
public:
    std::vector<engine::Handle<engine::GameObject>> containers;
    void UpdateInfo(std::int32_t page, std::int32_t totalPage) override;
};

class PageController : public engine::Component {
public:
    PageModel model;
    std::vector<engine::Handle<PageObserver>> observers;

    void AddPage(std::int32_t p);
    void ResetPage();
    void SetTotalPage(std::int32_t totalPage);

private:
    void Notify();
};

}  // namespace orvana

// The gallery's page indicator: "[page] of [pageCount]", next, previous, first and last buttons,
// and a go-to-page number pad whose entry is checked against the page count. Pages count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/ui/ui.h"

namespace orvana {

class GoToIndexKeyboard;
class RuntimeTextLocalization;

class IndexedPagination : public engine::Component {
public:
    static constexpr std::string_view kIndexTemplate = "[page] of [pageCount]";
    static constexpr std::string_view kWarningTemplate = "Only page 1 to [pageCount] are available";

    // Raised with the page offset (new page minus old page).
    engine::Event<int> OnPageChanged;
    engine::Handle<engine::Text> indexText;
    engine::Handle<engine::Text> warningText;
    engine::Handle<engine::Button> nextButton;
    engine::Handle<engine::Button> prevButton;
    engine::Handle<engine::Button> goToFirstButton;
    engine::Handle<engine::Button> goToLastButton;
    engine::Handle<engine::Button> goToIndexButton;
    engine::Handle<GoToIndexKeyboard> keyboard;
    engine::Handle<engine::GameObject> goToIndexPanel;
    std::int32_t pageCount = 1;
    std::int32_t currentPage = 1;

    void SetPageCount(std::int32_t n);
    // Sets the page without raising OnPageChanged.
    void SetCurrentPage(std::int32_t n);
    std::int32_t GetCurrentPage() const { return currentPage; }
    std::int32_t GetPageCount() const { return pageCount; }
    void NextPage() { GoToPage(currentPage + 1); }
    void PrevPage() { GoToPage(currentPage - 1); }
    void GoToFirstPage() { GoToPage(1); }
    void GoToLastPage() { GoToPage(pageCount); }
    void GoToPage(std::int32_t page);
    void UpdateIndexText();
    void UpdateButtonVisibility();
    // Listens for the go-to-page pad's confirmation.
    void ReceiveCodeInput();
    void ValidateInput(const std::string& codeString);

    void Awake() override;
    void OnDestroy() override;

private:
    void GetTranslatedText() { UpdateIndexText(); }
    static void SetInteractable(const engine::Handle<engine::Button>& button, bool on);

    engine::Handle<RuntimeTextLocalization> localization_;
    engine::ListenerId translated_ = 0;
    engine::ListenerId confirm_ = 0;
};

// The older dot indicator: one dot per page, the current one coloured; pages count from 0.
class Pagination : public engine::Component {
public:
    engine::Event<int> OnPageChanged;
    std::vector<engine::Handle<engine::Image>> paginationCircles;
    engine::Color selectedPageColor{1, 1, 1, 1};
    engine::Color unselectedPageColor{1, 1, 1, 0.5f};
    std::int32_t currentPage = 0;

    std::int32_t GetPage() const { return currentPage; }
    // The last page index: dots - 1.
    std::int32_t GetPageCount() const;
    void SetPage(std::int32_t page);
    void ResetPage() { SetPage(0); }
    void ClearPage();
    void RegisterPage(engine::GameObject& page);

    void Awake() override;
};

}  // namespace orvana

// The gallery's page indicator and the dot indicator.
#include "src/widgets/indexed_pagination.h"

#include <charconv>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/localization/placeholders.h"
#include "src/localization/runtime_text_localization.h"
#include "src/localization/text_localization_manager.h"
#include "src/widgets/number_pad.h"

namespace orvana {

// When the label's localization reports a new translation, the index text is rebuilt from the
// template with the current numbers.
void IndexedPagination::Awake() {
    if (engine::Text* t = indexText.Get()) {
        localization_ = t->GetGameObject().GetComponent<RuntimeTextLocalization>();
        if (RuntimeTextLocalization* l = localization_.Get())
            translated_ = l->OnTextTranslated.AddListener([this] { GetTranslatedText(); });
    }
}

void IndexedPagination::OnDestroy() {
    // Both listeners capture this, so they must go before the component does. The handles are
    // looked up again because the label or the pad may already be gone.
    if (RuntimeTextLocalization* l = localization_.Get())
        l->OnTextTranslated.RemoveListener(translated_);
    if (GoToIndexKeyboard* k = keyboard.Get(); k && confirm_)
        k->OnConfirmIndex.RemoveListener(confirm_);
}

void IndexedPagination::SetInteractable(const engine::Handle<engine::Button>& button, bool on) {
    if (engine::Button* b = button.Get())
        b->interactable = on;
}

void IndexedPagination::UpdateIndexText() {
    std::string text = TextLocalizationManager::GetTranslatedText(kIndexTemplate);
    // The numbers go in after translation, so a translated template has to keep both placeholders.
    // "[page]" does not match inside "[pageCount]" because of its closing bracket; page 2 of 5
    // reads "2 of 5".
    text = ReplaceAll(std::move(text), "[page]", std::to_string(currentPage));
    text = ReplaceAll(std::move(text), "[pageCount]", std::to_string(pageCount));
    if (engine::Text* t = indexText.Get())
        t->SetText(std::move(text));
}

void IndexedPagination::UpdateButtonVisibility() {
    // With a single page the buttons stay as SetPageCount left them, all disabled.
    if (pageCount == 1)
        return;
    // Everything is enabled first, then the end that is reached is switched off: page 1 of 5
    // disables previous and first, page 5 disables next and last.
    for (auto* b : {&nextButton, &prevButton, &goToFirstButton, &goToLastButton})
        SetInteractable(*b, true);
    if (currentPage == 1) {
        SetInteractable(prevButton, false);
        SetInteractable(goToFirstButton, false);
    } else if (currentPage == pageCount) {
        SetInteractable(nextButton, false);
        SetInteractable(goToLastButton, false);
    }
}

void IndexedPagination::SetPageCount(std::int32_t n) {
    // The label is not redrawn here, and the arrows are not enabled again when the count grows
    // from 1. A SetCurrentPage or GoToPage call after this one does both.
    pageCount = n;
    if (n == 1) {
        for (auto* b : {&nextButton, &prevButton, &goToFirstButton, &goToLastButton})
            SetInteractable(*b, false);
    }
    SetInteractable(goToIndexButton, n != 1);
}

void IndexedPagination::SetCurrentPage(std::int32_t n) {
    currentPage = n;
    UpdateIndexText();
    UpdateButtonVisibility();
}

void IndexedPagination::GoToPage(std::int32_t page) {
    // Kept before the overwrite to work out the offset: going from page 2 to 5 raises 3. The event
    // comes last, so listeners find the new page, label and buttons in place. The page is taken as
    // given; ValidateInput checks typed numbers before calling.
    const std::int32_t old = currentPage;
    currentPage = page;
    UpdateIndexText();
    UpdateButtonVisibility();
    OnPageChanged.Invoke(page - old);
}

void IndexedPagination::ReceiveCodeInput() {
    GoToIndexKeyboard* k = keyboard.Get();
    if (!k)
        return;
    // Opening the pad again replaces the earlier listener, so one confirmation is not validated
    // twice.
    if (confirm_)
        k->OnConfirmIndex.RemoveListener(confirm_);
    confirm_ = k->OnConfirmIndex.AddListener([this](const std::string& s) { ValidateInput(s); });
}

void IndexedPagination::ValidateInput(const std::string& codeString) {
    GoToIndexKeyboard* k = keyboard.Get();
    // The pad's own code wins over the argument, which counts only when there is no pad. The copy
    // stays valid after ClearCode.
    const std::string typed = k ? k->CodeString() : codeString;
    if (typed.empty())
        return;
    long long number = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), number);
    // from_chars stops at the first character that is not a digit, so the end must be checked too:
    // "2x" is refused, and a number too large for long long comes back as an error. With 5 pages,
    // "0" and "6" also bring up the warning, and the pad stays open for another try.
    const bool numeric = error == std::errc() && end == typed.data() + typed.size();
    if (!numeric || number < 1 || number > pageCount) {
        std::string warning = TextLocalizationManager::GetTranslatedText(kWarningTemplate);
        warning = ReplaceAll(std::move(warning), "[pageCount]", std::to_string(pageCount));
        if (engine::Text* t = warningText.Get()) {
            t->SetText(std::move(warning));
            t->GetGameObject().SetActive(true);
        }
        return;
    }
    // The narrowing is exact, since the number lies between 1 and pageCount.
    GoToPage(static_cast<std::int32_t>(number));
    if (k) {
        k->ClearCode();
        k->GetGameObject().SetActive(false);
    }
    if (engine::Text* t = warningText.Get())
        t->GetGameObject().SetActive(false);
    if (engine::GameObject* panel = goToIndexPanel.Get())
        panel->SetActive(false);
    if (k && confirm_) {
        // The listener lasts for one accepted entry; ReceiveCodeInput has to be called again
        // before the next one.
        k->OnConfirmIndex.RemoveListener(confirm_);
        confirm_ = 0;
    }
}

void Pagination::Awake() {
    paginationCircles.clear();
    // Inactive images are collected too, so a hidden dot still holds its page index.
    for (engine::Image* image : GetGameObject().GetComponentsInChildren<engine::Image>(true))
        paginationCircles.emplace_back(image);
}

std::int32_t Pagination::GetPageCount() const {
    // Five dots give 4, and an empty list gives -1.
    return static_cast<std::int32_t>(paginationCircles.size()) - 1;
}

void Pagination::SetPage(std::int32_t page) {
    currentPage = page;
    // A page outside the list leaves every dot in the unselected colour, yet it is stored and
    // raised all the same.
    for (std::size_t i = 0; i < paginationCircles.size(); ++i) {
        if (engine::Image* dot = paginationCircles[i].Get())
            dot->color =
                static_cast<std::int32_t>(i) == page ? selectedPageColor : unselectedPageColor;
    }
    OnPageChanged.Invoke(currentPage);
}

void Pagination::ClearPage() {
    currentPage = 0;
    for (auto it = paginationCircles.rbegin(); it != paginationCircles.rend(); ++it) {
        if (engine::Image* dot = it->Get())
            GetWorld().Destroy(&dot->GetGameObject());
    }
    // Emptied before the event, so listeners that ask for the page count already get -1.
    paginationCircles.clear();
    OnPageChanged.Invoke(0);
}

void Pagination::RegisterPage(engine::GameObject& page) {
    // The dot's place in the list is its page index, so pages must be registered in order. Its
    // colour is not set until the next SetPage; an object without an Image is ignored.
    if (engine::Image* image = page.GetComponent<engine::Image>())
        paginationCircles.emplace_back(image);
}

}  // namespace orvana

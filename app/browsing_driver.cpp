// Tiles are found by the caption they show, and a press reaches only a button a student could
// use (interactable, shown, not being destroyed); a swipe drags half the screen from its middle.
#include "app/browsing_driver.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/script.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "src/browsing/browsing_context.h"
#include "src/code_entry/confirmation_panel.h"
#include "src/gallery/gallery_view.h"
#include "src/widgets/indexed_pagination.h"
#include "src/widgets/list_view.h"
#include "src/widgets/number_pad.h"
#include "src/widgets/observed_panel.h"
#include "src/widgets/page_swiper.h"

namespace orvana::app {
namespace {

// Null stands both for a missing child and for a child without a Text, so a caller can try one
// tile layout after another by testing the result.
const engine::Text* TextAt(engine::GameObject& object, std::string_view path) {
    engine::Transform* t = object.GetTransform().Find(path);
    return t ? t->GetGameObject().GetComponent<engine::Text>() : nullptr;
}

bool CaptionMatches(engine::GameObject& object, const std::string& caption) {
    // A tile that has this text is judged by it alone: when it differs from the caption, the
    // second layout below is not tried.
    if (const engine::Text* name = TextAt(object, "Text Background/Name"))
        return name->GetText() == caption;
    if (const engine::Text* text = TextAt(object, "Caption/Text")) {
        const std::string& shown = text->GetText();
        // Either the whole text or its first line may match, so a tile showing "Heart\nAnatomy" is
        // found by "Heart". Without a line break find() gives npos and substr() keeps the whole
        // text.
        return shown == caption || shown.substr(0, shown.find('\n')) == caption;
    }
    return false;
}

// All three conditions are read at the moment of the call, so a button can drop out of a result
// from one frame to the next.
bool Usable(const engine::Button& button) {
    return button.interactable && button.IsActiveAndEnabled() &&
           !button.GetGameObject().IsDestroyPending();
}

}  // namespace

BrowsingDriver::BrowsingDriver(engine::World& world, EventStream& events)
    : world_(world), events_(events) {
    // The listener captures `this`, so the destructor must remove it by the stored id. Tile events
    // go out as soon as they are raised and do not wait for Observe().
    tile_ = GalleryEvents::TileShown().AddListener([this](const std::string& name, int page) {
        events_.Emit({{"type", "tile"}, {"name", name}, {"page", page}});
    });
}

BrowsingDriver::~BrowsingDriver() {
    GalleryEvents::TileShown().RemoveListener(tile_);
}

void BrowsingDriver::Observe() {
    // Gallery layout: swiped pages with their indicator.
    for (GalleryView* view : world_.FindObjectsOfType<GalleryView>()) {
        // A view without a list keeps its entry in `lists_`, so the same list coming back
        // unchanged in the same view gives no second event.
        if (!view->HasList())
            continue;
        const IndexedPagination* pagination = view->indexedPagination.Get();
        // The page number is passed on as it stands here, unlike the list layout below, which adds
        // one. A view without pagination counts as page 1 of 1.
        EmitListIfChanged(*view, std::string(view->Kind()), view->ItemCount(),
                          pagination ? pagination->GetCurrentPage() : 1,
                          pagination ? pagination->GetPageCount() : 1, view->source);
    }
    // List layout: paged containers with their page controller.
    for (ListView* view : world_.FindObjectsOfType<ListView>()) {
        if (view->listKind.empty() || !view->HasList())
            continue;
        const PageController* pages = view->pageController.Get();
        // The model's page counts from zero, so one is added for the event. A total of 0 is raised
        // to 1, so an empty list with page 0 is reported as page 1 of 1, not 1 of 0.
        EmitListIfChanged(*view, view->listKind,
                          static_cast<int>(view->GetAllContentItems().size()),
                          pages ? pages->model.GetPage() + 1 : 1,
                          pages ? std::max(pages->model.GetTotalPage(), 1) : 1,
                          IsOfflineMode() ? "cache" : "server");
    }
    // A panel shows or hides only with its object's activity, so nothing can have changed while
    // no object did.
    if (world_.ActivityChanges() == panels_seen_at_)
        return;
    // The field starts with all bits set, a count the world does not begin with, so the first call
    // goes through the panels. Later calls do so only after some object's activity has changed.
    panels_seen_at_ = world_.ActivityChanges();
    // Hidden panels have to be walked too, because a panel that has just closed is inactive and
    // its "shown": false event comes from this loop.
    for (ObservedPanel* panel : world_.FindObjectsOfType<ObservedPanel>(true)) {
        const bool shown = panel->GetGameObject().ActiveInHierarchy();
        auto& [owner, last] = panels_[panel];
        // A panel seen for the first time starts as hidden. One that is hidden then gives no
        // event, while one already open is reported as shown.
        if (owner.Get() != panel) {
            owner = panel;
            last = false;
        }
        if (last != shown) {
            last = shown;
            nlohmann::ordered_json event{
                {"type", "panel"}, {"name", panel->panelName}, {"shown", shown}};
            // The message is read when the panel opens or closes. A text that changes while the
            // panel stays open gives no event of its own.
            if (const engine::Text* text = panel->message.Get())
                event["text"] = text->GetText();
            events_.Emit(std::move(event));
        }
    }
}

std::vector<engine::GameObject*> BrowsingDriver::Tiles(const std::string& caption) {
    std::vector<engine::GameObject*> found;
    // Every match is returned, since several tiles may show the same caption; the choice among
    // them is left to the caller.
    for (engine::Button* button : world_.FindObjectsOfType<engine::Button>()) {
        if (Usable(*button) && CaptionMatches(button->GetGameObject(), caption))
            found.push_back(&button->GetGameObject());
    }
    return found;
}

engine::GameObject* BrowsingDriver::Strip(const std::string& panel, std::string& why) {
    for (IndexedPageSwiper* swiper : world_.FindObjectsOfType<IndexedPageSwiper>()) {
        engine::Transform* parent = swiper->GetTransform().Parent();
        const std::string owner = parent ? parent->GetGameObject().Name() : std::string();
        // A strip asked for by name is taken from its parent's name whatever its page count. Only
        // the search without a name insists on more than one page.
        if (!panel.empty()) {
            if (owner == panel)
                return &swiper->GetGameObject();
            continue;
        }
        const IndexedPagination* pagination = swiper->indexedPagination.Get();
        if (pagination && pagination->GetPageCount() > 1)
            return &swiper->GetGameObject();
    }
    // `why` is written only here, so it keeps its old content when a strip is found.
    why = panel.empty() ? "no page strip with more than one page is shown"
                        : "no page strip in '" + panel + "'";
    return nullptr;
}

void BrowsingDriver::EmitListIfChanged(engine::Component& view, const std::string& kind, int count,
                                       int page, int pages, const std::string& source) {
    nlohmann::ordered_json event{{"type", "list"}, {"kind", kind},   {"count", count},
                                 {"page", page},   {"pages", pages}, {"source", source}};
    // The serialized event doubles as the comparison key, so a change in any one field, such as
    // page 1 becoming page 2, sends the whole list event again.
    std::string key = event.dump();
    auto& [owner, last] = lists_[&view];
    // A serialized event is never empty, so clearing the last key makes sure that a new view is
    // reported at least once.
    if (owner.Get() != &view) {
        owner = &view;
        last.clear();
    }
    if (key != last) {
        last = std::move(key);
        events_.Emit(std::move(event));
    }
}

bool BrowsingDriver::Settling() const {
    // One moving strip is enough to count as settling, whichever panel it belongs to.
    for (IndexedPageSwiper* swiper : world_.FindObjectsOfType<IndexedPageSwiper>()) {
        if (swiper->IsMoving())
            return true;
    }
    return false;
}

std::vector<engine::GameObject*> BrowsingDriver::Keys(char digit) {
    std::vector<engine::GameObject*> found;
    for (NumberKey* key : world_.FindObjectsOfType<NumberKey>()) {
        auto* button = key->GetComponent<engine::Button>();
        // A key is recognised by its object's name, which must be exactly the one digit: '7' finds
        // "7" but not "Key 7". The button must sit on that same object.
        if (key->GetGameObject().Name() == std::string(1, digit) && button && Usable(*button))
            found.push_back(&key->GetGameObject());
    }
    return found;
}

std::vector<engine::GameObject*> BrowsingDriver::Confirmations() {
    std::vector<engine::GameObject*> found;
    for (ConfirmationPanel* panel : world_.FindObjectsOfType<ConfirmationPanel>()) {
        if (engine::Button* yes = panel->yesButton.Get(); yes && Usable(*yes))
            found.push_back(&yes->GetGameObject());
    }
    // The names form the outer loop so that order follows them: after the panels' yes buttons come
    // all usable "Confirm Page Button" objects, then the "Join Button" ones.
    for (const char* name : {"Confirm Page Button", "Join Button"}) {
        for (engine::Button* button : world_.FindObjectsOfType<engine::Button>()) {
            if (button->GetGameObject().Name() == name && Usable(*button))
                found.push_back(&button->GetGameObject());
        }
    }
    return found;
}

std::string BrowsingDriver::Tilt(const std::string& tilt) {
    // Text that cannot be read as a tilt leaves the input's acceleration as it was and comes back
    // as the message; an empty result means the tilt was set.
    auto vector = TiltAcceleration(tilt);
    if (!vector)
        return "tilt landscape, portrait or three numbers, not '" + tilt + "'";
    world_.GetInput().SetAcceleration({(*vector)[0], (*vector)[1], (*vector)[2]});
    return {};
}

}  // namespace orvana::app

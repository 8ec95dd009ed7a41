// The driver's view of the browsing screens: which lists and tiles are shown and which panels
// open and close (as events), and the controls a student's actions mean (a tile by its caption,
// a page strip to swipe, the keypad's digits, the confirmation), which the driver's hands then
// press or drag where they are drawn.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/event_stream.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace orvana::app {

class BrowsingDriver {
public:
    BrowsingDriver(engine::World& world, EventStream& events);
    ~BrowsingDriver();
    BrowsingDriver(const BrowsingDriver&) = delete;
    BrowsingDriver& operator=(const BrowsingDriver&) = delete;

    // Emits list and panel events for what changed in the frame.
    void Observe();

    // The active buttons a command may mean, in the order they are tried.
    std::vector<engine::GameObject*> Tiles(const std::string& caption);
    std::vector<engine::GameObject*> Keys(char digit);
    std::vector<engine::GameObject*> Confirmations();
    // The page strip of `panel`, or the first shown strip with more than one page when `panel`
    // is empty; null with `why` set when there is none.
    engine::GameObject* Strip(const std::string& panel, std::string& why);
    // Holds the phone as `tilt` says (see TiltAcceleration): what the headset and 360 entries
    // wait for.
    std::string Tilt(const std::string& tilt);

    // Whether a swipe's snap is still moving.
    bool Settling() const;

private:
    // One list event per change of what a list view shows.
    void EmitListIfChanged(engine::Component& view, const std::string& kind, int count, int page,
                           int pages, const std::string& source);

    engine::World& world_;
    EventStream& events_;
    engine::ListenerId tile_ = 0;
    // Last reported state by object; the handle tells a live object from a new one that took a
    // destroyed one's address.
    std::map<const void*, std::pair<engine::Handle<engine::Component>, std::string>> lists_;
    std::map<const void*, std::pair<engine::Handle<engine::Component>, bool>> panels_;
    std::uint64_t panels_seen_at_ = ~std::uint64_t{0};  // the world's activity changes then
};

}  // namespace orvana::app

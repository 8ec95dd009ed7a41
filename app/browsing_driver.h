// The driver's view of the browsing screens: which lists and tiles are shown and which panels
// open and close (as events), and a student's actions (tap a tile by its caption, swipe a page
// strip, press keypad digits, confirm) carried out through the same widgets a touch takes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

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

    // Each returns an empty text on success, else why it could not act.
    std::string TapTile(const std::string& caption);
    // "left" moves to the next page, "right" to the previous one; `panel` names the strip's
    // panel, empty for the first shown strip with more than one page.
    std::string Swipe(const std::string& direction, const std::string& panel);
    std::string PressKeypad(const std::string& digits);
    std::string Confirm();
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

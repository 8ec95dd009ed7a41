// The gallery's session as a student sees it, over either layout: the header (the title, the
// offline mark, the profile picture and name, the language, refresh and sign-out buttons) with
// the session controller behind it, and the session's own panels (an expired session, no
// connection) and the notification panel over everything else.
#pragma once

#include <string_view>

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace orvana {

class BrowsingLists;
class GoogleStateController;

struct GallerySessionNames {
    static constexpr std::string_view Canvas = "Gallery Session Canvas";
    static constexpr std::string_view Header = "Header";
    static constexpr std::string_view ProfilePanel = "Profile Panel";
    static constexpr std::string_view SignOutButton = "Gallery Sign Out Button";
    static constexpr std::string_view RefreshButton = "Refresh Button";
    static constexpr std::string_view LanguageButton = "Language Button";
    static constexpr std::string_view OfflineMark = "Offline Mark";
    static constexpr std::string_view SessionExpiredPanel = "Session Expired Panel";
    static constexpr std::string_view NoInternetPanel = "No Internet Panel";
};

// Laid out for 1280 x 720: the header is a band this high across the top, and the layouts
// compose their panels below it.
inline constexpr float kGalleryHeaderHeight = 64;

// Where the session's header goes: the title and the offline mark from the left of `titleBand`,
// the account buttons and the profile from the right of `profileBand` (one band across the top
// in the window; two in the headset view), the background on `canvas` when given.
struct GalleryHeader {
    engine::GameObject* canvas = nullptr;
    engine::GameObject* titleBand = nullptr;
    engine::GameObject* profileBand = nullptr;
};

// The window's header: its canvas, to be made before the layouts' canvases, so that their panels
// and modals are drawn over it, and one band across its top.
GalleryHeader MakeGalleryHeader(engine::World& world);

// The session objects: the token refresher, the session controller and the header in `header`
// (made here when none is given), then the session's panels, which join the screen's error
// receiver (made when the screen has none), and the notification panel, on canvases of their
// own over everything composed so far. With the browsing screen's `lists` the controller
// loads, stops and clears them, and their canvas is its middle panel.
GoogleStateController* ComposeGallerySession(engine::World& world, BrowsingLists* lists,
                                             GalleryHeader header = {});

}  // namespace orvana

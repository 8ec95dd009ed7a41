// What every browsing component shares: offline mode, the language sent to the server, the
// token refresher's busy flag, the device cache files and the picture addresses of the lists.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "src/app_shell/screen_helpers.h"  // SetShown, which the rooms use beside these

namespace engine {
class World;
class HttpRequest;
struct Texture;
}  // namespace engine

namespace orvana {

class CloudFunctionCall;

// Ends the call when the task that waits for it ends first (its screen left, the task stopped).
class CallGuard {
public:
    explicit CallGuard(std::shared_ptr<CloudFunctionCall> call) : call_(std::move(call)) {}
    ~CallGuard();
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    std::shared_ptr<CloudFunctionCall> call_;
};

// The preference "CurrentSignInMode" is "offline".
bool IsOfflineMode();

// The current language as the server takes it: "english" or "indonesian".
std::string CurrentLanguageName(const engine::World& world);

// Whether the token refresher is fetching a new bearer token now; requests wait for it. The
// sign-in side installs the test for its world's run; until then nothing is being fetched.
class TokenRefreshGate {
public:
    static void SetProbe(engine::World& world, std::function<bool()> probe);
    static bool FetchingToken(engine::World& world);
};

// Destroys every child of `parent` whose name starts with "Column-" (the tile grids' columns).
void DestroyColumns(const engine::Handle<engine::GameObject>& parent);

// The page-button rule of the paged lists: one page hides both; the first of several shows only
// next; a later page shows previous, and next before the last page; anything else (no pages)
// leaves them as they are.
void ShowPageButtons(const engine::Handle<engine::GameObject>& prev,
                     const engine::Handle<engine::GameObject>& next, int currentPage,
                     int totalPage);

// A picture download, capped at 16 MiB and sent; the caller waits for it (keeping it with an
// engine::AbortUnlessDone) and reads the picture with PictureOf.
std::shared_ptr<engine::HttpRequest> SendPictureRequest(std::string url);
// The decoded picture of a finished download; none after any failure or for undecodable bytes.
std::shared_ptr<const engine::Texture> PictureOf(const engine::HttpRequest& request);

// Device copies of the lists, in the persistent data directory.
struct BrowsingCache {
    static constexpr std::string_view ClassroomFile = "classroomInfo.dat";
    static constexpr std::string_view ClassroomSceneFile = "classroomSceneInfo.dat";
    static constexpr std::string_view SceneFile = "sceneInfo.dat";
    static constexpr std::string_view DemoSceneFile = "demoSceneInfo.dat";

    static std::string Directory();
    // Persistent data directory + "/SavedThumbnails/" + the name (one safe path component) +
    // ".png".
    static std::string SavedThumbnailPath(std::string_view name);
    // Persistent data directory + "/ProfilePicture/profilePicture.png".
    static std::string ProfilePicturePath();
};

// Picture addresses. The ids and names are percent-encoded path segments, so that a name with
// "?", "#" or "/" still addresses its own folder.
struct ThumbnailAddress {
    // Storage base + "orvana-lab/UserData/".
    static std::string StorageBase();
    // The scene-model base address of the screen's AppSettings (the same value unless a screen
    // sets another).
    static std::string SceneModelUrl();
    // base + userId + "/" + sceneName + "/Thumbnail.png"
    static std::string Of(std::string_view base, std::string_view userId,
                          std::string_view sceneName);
};

}  // namespace orvana

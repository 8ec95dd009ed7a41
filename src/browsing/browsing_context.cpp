// Shared browsing helpers.
#include "src/browsing/browsing_context.h"

#include "engine/codec/percent_encoding.h"
#include "engine/codec/safe_path.h"
#include "engine/core/world.h"
#include "engine/image/image_codec.h"
#include "engine/net/http.h"
#include "engine/net/http_request.h"
#include "engine/storage/data_directory.h"
#include "engine/storage/preferences.h"
#include "src/configuration/app_settings.h"
#include "src/configuration/constant_strings.h"
#include "src/configuration/prefs_key.h"
#include "src/localization/text_localization_manager.h"
#include "src/server_calls/cloud_function_call.h"

namespace orvana {
namespace {

// Answers the small questions the browsing components share and builds their file paths and
// picture addresses. The only state kept here is the token probe, which lives in the world's run
// state, so one world's probe is not seen by another. A picture takes two steps:
// SendPictureRequest() starts the download, and PictureOf() turns the request into a texture once
// it has finished.
struct TokenRefreshProbe {
    std::function<bool()> probe;
};

std::function<bool()>& Probe(engine::World& world) {
    return world.RunState<TokenRefreshProbe>().probe;
}

}  // namespace

// A null or finished call is left alone; only one still under way is aborted.
CallGuard::~CallGuard() {
    if (call_ && !call_->IsDone())
        call_->Abort();
}

bool IsOfflineMode() {
    return engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) == "offline";
}

// A world without a localization manager still gets a name, taken from the manager class's static
// data language.
std::string CurrentLanguageName(const engine::World& world) {
    if (const TextLocalizationManager* manager = TextLocalizationManager::Find(world))
        return LowerCaseLanguageName(manager->CurrentLanguage());
    return TextLocalizationManager::CurrentDataLanguageName();
}

void TokenRefreshGate::SetProbe(engine::World& world, std::function<bool()> probe) {
    Probe(world) = std::move(probe);
}

bool TokenRefreshGate::FetchingToken(engine::World& world) {
    const std::function<bool()>& probe = Probe(world);
    // Calling an empty std::function throws, so a world with no probe installed answers false
    // here.
    return probe && probe();
}

void DestroyColumns(const engine::Handle<engine::GameObject>& parent) {
    engine::GameObject* master = parent.Get();
    if (!master)
        return;
    engine::Transform& t = master->GetTransform();
    // The index advances after each Destroy(), so the loop relies on the child list keeping its
    // order and length while it runs; if a child left at once, its next sibling would be skipped.
    for (std::size_t i = 0; i < t.ChildCount(); ++i) {
        engine::GameObject& child = t.GetChild(i)->GetGameObject();
        // Searching backwards from position 0 can match only at the start: "Column-2" is
        // destroyed, "Old Column-2" stays.
        if (child.Name().rfind("Column-", 0) == 0)
            master->GetWorld().Destroy(&child);
    }
}

void ShowPageButtons(const engine::Handle<engine::GameObject>& prev,
                     const engine::Handle<engine::GameObject>& next, int currentPage,
                     int totalPage) {
    // With three pages, page 1 shows next, page 2 shows both and page 3 shows previous. With
    // totalPage 0, or page 4 of 3, no branch applies.
    if (totalPage == 1) {
        SetShown(prev, false);
        SetShown(next, false);
    } else if (currentPage == 1 && totalPage > 1) {
        SetShown(next, true);
        SetShown(prev, false);
    } else if (currentPage >= 2 && currentPage <= totalPage) {
        SetShown(prev, true);
        SetShown(next, currentPage < totalPage);
    }
}

std::shared_ptr<engine::HttpRequest> SendPictureRequest(std::string url) {
    constexpr std::size_t kMaxPictureBytes = std::size_t(16) << 20;
    auto request = engine::HttpRequest::Get(std::move(url));
    // The cap, 16 << 20 = 16,777,216 bytes, is set before the request is sent so that it covers
    // the whole download.
    request->SetMaxResponseBytes(kMaxPictureBytes);
    engine::Http::Send(request);
    return request;
}

std::shared_ptr<const engine::Texture> PictureOf(const engine::HttpRequest& request) {
    if (request.Result() != engine::HttpResult::Success)
        return nullptr;
    auto decoded = engine::ImageCodec::Decode(request.Bytes());
    if (!decoded)
        return nullptr;
    return std::make_shared<const engine::Texture>(std::move(*decoded));
}

std::string BrowsingCache::Directory() {
    return engine::DataDirectory::PersistentDataPath();
}

std::string BrowsingCache::SavedThumbnailPath(std::string_view name) {
    return Directory() + "/SavedThumbnails/" + engine::SafePathComponent(name) + ".png";
}

std::string BrowsingCache::ProfilePicturePath() {
    return Directory() + "/ProfilePicture/profilePicture.png";
}

std::string ThumbnailAddress::StorageBase() {
    return ConstantStrings::Current().SceneModelURL;
}

std::string ThumbnailAddress::SceneModelUrl() {
    // The settings object wins when a world runs and has one; otherwise the constant is used.
    if (const engine::World* world = engine::World::Current()) {
        if (const AppSettings* settings = world->FindObjectOfType<AppSettings>(true))
            return settings->sceneModelUrl;
    }
    return ConstantStrings::Current().SceneModelURL;
}

std::string ThumbnailAddress::Of(std::string_view base, std::string_view userId,
                                 std::string_view sceneName) {
    // No slash is added after the base, so it must end with one. Base "b/", user "u1" and scene
    // "x/y" give "b/u1/x%2Fy/Thumbnail.png".
    std::string address(base);
    address += engine::PercentEncodePathSegment(userId);
    address += "/";
    address += engine::PercentEncodePathSegment(sceneName);
    address += "/Thumbnail.png";
    return address;
}

}  // namespace orvana

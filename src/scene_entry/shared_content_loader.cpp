// The shared-link tile and the tile grid it is built on.
#include "src/scene_entry/shared_content_loader.h"

#include "engine/codec/percent_encoding.h"
#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/net/http_request.h"
#include "engine/storage/preferences.h"
#include "src/browsing/browsing_context.h"
#include "src/configuration/prefs_key.h"
#include "src/configuration/viewer_settings.h"
#include "src/localization/placeholders.h"
#include "src/scene_entry/shared_link.h"

namespace orvana {
namespace {

// Shows the stored shared scene as a tile and opens it on a tap. A link's values are first written
// to the preferences as JSON, and the display is then rebuilt from that stored text, so a fresh
// link and a remembered one take the same path. The tile's pictures arrive later through tasks of
// the base grid, which also keeps the page number and its buttons.
constexpr std::string_view kHeadsetViewer = "VRSceneLoader";

}  // namespace

engine::GameObject* ContentLoader::AddBlankColumn(const std::string& goName) {
    engine::GameObject* master = MasterColumn.Get();
    // Without a MasterColumn the column is still created, but with no parent.
    engine::GameObject* column =
        GetWorld().Instantiate(kColumnTemplate, master ? &master->GetTransform() : nullptr);
    if (!column)
        return nullptr;
    column->SetName(goName);
    column->SetActive(true);
    return column;
}

engine::GameObject* ContentLoader::AddBlankItemToColumn(engine::GameObject* column,
                                                        const std::string& goName) {
    // A null column is passed on as a null tile, so a caller can chain both calls and test only
    // the last result.
    if (!column)
        return nullptr;
    engine::GameObject* item = GetWorld().Instantiate(kItemTemplate, &column->GetTransform());
    // An empty name keeps the one the new object came with.
    if (item && !goName.empty())
        item->SetName(goName);
    return item;
}

void ContentLoader::ShowPrevButton(bool state) {
    SetShown(PrevButton, state);
}

void ContentLoader::ShowNextButton(bool state) {
    SetShown(NextButton, state);
}

void ContentLoader::HandleNavigationButtonAppearance() {
    ShowPageButtons(PrevButton, NextButton, currentPage, totalPage);
}

void ContentLoader::GoToPreviousPage() {
    // Pages count from 1. The number changes before the redraw, because UpdateDisplay and the
    // buttons both read currentPage.
    if (currentPage > 1) {
        --currentPage;
        UpdateDisplay(false);
        HandleNavigationButtonAppearance();
    }
}

void ContentLoader::GoToNextPage() {
    // With the initial totalPage of 0 the test is 1 < 0, so an unfilled grid stays on its page.
    if (currentPage < totalPage) {
        ++currentPage;
        UpdateDisplay(false);
        HandleNavigationButtonAppearance();
    }
}

void ContentLoader::AssignImageToObject(std::shared_ptr<const engine::Texture> image,
                                        engine::GameObject& targetGO) {
    if (auto* target = targetGO.GetComponent<engine::Image>())
        target->sprite = std::move(image);
}

void ContentLoader::LoadAndAssignImage(const std::string& imageURL, engine::GameObject& targetGO) {
    StartTask(LoadImage(imageURL, &targetGO));
}

// The address is taken by value because the task outlives the call: callers pass temporaries,
// which are gone by the time it resumes.
engine::Task ContentLoader::LoadImage(std::string imageURL,
                                      engine::Handle<engine::GameObject> target) {
    auto request = SendPictureRequest(std::move(imageURL));
    engine::AbortUnlessDone guard(request);
    co_await engine::WaitFor(request);
    // The target is held by handle and tested again after the wait, since the tile may have been
    // destroyed while the picture was loading.
    if (auto picture = PictureOf(*request); picture && target)
        AssignImageToObject(std::move(picture), *target);
}

std::string SharedContentLoader::ProfilePictureUrl(std::string_view uid) {
    std::string address = ViewerSettings::Current().profilePictureUrlTemplate;
    // The uid goes in last and percent-encoded, so its text is not searched for "{storage}" and a
    // slash in it cannot add a path segment.
    address = ReplaceAll(std::move(address), "{storage}", ViewerSettings::Current().storageBaseUrl);
    return ReplaceAll(std::move(address), "{uid}", engine::PercentEncodePathSegment(uid));
}

void SharedContentLoader::ProcessDeepLinkData(const std::string& uid, const std::string& sceneName,
                                              const std::string& authorName) {
    using engine::PlayerPrefs;
    const bool signedIn = PlayerPrefs::GetBool(PrefsKey::IsLoggedIn);
    // A signed-in user's own link changes nothing: the scene stored earlier stays and the display
    // is left alone.
    if (signedIn && !uid.empty() && uid == PlayerPrefs::GetString(PrefsKey::UserID))
        return;
    if (!uid.empty()) {
        SceneModel shared;
        shared.name = sceneName;
        shared.uid = uid;
        shared.author = authorName;
        // One scene is remembered at a time; a new link overwrites the one before.
        PlayerPrefs::SetString(PrefsKey::SharedSceneModel, shared.CreateToJSON());
    } else if (PlayerPrefs::GetString(PrefsKey::SharedSceneModel).empty()) {
        return;
    }
    UpdateDisplay(true);
}

void SharedContentLoader::Start() {
    // The stored scene is drawn before the link is looked at, so the panel is filled even when
    // there is no link or ProcessDeepLinkData ignores it.
    UpdateDisplay(true);
    if (auto link = PendingSharedLink::Take(GetWorld()))
        ProcessDeepLinkData(link->uid, link->sceneName, link->authorName);
}

void SharedContentLoader::UpdateDisplay(bool forceReload) {
    // Page changes pass false and end here, as a single tile has no other page to draw.
    if (!forceReload)
        return;
    // Old columns go first in both outcomes; otherwise a rebuild would add a second tile beside
    // the old one.
    DestroyColumns(MasterColumn);
    const std::string stored = engine::PlayerPrefs::GetString(PrefsKey::SharedSceneModel);
    if (stored.empty()) {
        SetShown(DefaultEmptyContent, true);
        return;
    }
    SetShown(DefaultEmptyContent, false);
    _activeSharedScene = SceneModel::CreateFromJSON(stored);
    GenerateTile();
}

void SharedContentLoader::GenerateTile() {
    engine::GameObject* column = AddBlankColumn("Column-1");
    engine::GameObject* item = AddBlankItemToColumn(column, "Item-1");
    if (!item)
        return;
    // The tile works on its own copy, so its tap opens the scene it shows even if
    // _activeSharedScene is replaced later.
    const SceneModel scene = _activeSharedScene;
    engine::Transform& t = item->GetTransform();
    // Each part of the tile is looked up by path and skipped when absent, so a template without a
    // caption or photo still gives a working tile.
    if (engine::Transform* caption = t.Find("Caption/Text")) {
        if (auto* text = caption->GetGameObject().GetComponent<engine::Text>())
            text->SetText(scene.name + "\n" + scene.author);
    }
    if (engine::Transform* photo = t.Find("Caption/AuthorPhoto"))
        LoadAndAssignImage(ProfilePictureUrl(scene.uid), photo->GetGameObject());
    if (engine::Transform* screens = t.Find("Screens")) {
        LoadAndAssignImage(
            ThumbnailAddress::Of(ThumbnailAddress::SceneModelUrl(), scene.uid, scene.name),
            screens->GetGameObject());
    }
    if (auto* button = item->GetComponent<engine::Button>()) {
        engine::World* world = &GetWorld();
        // The listener holds the scene by value and the world by pointer, not this loader. The
        // preferences are written before the screen that reads them is loaded.
        button->onClick.AddListener([scene, world] {
            engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneName, scene.name);
            engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneAuthorID, scene.uid);
            engine::PlayerPrefs::SetString(PrefsKey::CurrentSceneAuthorName, scene.author);
            world->LoadScene(std::string(kHeadsetViewer));
        });
    }
}

}  // namespace orvana

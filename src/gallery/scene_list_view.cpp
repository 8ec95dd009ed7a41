// Column building, paging and the author picture of the older scene list.
#include "src/gallery/scene_list_view.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/http_request.h"
#include "engine/storage/preferences.h"
#include "src/browsing/browsing_context.h"
#include "src/configuration/prefs_key.h"
#include "src/scene_entry/shared_content_loader.h"

namespace orvana {
namespace {

// Builds every page of a scene list at once as hidden columns and turns pages by switching columns
// on and off. UpdateDisplay keeps a copy of the model, lets GenerateContents create the columns
// and HandlePage show the current page, then starts loading the author picture. Both methods must
// split the list alike, since HandlePage finds its columns by the number in their names. New
// columns join those already there and the page number is kept, so a clearing message has to come
// before a new list.
std::int32_t CeilDiv(std::int32_t a, std::int32_t b) {
    return (a + b - 1) / b;
}

engine::GameObject* Child(engine::GameObject& item, std::string_view path) {
    engine::Transform* t = item.GetTransform().Find(path);
    return t ? &t->GetGameObject() : nullptr;
}

}  // namespace

void SceneListView::UpdateDisplay(const SceneListModel* model, std::string_view message) {
    if (message == CLEAR_CONTENT) {
        StopAllTasks();
        ClearContents();
        return;
    }
    if (message == HANDLE_PAGE) {
        HandlePage(currentModel ? &*currentModel : nullptr);
        return;
    }
    // A message without a model, such as a network error, leaves the list on screen and the kept
    // copy as they are.
    if (message == DISABLE || !model)
        return;
    currentModel = *model;
    SetShown(DefaultEmptyContentLoggedIn, model->scene_list.empty());
    SetShown(DefaultEmptyContentLoggedOut, false);
    // Emptied before GenerateContents, because AddItem collects the picture slots of the new items
    // here for LoadProfilePicture to fill.
    pendingUserPictContainer.clear();
    GenerateContents(*model);
    HandlePage(model);
    StartTask(LoadProfilePicture(model->profilePictureUrl));
}

// Going back to page 1 of 0 blocks both paging methods. The buttons are hidden here because
// HandlePage returns early on an empty list and would not update them.
void SceneListView::ClearContents() {
    currentModel.reset();
    currentPage = 1;
    totalPage = 0;
    DestroyColumns(MasterColumn);
    SetShown(NextButton, false);
    SetShown(PrevButton, false);
}

void SceneListView::GenerateContents(const SceneListModel& model) {
    // A layout of no rows or columns would divide by zero; it holds one.
    const std::int32_t rows = std::max(maxRow, 1);
    const std::int32_t perPage = rows * std::max(maxColumn, 1);
    const auto count = static_cast<std::int32_t>(model.scene_list.size());
    totalPage = CeilDiv(count, perPage);
    // A remainder of 0 means a full last page: with 6 a page, 14 scenes leave 2 for page 3, while
    // 12 fill page 2 with 6.
    const std::int32_t onLast = count % perPage == 0 ? perPage : count % perPage;
    std::size_t counter = 0;
    for (std::int32_t page = 0; page < totalPage; ++page) {
        std::int32_t left = page == totalPage - 1 ? onLast : perPage;
        // With 2 rows, 5 remaining scenes take 3 columns, and the inner loop stops after one item
        // in the third as `left` reaches 0.
        const std::int32_t columns = CeilDiv(left, rows);
        for (std::int32_t c = 0; c < columns; ++c) {
            engine::GameObject* master = MasterColumn.Get();
            engine::GameObject* column = GetWorld().Instantiate(
                ContentLoader::kColumnTemplate, master ? &master->GetTransform() : nullptr);
            if (!column)
                return;
            // Numbers run on across pages, so with 3 columns a page the second page starts at
            // Column-4. HandlePage reads the number back from the name.
            column->SetName("Column-" + std::to_string(maxColumn * page + c + 1));
            column->SetActive(false);
            for (int j = 1; j <= rows && left > 0; ++j, --left, ++counter)
                AddItem(*column, j, model.scene_list[counter]);
        }
    }
}

engine::GameObject* SceneListView::AddItem(engine::GameObject& column, int number,
                                           const SceneFacadeModel& scene) {
    engine::GameObject* item =
        GetWorld().Instantiate(ContentLoader::kItemTemplate, &column.GetTransform());
    if (!item)
        return nullptr;
    item->SetName("Item-" + std::to_string(number));
    const std::string userId = engine::PlayerPrefs::GetString(PrefsKey::UserID);
    // The tap handler keeps its own copy, so a tap does not need the model any more. The user id
    // is the one stored when the item is built, and both start vectors stay zero.
    const Item remembered{scene.name, scene.author, scene.uid, userId};
    if (engine::GameObject* caption = Child(*item, "Caption/Text")) {
        if (auto* text = caption->GetComponent<engine::Text>())
            text->SetText(scene.name + "\n" + scene.author);
    }
    if (engine::GameObject* photo = Child(*item, "Caption/AuthorPhoto"))
        pendingUserPictContainer.emplace_back(photo);
    if (auto* button = item->GetComponent<engine::Button>()) {
        // A handle instead of `this`, so a click after the view is gone does nothing.
        engine::Handle<SceneListView> self(this);
        button->onClick.AddListener([self, remembered] {
            if (SceneListView* view = self.Get())
                view->OnItemTapped(remembered);
        });
    }
    if (engine::GameObject* screens = Child(*item, "Screens"))
        StartTask(LoadThumbnail(
            ThumbnailAddress::Of(ThumbnailAddress::SceneModelUrl(), userId, scene.name), screens));
    return item;
}

void SceneListView::HandlePage(const SceneListModel* model) {
    if (!model || model->scene_list.empty())
        return;
    const std::int32_t rows = std::max(maxRow, 1);
    const std::int32_t perPage = rows * std::max(maxColumn, 1);
    const auto count = static_cast<std::int32_t>(model->scene_list.size());
    const std::int32_t onLast = count % perPage == 0 ? perPage : count % perPage;
    const std::int32_t lastColumn = CeilDiv(count, rows);
    const std::int32_t shownColumns = CeilDiv(currentPage == totalPage ? onLast : perPage, rows);
    // With 14 scenes, 2 rows and 3 columns, page 3 starts at column 7 and shows 1 column, as only
    // 2 scenes are left.
    const std::int32_t first = maxColumn * (currentPage - 1) + 1;
    if (engine::GameObject* master = MasterColumn.Get()) {
        engine::Transform& t = master->GetTransform();
        for (std::size_t i = 0; i < t.ChildCount(); ++i) {
            engine::GameObject& column = t.GetChild(i)->GetGameObject();
            const std::string& name = column.Name();
            // Columns waiting to be destroyed can still be children and bear the same numbers as
            // new ones, so they are left out.
            if (name.rfind("Column-", 0) != 0 || column.IsDestroyPending())
                continue;
            const std::int32_t d = std::atoi(name.c_str() + 7);
            if (d >= 1 && d <= lastColumn)
                column.SetActive(d >= first && d < first + shownColumns);
        }
    }
    HandleNavigationButtonAppearance();
}

void SceneListView::HandleNavigationButtonAppearance() {
    ShowPageButtons(PrevButton, NextButton, currentPage, totalPage);
}

void SceneListView::GoToPreviousPage() {
    if (currentPage > 1) {
        --currentPage;
        HandlePage(currentModel ? &*currentModel : nullptr);
        HandleNavigationButtonAppearance();
    }
}

void SceneListView::GoToNextPage() {
    if (currentPage < totalPage) {
        ++currentPage;
        HandlePage(currentModel ? &*currentModel : nullptr);
        HandleNavigationButtonAppearance();
    }
}

// The choice is handed on through the preferences, so all of it is written before LoadScene. The
// scene to open comes from CurrentSceneLoader, which has to be set beforehand.
void SceneListView::OnItemTapped(const Item& item) {
    using engine::PlayerPrefs;
    PlayerPrefs::SetString(PrefsKey::CurrentSceneName, item.sceneName);
    PlayerPrefs::SetString(PrefsKey::CurrentSceneAuthorID, item.userId);
    PlayerPrefs::SetString(PrefsKey::CurrentSceneAuthorName, item.authorName);
    PlayerPrefs::SetString(PrefsKey::SceneUID, item.sceneUid);
    PlayerPrefs::SetVector3(PrefsKey::CurrentStartPosition, item.startPosition);
    PlayerPrefs::SetVector3(PrefsKey::CurrentStartRotation, item.startRotation);
    PlayerPrefs::SetString(PrefsKey::QuestionLoadMethod, "creatorGetQuestionsFromScene");
    PlayerPrefs::SetString(PrefsKey::ScoreLoadMethod, "creatorSubmitQuestionAnswers");
    GetWorld().LoadScene(PlayerPrefs::GetString(PrefsKey::CurrentSceneLoader));
}

// The address is taken by value because the task can outlive the caller's temporary string. The
// target is a handle, checked after the wait, as the item may have been destroyed meanwhile.
engine::Task SceneListView::LoadThumbnail(std::string url,
                                          engine::Handle<engine::GameObject> target) {
    auto request = SendPictureRequest(std::move(url));
    engine::AbortUnlessDone guard(request);
    co_await engine::WaitFor(request);
    auto picture = PictureOf(*request);
    if (!picture || !target)
        co_return;
    if (auto* image = target->GetComponent<engine::Image>())
        image->sprite = std::move(picture);
}

engine::Task SceneListView::LoadProfilePicture(std::string url) {
    auto request = SendPictureRequest(std::move(url));
    engine::AbortUnlessDone guard(request);
    co_await engine::WaitFor(request);
    auto picture = PictureOf(*request);
    if (!picture)
        co_return;
    googleProfilePict = picture;
    profileSprite = picture;
    // One picture serves all the items; slots whose object is gone are skipped.
    for (const auto& slot : pendingUserPictContainer) {
        if (!slot)
            continue;
        if (auto* image = slot->GetComponent<engine::Image>())
            image->sprite = picture;
        else
            engine::Log::Error("Scene List View : an author picture slot has no image");
    }
}

}  // namespace orvana

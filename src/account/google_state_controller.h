// The gallery's session: when the gallery opens it either shows the signed-in gallery (profile
// name and picture, the classroom and scene lists) or acts on a pending sign-out request; it
// also refreshes both lists and performs the gallery's sign-out back to the sign-in screen.
// The lists belong to the browsing screens and are reached through GalleryLists.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/net/http_request.h"
#include "engine/ui/ui.h"

namespace orvana {

// What the gallery session needs of the gallery's lists (Parts of browsing); each hook may be
// empty.
struct GalleryLists {
    std::function<void()> loadSceneList;
    std::function<void()> stopSceneList;
    std::function<void()> loadClassroomList;
    std::function<void()> stopClassroomList;
    std::vector<std::function<void()>> clearListViews;  // empties each view's container
    std::vector<std::function<void()>> resetPageControllers;
};

class GoogleStateController : public engine::Component {
public:
    static constexpr std::string_view kProfilePicture = "/ProfilePicture/profilePicture.png";

    GoogleStateController();
    static GoogleStateController* Instance() { return instance_.Get(); }

    engine::Handle<engine::GameObject> leftPanel, middlePanel, rightPanel;
    engine::Handle<engine::GameObject> profilePanel;
    engine::Handle<engine::GameObject> backgroundImage;
    engine::Handle<engine::Image> profileImage;
    engine::Handle<engine::Text> nameText;
    GalleryLists lists;
    bool isOffline = false;

    void Start() override;
    void DoGoogleSignOut() { StartTask(SignOut()); }
    void Refresh();
    void TerminateProfileLoad();
    engine::Task LoadProfilePicture(engine::Handle<engine::Image> image, std::string url);

private:
    void SignedInSetUp();
    void StopAndClearLists();
    engine::Task SignOut();

    static inline engine::Handle<GoogleStateController> instance_;
    engine::TaskId profile_load_ = 0;
};

}  // namespace orvana

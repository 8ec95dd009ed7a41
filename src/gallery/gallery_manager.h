// Small parts of the gallery screens: which layout's helpers a gallery shows (GalleryManager),
// and the join-success notice that hides itself after eight seconds.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"

namespace orvana {

class GalleryManager : public engine::Component {
public:
    engine::Handle<engine::GameObject> util;
    engine::Handle<engine::GameObject> swipeInstructionPanel;
    engine::Handle<engine::Component> controller;

    // Whether "CurrentGalleryScene" chooses the list layout ("Gallery"); anything else, the
    // default "Gallery New" included, is the gallery layout.
    static bool ShowsListLayout();

    // The list layout shows `util`; the gallery layout shows the swipe instruction and enables
    // `controller`.
    void Awake() override;
};

class ClassroomSuccessJoinPanel : public engine::Component {
public:
    static constexpr double kShownSeconds = 8;

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Task HideLater();
    engine::TaskId timer_ = 0;
};

}  // namespace orvana

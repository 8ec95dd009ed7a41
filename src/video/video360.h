// The screen's one 360 video player: a sphere around the student with its own controls. It
// starts from the 360 video state and ends that state when it stops.
#pragma once

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "engine/video/video_player.h"
#include "src/scene_runtime/scene_instance.h"
#include "src/scene_runtime/state_collaborators.h"
#include "src/video/video.h"

namespace orvana {

class VideoFacade;
class VideoSpeedMonitor;

// The players, controls and events of VideoPlayerBase, with the sphere as its screen.
class Video360 : public SceneInstance<Video360, VideoPlayerBase>, public IVideo360Player {
public:
    engine::Handle<engine::MeshRenderer> sphereRenderer;
    engine::Handle<VideoSpeedMonitor> speedMonitor;
    engine::Handle<VideoFacade> videoFacade;
    engine::Handle<engine::GameObject> worldMenu;

    void Play(const std::string& url) override;
    void PlayLocal(const std::string& path) override;
    void Stop() override;

    // The interaction object whose video plays next (for reports).
    void SetCurrentInteraction(engine::GameObject* interaction) {
        current_interaction_ = interaction;
    }
    // The address being played (the interaction whose video it is compares it with its own).
    const std::string& CurrentUrl() const { return current_url_; }

    void Update() override;

protected:
    engine::GameObject* ReportedInteraction() override { return current_interaction_.Get(); }

private:
    void BeginPlay();
    void EndPlay();

    std::string current_url_;
    engine::Handle<engine::GameObject> current_interaction_;
};

// The 360 progress bar: a press (headset) or a tap under 120 ms (magic window) skips.
class Video360Bar : public engine::Component, public engine::IPointerPressHandler {
public:
    static constexpr double kTapMilliseconds = 120;

    engine::Handle<engine::Image> progressImage;
    engine::Handle<Video360> video;
    bool headsetMode = false;
    engine::Event<double> onVideoSkipped;

    void OnPointerDown(double fraction);
    void OnPointerUp(double fraction);
    // The pointer's press on the bar, at the pointer's place across it.
    void OnPointerDown(const engine::PointerEventData& data) override {
        OnPointerDown(data.local.x);
    }
    void OnPointerUp(const engine::PointerEventData& data) override { OnPointerUp(data.local.x); }
    void Awake() override;

private:
    void Skip(double fraction);
    BarPress press_{kTapMilliseconds};
};

}  // namespace orvana

// The flat video player of one video interaction (the "Youtube Video" child) and its controls:
// the play/pause button, the audio-track guard, the progress bar with tap to skip, the pause
// icon, the screen's black/white switch and a plain controller of one engine player. The time
// texts use VideoTimeText.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "engine/video/video_player.h"
#include "src/video/video_player_base.h"
#include "src/video/youtube_player.h"

namespace orvana {

class VideoInteraction;
class VideoSpeedMonitor;

// minutes ":" seconds below an hour, hours ":" minutes ":" seconds from an hour on; each part
// at least two digits. Negative times count as 0.
std::string VideoTimeText(std::int64_t seconds);
// round(frames / rate), at least 0 (0 without a rate).
std::int64_t VideoSeconds(std::int64_t frames, double rate);

// Raises VideoReports::Action for the interaction's object; the time is the player's unless given.
void ReportVideo(engine::GameObject* interaction, const char* action,
                 const engine::VideoPlayer* player, std::optional<double> time = std::nullopt);
// Fades the background music to `to` over a second on behalf of `user` (the screen's AudioManager).
void FadeMusic(float to, engine::GameObject* user);
// Keeps a video's pause button disabled until its player reports playing (checked every 0.01 s);
// the 360 player first waits for the end of the frame.
engine::Task ControlsDisabled(engine::Handle<engine::Button> button,
                              engine::Handle<engine::VideoPlayer> player, bool waitEndOfFrame);

// Skips a video player and its audio-track player to `fraction` of their frame counts.
void SkipBoth(engine::VideoPlayer* video, engine::VideoPlayer* audio, double fraction);
void SetSpeedOfBoth(engine::VideoPlayer* video, engine::VideoPlayer* audio, float speed);

// The listeners that run a watched-time stopwatch from a player's events: started and resumed
// start it, paused and stopped stop it. Works for the flat and the 360 player alike.
struct WatchedTimeListeners {
    engine::ListenerId started = 0, resumed = 0, paused = 0, stopped = 0;

    void Add(VideoPlayerBase& player, std::function<void()> start, std::function<void()> stop);
    void Remove(VideoPlayerBase& player) const;
};

bool IsVideoOffline();

// The first steps of activating a video: offline a link cannot play, and an interaction without
// an address has nothing to play; each raises its facade's notice and gives false.
template <typename FacadeT>
bool CheckPlayable(FacadeT* facade, bool isLocal, const std::string& url) {
    if (IsVideoOffline() && !isLocal) {
        if (facade)
            facade->OfflineMode();
        return false;
    }
    if (url.empty()) {
        if (facade)
            facade->VideoEmpty();
        return false;
    }
    return true;
}

// A press on a progress bar: in headset mode it skips at once; in magic-window mode only a
// release sooner than the tap limit after the press does (a tap, not a hold).
class BarPress {
public:
    explicit BarPress(double tapMilliseconds) : tap_ms_(tapMilliseconds) {}
    void Bind(const engine::Clock& clock) {
        stopwatch_ = std::make_unique<engine::Stopwatch>(clock);
    }
    // Whether the press itself skips.
    bool Down(bool headsetMode);
    // Whether the release skips.
    bool Up(bool headsetMode);

private:
    double tap_ms_;
    std::unique_ptr<engine::Stopwatch> stopwatch_;
};

// Keeps a separately streamed audio track from playing on after its video stopped.
class AudioPlayerController : public engine::Component {
public:
    engine::Handle<engine::VideoPlayer> audioPlayer;

    void ShouldPlay();
    void ShouldStop();
    bool IsPlaying() const { return is_playing_; }
    void Update() override;

private:
    bool should_play_ = false;
    bool is_playing_ = false;
};

// The play/pause button of a video's controls.
class PlayPauseSprite : public engine::Component {
public:
    std::shared_ptr<const engine::Texture> playSprite;
    std::shared_ptr<const engine::Texture> pauseSprite;
    engine::Handle<engine::Image> image;
    engine::Handle<YoutubePlayer> youtubePlayer;
    engine::Handle<VideoSpeedMonitor> speedMonitor;
    engine::Handle<AudioPlayerController> audioPlayerController;
    engine::Handle<engine::GameObject> offlineCanvas;
    // The object on whose behalf the music is ducked (the video player's object).
    engine::Handle<engine::GameObject> audioUser;

    engine::Event<> OnPaused;
    engine::Event<> OnResume;

    void Toggle();
    void OnStart();
    void OnStop();
    bool IsPlaying() const { return is_playing_; }

private:
    void Show(bool playing);
    bool is_playing_ = false;
};

// The flat video player: the players, controls and events of VideoPlayerBase, and its screen.
class Video : public VideoPlayerBase {
public:
    // What placement handed over: the address (link or local file) and whether it is local.
    std::string url;
    bool isLocal = false;

    engine::Handle<engine::MeshRenderer> screenRenderer;
    engine::Handle<engine::Image> progressImage;
    engine::Handle<engine::GameObject> audioIndicator;
    engine::Handle<engine::MeshRenderer> thumbnailMesh;
    // The object scaled while playing (the interaction's root); its own object when unset.
    engine::Handle<engine::GameObject> root;

    void Play(const std::string& address);
    void PlayLocal();
    void Stop() override;
    void DisplayInteraction();
    void HideInteraction();
    void ResetVideoTexture();
    void SetOriginalScale();

    // Milliseconds; 0 until the player first prepared.
    double GetVideoLength() const { return video_length_ * 1000.0; }
    const std::string& VideoTitle() const { return video_title_; }
    void SetVideoTitle(std::string title) { video_title_ = std::move(title); }
    VideoInteraction* Interaction();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

protected:
    engine::GameObject* ReportedInteraction() override { return &Root(); }

private:
    void BeginPlay();
    void EndPlay();
    void SetCollidersEnabled(bool enabled);
    void DisplayTime(engine::Text* text, std::int64_t seconds);
    engine::GameObject& Root();

    engine::Handle<VideoInteraction> interaction_;
    engine::Handle<engine::GameObject> player_;  // the object tagged "Player"
    engine::Vector3 original_scale_{1, 1, 1};
    double video_length_ = 0;
    bool length_recorded_ = false;
    std::string video_title_;
    engine::ListenerId prepared_listener_ = 0;
};

// The flat video progress bar: a press (headset) or a tap under 100 ms (magic window) skips.
class VideoBar : public engine::Component,
                 public engine::IPointerHoverHandler,
                 public engine::IPointerPressHandler {
public:
    static constexpr double kTapMilliseconds = 100;

    engine::Handle<engine::Image> progressImage;
    engine::Handle<Video> video;
    // Headset mode: a press skips at once.
    bool headsetMode = false;

    void OnPointerEnter() override { pointer_over_ = true; }
    void OnPointerExit() override { pointer_over_ = false; }
    // `fraction` is where the pointer is across the bar (0 left edge, 1 right edge).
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
    bool pointer_over_ = false;
    BarPress press_{kTapMilliseconds};
};

// Shows the "play" image while the player reports a pause, the "pause" image otherwise.
class PauseIcon : public engine::Component {
public:
    engine::Handle<YoutubePlayer> youtubePlayer;
    engine::Handle<engine::GameObject> playImage;
    engine::Handle<engine::GameObject> pauseImage;
    void Update() override;
};

// A notice of the video controls: Show() activates its object for `seconds`, then hides it.
class VideoNotice : public engine::Component {
public:
    double seconds = 3;
    void Show();

private:
    engine::Task HideLater();
    engine::TaskId hide_ = 0;
};

// Turns the screen's raw image black or white.
class VideoScreen : public engine::Component {
public:
    engine::Handle<engine::RawImage> image;
    void Black();
    void White();
};

// Drives one engine video player directly and shows its progress (frame / frame count) on an
// image's fill once per frame.
class VideoController : public engine::Component {
public:
    engine::Handle<engine::VideoPlayer> videoPlayer;
    engine::Handle<engine::Image> progressImage;

    void Play();
    void Stop();
    // Sets the player's frame to `fraction` (0 to 1) of its frame count.
    void SkipToPercent(double fraction);
    void Update() override;
};

}  // namespace orvana

// The audio-track guard stops a separately streamed track that plays while it should not; the
// play/pause button ducks the music while the video plays and gives it back on pause.
#include "src/video/video.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/task.h"
#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "src/configuration/prefs_key.h"
#include "src/logging/log_handler.h"
#include "src/scene_runtime/audio_manager.h"
#include "src/scene_runtime/playable_interaction_state_manager.h"
#include "src/video/video_interaction.h"
#include "src/video/video_reports.h"
#include "src/video/video_speed_monitor.h"
#include "src/vr_input/bluetooth_controller_button.h"

namespace orvana {
namespace {

// Values from 0 to 9 get a leading zero (7 gives "07"), larger ones pass unchanged, so 120 hours
// would stay "120". The value must not be negative, or the zero would land before the minus sign;
// VideoTimeText() clamps before it calls this.
std::string TwoDigits(std::int64_t value) {
    return value <= 9 ? "0" + std::to_string(value) : std::to_string(value);
}

// The pause button and the controller button on it take presses or not.
void SetPauseControls(const engine::Handle<engine::Button>& button, bool on) {
    engine::Button* pause = button.Get();
    if (!pause)
        return;
    pause->interactable = on;
    pause->SetEnabled(on);
    if (auto* controller = pause->GetGameObject().GetComponent<BluetoothControllerButton>())
        controller->Interactable = on;
}

}  // namespace

// A given time wins even when it is 0, because the optional is tested for presence and not for its
// value. Without a player the length is 0, and so is the time unless one was given.
void ReportVideo(engine::GameObject* interaction, const char* action,
                 const engine::VideoPlayer* player, std::optional<double> time) {
    VideoReports::Action().Invoke(VideoAction{interaction, action,
                                              time ? *time : (player ? player->Time() : 0),
                                              player ? player->Length() : 0});
}

void FadeMusic(float to, engine::GameObject* user) {
    if (auto* audio = AudioManager::instance())
        audio->FadeToBGM(to, user, 1.0f);
}

// For 3725 seconds, hours is 1, the remainder 125 gives 2 minutes, and 5 seconds are left:
// "01:02:05". For 65 seconds hours is 0, so the hour part is dropped: "01:05".
std::string VideoTimeText(std::int64_t seconds) {
    seconds = std::max<std::int64_t>(0, seconds);
    std::int64_t hours = seconds / 3600;
    std::int64_t minutes = seconds % 3600 / 60;
    std::string text = TwoDigits(minutes) + ":" + TwoDigits(seconds % 60);
    return hours == 0 ? text : TwoDigits(hours) + ":" + text;
}

std::int64_t VideoSeconds(std::int64_t frames, double rate) {
    // Written as a negated comparison so that a NaN rate is caught along with zero and negative
    // ones, before the division.
    if (!(rate > 0))
        return 0;
    // Halves round up here: at 30 frames a second, 100 frames give 3 and 105 frames (3.5) give 4.
    return std::max<std::int64_t>(0, std::llround(static_cast<double>(frames) / rate));
}

bool IsVideoOffline() {
    return engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) == "offline";
}

// The handles are taken by value because the task runs on after its caller has returned. They are
// resolved again after each wait, since the button or the player can be destroyed in between.
engine::Task ControlsDisabled(engine::Handle<engine::Button> button,
                              engine::Handle<engine::VideoPlayer> player, bool waitEndOfFrame) {
    if (waitEndOfFrame)
        co_await engine::EndOfFrame{};
    SetPauseControls(button, false);
    for (;;) {
        co_await engine::WaitSeconds{0.01};
        auto* video = player.Get();
        // A destroyed player ends the wait too; otherwise the loop would never finish and the
        // button would stay disabled.
        if (!video || video->IsPlaying())
            break;
    }
    SetPauseControls(button, true);
}

// Each player is moved by its own frame count, so tracks with different frame rates land at the
// same relative place: 0.5 of 3000 and 2000 frames gives 1500 and 1000. Fractions outside 0 to 1
// are clamped, and a null player is passed over.
void SkipBoth(engine::VideoPlayer* video, engine::VideoPlayer* audio, double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    for (auto* player : {video, audio})
        if (player)
            player->SetFrame(
                static_cast<std::int64_t>(static_cast<double>(player->FrameCount()) * fraction));
}

void SetSpeedOfBoth(engine::VideoPlayer* video, engine::VideoPlayer* audio, float speed) {
    for (auto* player : {video, audio})
        if (player)
            player->playbackSpeed = speed;
}

// The ids returned here are the only way to take the listeners off again. A second Add() without a
// Remove() overwrites them and leaves the first four listeners attached for good. Remove() has to
// be given the same player.
void WatchedTimeListeners::Add(VideoPlayerBase& player, std::function<void()> start,
                               std::function<void()> stop) {
    started = player.OnVideoStarted.AddListener(start);
    resumed = player.OnVideoResumed.AddListener(start);
    paused = player.OnVideoPaused.AddListener(stop);
    stopped = player.OnVideoStopped.AddListener(stop);
}

void WatchedTimeListeners::Remove(VideoPlayerBase& player) const {
    player.OnVideoStarted.RemoveListener(started);
    player.OnVideoResumed.RemoveListener(resumed);
    player.OnVideoPaused.RemoveListener(paused);
    player.OnVideoStopped.RemoveListener(stopped);
}

// Bind() must have run before a magic-window press, because the stopwatch does not exist until
// then. In headset mode the stopwatch is never touched, so the press alone decides.
bool BarPress::Down(bool headsetMode) {
    if (headsetMode)
        return true;
    stopwatch_->Restart();
    return false;
}

bool BarPress::Up(bool headsetMode) {
    // A stopwatch that is not running means no press came before this release, for example when
    // the press began elsewhere.
    if (headsetMode || !stopwatch_->IsRunning())
        return false;
    stopwatch_->Stop();
    // The limit itself no longer counts as a tap: with a limit of 100, a release after 99 ms skips
    // and one after 100 ms does not.
    bool tap = stopwatch_->ElapsedMilliseconds() < tap_ms_;
    stopwatch_->Reset();
    return tap;
}

// ---- AudioPlayerController

void AudioPlayerController::ShouldPlay() {
    should_play_ = true;
}

// Pausing here silences a track that is already playing. Clearing the flag covers one that starts
// later, which Update() then stops.
void AudioPlayerController::ShouldStop() {
    should_play_ = false;
    if (auto* player = audioPlayer.Get())
        player->Pause();
}

void AudioPlayerController::Update() {
    auto* player = audioPlayer.Get();
    // Read before the Stop() below, so IsPlaying() still gives true for a track stopped in this
    // pass, until the next Update().
    is_playing_ = player && player->IsPlaying();
    if (is_playing_ && !should_play_)
        player->Stop();
}

// ---- PlayPauseSprite

void PlayPauseSprite::Show(bool playing) {
    // The flag is kept even without an image, because Toggle() decides from it. The picture shows
    // what a press would do, so the pause sprite stands for a playing video.
    is_playing_ = playing;
    if (auto* picture = image.Get())
        picture->sprite = playing ? pauseSprite : playSprite;
}

void PlayPauseSprite::OnStart() {
    Show(true);
}

void PlayPauseSprite::OnStop() {
    Show(false);
}

void PlayPauseSprite::Toggle() {
    // Offline the press only opens the offline canvas. The playing flag and the picture stay as
    // they were, so both still match the video.
    if (IsVideoOffline()) {
        if (auto* canvas = offlineCanvas.Get())
            canvas->SetActive(true);
        return;
    }
    // Show() flips the flag first, so the branches below act on the new state: a press while
    // paused arrives in the first one and resumes.
    Show(!is_playing_);
    if (is_playing_) {
        OnResume.Invoke();
        if (auto* player = youtubePlayer.Get())
            player->Play();
        if (auto* monitor = speedMonitor.Get())
            monitor->SetPausingStatus(false);
        if (auto* guard = audioPlayerController.Get())
            guard->ShouldPlay();
        FadeMusic(0, audioUser.Get());
    } else {
        OnPaused.Invoke();
        if (auto* player = youtubePlayer.Get())
            player->Pause();
        if (auto* monitor = speedMonitor.Get())
            monitor->SetPausingStatus(true);
        FadeMusic(1, audioUser.Get());
    }
}

// ---- Video

engine::GameObject& Video::Root() {
    // The explicit root comes first, then the object of the enclosing interaction, then this
    // object. One of them always exists, which is why a reference can be returned.
    if (auto* object = root.Get())
        return *object;
    if (auto* interaction = Interaction())
        return interaction->GetGameObject();
    return GetGameObject();
}

VideoInteraction* Video::Interaction() {
    // The search starts at the parent and takes the nearest ancestor with the component. A hit is
    // cached; a failed search is repeated on the next call, so a later change of parent is still
    // picked up.
    if (!interaction_.Get()) {
        for (auto* at = GetTransform().Parent(); at; at = at->Parent()) {
            if (auto* found = at->GetGameObject().GetComponent<VideoInteraction>()) {
                interaction_ = found;
                break;
            }
        }
    }
    return interaction_.Get();
}

void Video::Start() {
    VideoPlayerBase::Start();
    // The listener holds a handle instead of a bare pointer, so a call that arrives after this
    // component is gone finds null and does nothing.
    engine::Handle<Video> self(this);
    if (auto* player = videoPlayer.Get()) {
        prepared_listener_ = player->prepareCompleted.AddListener([self] {
            auto* me = self.Get();
            // Only the first preparation records a length; later videos on the same player leave
            // GetVideoLength() unchanged.
            if (me && !me->length_recorded_) {
                me->length_recorded_ = true;
                me->video_length_ = me->videoPlayer.Get()->Length();
            }
        });
    }
}

void Video::OnDestroy() {
    if (auto* player = videoPlayer.Get())
        player->prepareCompleted.RemoveListener(prepared_listener_);
    VideoPlayerBase::OnDestroy();
}

void Video::SetOriginalScale() {
    original_scale_ = Root().GetTransform().LocalScale();
}

void Video::ResetVideoTexture() {
    if (auto* player = videoPlayer.Get())
        player->Stop();
}

// BeginPlay() and EndPlay() enclose the start of either kind of video: the first saves the scale
// and stops the old picture, the second switches the controls, music and colliders over to
// playing.
void Video::Play(const std::string& address) {
    BeginPlay();
    if (auto* platform = youtubePlayer.Get())
        platform->Play(address);
    EndPlay();
}

void Video::PlayLocal() {
    BeginPlay();
    if (auto* player = videoPlayer.Get()) {
        // The address has to be set before Prepare(), which loads whatever the player points to at
        // that moment.
        player->url = url;
        player->Prepare();
    }
    if (auto* platform = youtubePlayer.Get()) {
        platform->currentVideoTitle = url;
        platform->Play();
    }
    EndPlay();
}

void Video::BeginPlay() {
    auto& transform = Root().GetTransform();
    // Saved before any change, because Stop() puts exactly this scale back.
    original_scale_ = transform.LocalScale();
    // A depth of -2 becomes 2 while the video plays; width and height keep their values and signs.
    if (original_scale_.z <= 0)
        transform.SetLocalScale(
            {original_scale_.x, original_scale_.y, std::fabs(original_scale_.z)});
    ResetVideoTexture();
}

void Video::EndPlay() {
    AnnounceStart();
    FadeMusic(0, &GetGameObject());
    ShowControls(screenRenderer.Get(), true);
    // From here DisplayTime() writes times instead of empty text, and Stop() knows there is a
    // playing video to undo.
    isInVideo = true;
    if (auto* guard = audioPlayerController.Get()) {
        // The guard's object is activated before it is told to play, since its check runs in its
        // own Update().
        guard->GetGameObject().SetActive(true);
        guard->ShouldPlay();
    }
    if (auto* thumbnail = thumbnailMesh.Get())
        thumbnail->GetGameObject().SetActive(false);
    SetCollidersEnabled(false);
    DisableControlsUntilPlaying(false);
}

void Video::Stop() {
    StopControlsTask();
    // Read before the flag is cleared further down. The screen, thumbnail and colliders are reset
    // on every call, but the scale, the music and the last interaction only after a video that
    // really played.
    bool was_playing = isInVideo;
    StopPlayers(was_playing);
    if (auto* guard = audioPlayerController.Get()) {
        guard->GetGameObject().SetActive(true);
        guard->ShouldStop();
    }
    ShowControls(screenRenderer.Get(), false);
    if (auto* button = playPauseSprite.Get())
        button->OnStop();
    // Without a preceding BeginPlay() the saved scale may still be the default of 1, 1, 1, and
    // restoring it would resize the object.
    if (was_playing)
        Root().GetTransform().SetLocalScale(original_scale_);
    if (auto* thumbnail = thumbnailMesh.Get())
        thumbnail->GetGameObject().SetActive(true);
    SetCollidersEnabled(true);
    isInVideo = false;
    if (auto* indicator = audioIndicator.Get())
        indicator->SetActive(false);
    // Stopping an idle video must not raise the music, because another video may be holding it
    // down.
    if (was_playing) {
        FadeMusic(1, &GetGameObject());
        if (auto* playable = PlayableInteractionStateManager::Instance())
            playable->ClearLastInteraction();
    }
}

void Video::DisplayInteraction() {
    Root().SetActive(true);
}

void Video::HideInteraction() {
    Root().SetActive(false);
}

void Video::SetCollidersEnabled(bool enabled) {
    for (auto* collider : Root().GetComponents<engine::Collider>())
        collider->SetEnabled(enabled);
}

void Video::DisplayTime(engine::Text* text, std::int64_t seconds) {
    if (text)
        text->SetText(isInVideo ? VideoTimeText(seconds) : std::string());
}

void Video::Update() {
    // The lookup by tag runs each frame until it succeeds, and again if the object found is later
    // destroyed.
    if (!player_.Get())
        player_ = GetWorld().FindWithTag("Player");
    if (auto* student = player_.Get()) {
        auto& transform = GetTransform();
        auto at = student->GetTransform().Position();
        // The target is taken at this object's own height, so the screen turns towards the student
        // about the vertical axis only. The next line keeps that turn and fixes the other two
        // angles at 90 and 0.
        transform.LookAt({at.x, transform.Position().y, at.z});
        transform.SetLocalEulerAngles({90, transform.LocalEulerAngles().y, 0});
    }
    auto* player = videoPlayer.Get();
    std::int64_t frame = player ? player->Frame() : 0;
    std::int64_t count = player ? player->FrameCount() : 0;
    // Frame 450 of 1800 fills a quarter of the bar. A count of 0 gives an empty bar instead of a
    // division by zero.
    if (auto* progress = progressImage.Get())
        progress->fillAmount =
            count > 0 ? static_cast<float>(static_cast<double>(frame) / static_cast<double>(count))
                      : 0;
    ReadTimes();
    DisplayTime(currentTimeText.Get(), current_time_);
    DisplayTime(totalTimeText.Get(), total_time_);
}

// ---- VideoBar

void VideoBar::Awake() {
    // BarPress has no stopwatch until it is bound, and the world's clock is reached through the
    // component, so this happens in Awake() before the first press.
    press_.Bind(GetWorld().GetClock());
}

void VideoBar::OnPointerDown(double fraction) {
    if (pointer_over_ && press_.Down(headsetMode))
        Skip(fraction);
}

// The pointer must still be over the bar at the release, so pressing and then sliding off it does
// not skip, however quick it was.
void VideoBar::OnPointerUp(double fraction) {
    if (pointer_over_ && press_.Up(headsetMode))
        Skip(fraction);
}

void VideoBar::Skip(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    // The fill moves at once, without waiting for the player to reach the new frame.
    if (auto* image = progressImage.Get())
        image->fillAmount = static_cast<float>(fraction);
    if (auto* player = video.Get())
        player->SkipToPercent(fraction);
}

// ---- PauseIcon, VideoScreen

void PauseIcon::Update() {
    // Without a player this counts as not paused, so the pause image is shown.
    bool paused = youtubePlayer.Get() && youtubePlayer.Get()->PauseCalled();
    if (auto* play = playImage.Get())
        play->SetActive(paused);
    if (auto* pause = pauseImage.Get())
        pause->SetActive(!paused);
}

void VideoNotice::Show() {
    GetGameObject().SetActive(true);
    // A pending hide is dropped so that each call gets its full time: with 3 seconds, a second
    // call after 2 seconds hides the notice at 5, not at 3.
    StopTask(hide_);
    hide_ = StartTask(HideLater());
}

engine::Task VideoNotice::HideLater() {
    co_await engine::WaitSeconds{seconds};
    GetGameObject().SetActive(false);
}

void VideoScreen::Black() {
    if (auto* raw = image.Get())
        raw->color = engine::Color{0, 0, 0, 1};
}

void VideoScreen::White() {
    if (auto* raw = image.Get())
        raw->color = engine::Color{1, 1, 1, 1};
}

void VideoController::Play() {
    if (auto* player = videoPlayer.Get())
        player->Play();
}

void VideoController::Stop() {
    if (auto* player = videoPlayer.Get())
        player->Stop();
}

void VideoController::SkipToPercent(double fraction) {
    // There is no separate audio track here, so null takes its place; SkipBoth() does the
    // clamping.
    SkipBoth(videoPlayer.Get(), nullptr, fraction);
}

void VideoController::Update() {
    const engine::VideoPlayer* player = videoPlayer.Get();
    engine::Image* image = progressImage.Get();
    // While the frame count is unknown the fill keeps its last value, unlike Video::Update(),
    // which empties it.
    if (player && image && player->FrameCount() > 0)
        image->fillAmount = static_cast<float>(static_cast<double>(player->Frame()) /
                                               static_cast<double>(player->FrameCount()));
}

}  // namespace orvana

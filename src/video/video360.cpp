// Starting a 360 video stops every flat one and hides the world menu; only a 360 video that was
// playing ends the 360 state when it stops, so a stray close cannot end a quiz.
#include "src/video/video360.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/diagnostics/analytics_object.h"
#include "src/logging/log_handler.h"
#include "src/scene_runtime/orvana_state_manager.h"
#include "src/video/video360_interaction.h"
#include "src/video/video_interaction.h"
#include "src/video/video_reports.h"
#include "src/video/video_speed_monitor.h"

namespace orvana {

// ---- Video360

void Video360::BeginPlay() {
    // Flat videos are stopped first because Video::Stop() fades the music back up after a playing
    // video. The fade to 0 in EndPlay() comes later and so has the last word.
    if (auto* flat = videoFacade.Get())
        flat->StopAllVideos();
    ShowControls(sphereRenderer.Get(), true);
}

void Video360::EndPlay() {
    // Set before the start is announced: IsMine() needs this flag, and a start listener that runs
    // earlier would refuse to start its stopwatch.
    isInVideo = true;
    AnnounceStart();
    if (auto* monitor = speedMonitor.Get())
        monitor->StartMonitoring();
    if (auto* guard = audioPlayerController.Get())
        guard->ShouldPlay();
    DisableControlsUntilPlaying(true);
    if (auto* menu = worldMenu.Get())
        menu->SetActive(false);
    FadeMusic(0, &GetGameObject());
}

void Video360::Play(const std::string& url) {
    // Stored before anything plays, because the interactions recognise their own video by
    // comparing this address with theirs.
    current_url_ = url;
    BeginPlay();
    if (auto* platform = youtubePlayer.Get()) {
        platform->noYoutubeUrl = false;
        platform->Play(url);
    }
    EndPlay();
}

void Video360::PlayLocal(const std::string& path) {
    current_url_ = path;
    BeginPlay();
    // A local file is driven on the engine player directly, with the old video stopped before the
    // address changes. The platform player only receives the flag and the title, whereas Play()
    // leaves the playing to it.
    if (auto* player = videoPlayer.Get()) {
        player->Stop();
        player->url = path;
        player->Prepare();
        player->Play();
    }
    if (auto* platform = youtubePlayer.Get()) {
        platform->noYoutubeUrl = true;
        platform->currentVideoTitle = path;
    }
    EndPlay();
}

void Video360::Stop() {
    // Read before the flag is cleared, since both StopPlayers() and the change of state below
    // depend on whether a video was playing.
    bool was_playing = isInVideo;
    isInVideo = false;
    StopPlayers(was_playing);
    FadeMusic(1, &GetGameObject());
    ShowControls(sphereRenderer.Get(), false);
    if (auto* button = playPauseSprite.Get())
        button->OnStop();
    // Only a playing 360 video ends the 360 state (a stray close must not end a quiz).
    if (auto* states = OrvanaStateManager::Instance(); states && was_playing)
        states->setState(std::make_shared<OrvanaNormalState>());
    if (auto* monitor = speedMonitor.Get())
        monitor->StopMonitoring();
    StopControlsTask();
    if (auto* menu = worldMenu.Get())
        menu->SetActive(true);
    // Cleared last, so code that runs during the stop can still read which address was playing.
    current_url_.clear();
}

void Video360::Update() {
    ReadTimes();
    if (auto* text = currentTimeText.Get())
        text->SetText(VideoTimeText(current_time_));
    if (auto* text = totalTimeText.Get())
        text->SetText(VideoTimeText(total_time_));
}

// ---- Video360Bar

void Video360Bar::Awake() {
    press_.Bind(GetWorld().GetClock());
}

// Unlike the flat bar, this one does not ask whether the pointer is over it; the press or the tap
// alone decides.
void Video360Bar::OnPointerDown(double fraction) {
    if (press_.Down(headsetMode))
        Skip(fraction);
}

void Video360Bar::OnPointerUp(double fraction) {
    if (press_.Up(headsetMode))
        Skip(fraction);
}

void Video360Bar::Skip(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (auto* image = progressImage.Get())
        image->fillAmount = static_cast<float>(fraction);
    // Listeners get the clamped fraction, before the player moves and even when there is no
    // player: a press at 1.04 reports 1.
    onVideoSkipped.Invoke(fraction);
    if (auto* player = video.Get())
        player->SkipToPercent(fraction);
}

// ---- Video360Interaction

void Video360Interaction::SetUrl(std::string address) {
    url_ = std::move(address);
    useLocalVideo = false;
    // Without a current world no state is built here; OnGazed() then creates it on first use.
    if (auto* world = engine::World::Current())
        Video360State = std::make_shared<OrvanaVideo360State>(*world, url_);
}

void Video360Interaction::SetUrlLocal(std::string path) {
    SetUrl(std::move(path));
    // Has to follow SetUrl(), which resets the flag to false.
    useLocalVideo = true;
}

void Video360Interaction::Awake() {
    stopwatch_ = std::make_unique<engine::Stopwatch>(GetWorld().GetClock());
}

// All interactions share one 360 player, so its events arrive for other interactions' videos too.
// This one's video is meant only while the player is in a video and its address equals the test
// address in test mode, or url_ otherwise.
bool Video360Interaction::IsMine() const {
    auto* player = player_.Get();
    if (!player || !player->IsInVideo())
        return false;
    const std::string& mine = isTestMode ? testUrl : url_;
    return player->CurrentUrl() == mine;
}

void Video360Interaction::Start() {
    facade_ = Video360Facade::Instance();
    if (auto* mesh = GetTransform().Find(kMeshName))
        mesh_ = &mesh->GetGameObject();
    auto* player = Video360::Instance();
    player_ = player;
    if (!player)
        return;
    engine::Handle<Video360Interaction> self(this);
    auto start = [self] {
        if (auto* me = self.Get(); me && me->IsMine())
            me->stopwatch_->Start();
    };
    // No IsMine() check here: Video360::Stop() clears the playing flag before it stops the
    // players, so the check would fail and leave the stopwatch running.
    auto stop = [self] {
        if (auto* me = self.Get())
            me->stopwatch_->Stop();
    };
    listeners_.Add(*player, start, stop);
    if (auto* engine_player = player->videoPlayer.Get()) {
        prepared_listener_ = engine_player->prepareCompleted.AddListener([self] {
            auto* me = self.Get();
            // A preparation for another interaction's video is ignored without using up the one
            // recording, so the length stored is this interaction's own.
            if (!me || me->length_recorded_ || !me->IsMine())
                return;
            me->length_recorded_ = true;
            me->video_length_ = me->player_.Get()->videoPlayer.Get()->Length();
        });
    }
}

void Video360Interaction::OnDestroy() {
    auto* player = player_.Get();
    if (!player)
        return;
    // The player is shared and can outlive this interaction, so the listeners are taken off it
    // here.
    listeners_.Remove(*player);
    if (auto* engine_player = player->videoPlayer.Get())
        engine_player->prepareCompleted.RemoveListener(prepared_listener_);
}

void Video360Interaction::OnGazed(Player* gazedBy) {
    (void)gazedBy;
    // The facade cached by Start() is preferred; the direct lookup serves when there was none at
    // that time or it has since gone.
    if (!CheckPlayable(facade_.Get() ? facade_.Get() : Video360Facade::Instance(), useLocalVideo,
                       url_))
        return;
    std::string address = isTestMode ? testUrl : url_;
    // The state is kept while its address still fits. Switching to test mode changes the address
    // from url_ to testUrl, which forces a new state.
    if (!Video360State || Video360State->Url() != address)
        Video360State = std::make_shared<OrvanaVideo360State>(GetWorld(), address);
    // The player learns whose video comes next before playback starts, so the reports name this
    // object.
    if (auto* player = Video360::Instance())
        player->SetCurrentInteraction(&GetGameObject());
    // The state becomes current before it plays, since Video360::Stop() later ends the 360 state
    // by setting the normal one.
    if (auto* states = OrvanaStateManager::Instance())
        states->setState(Video360State);
    Video360State->Play(useLocalVideo);
    AnalyticsObject::Send("Interaction", "Video 360 Interaction",
                          std::string("Using Video 360 Interaction"));
}

// ---- Video360Facade

void Video360Facade::Activate() {
    // Handles of interactions that have been destroyed give null and are passed over.
    for (auto& video : videos_)
        if (auto* interaction = video.Get())
            interaction->GetGameObject().SetActive(true);
}

void Video360Facade::Deactivate() {
    for (auto& video : videos_)
        if (auto* interaction = video.Get())
            interaction->GetGameObject().SetActive(false);
}

}  // namespace orvana

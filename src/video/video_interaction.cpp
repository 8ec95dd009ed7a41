// A gaze plays the interaction's own player after stopping whatever played before; the watched
// time runs from the player's start and stop events.
#include "src/video/video_interaction.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "src/diagnostics/analytics_object.h"

namespace orvana {

// Ties one interaction to its player and keeps the watched time. The setters store the address and
// push it to the player, Start hooks the stopwatch to the player's events, OnGazed checks and
// starts playback, and OnDestroy unhooks. A player has to be set before Start, which otherwise
// returns before it attaches the listeners. The facade methods apply one step to the registered
// players whose handles still resolve.
void VideoInteraction::SetUrlAndVideo(std::string address, Video* player) {
    url_ = std::move(address);
    useLocalVideo = false;
    video_ = player;
    if (player) {
        player->url = url_;
        player->isLocal = false;
    }
}

// The shared setter clears both local flags, so they are set to true only after it returns.
void VideoInteraction::SetUrlAndVideoLocal(std::string path, Video* player) {
    SetUrlAndVideo(std::move(path), player);
    useLocalVideo = true;
    if (player) {
        player->isLocal = true;
        // With this flag the platform player takes the path as it is instead of sending it to the
        // stream resolver.
        if (auto* platform = player->youtubePlayer.Get())
            platform->noYoutubeUrl = true;
        if (auto* engine_player = player->videoPlayer.Get())
            engine_player->url = url_;
    }
}

void VideoInteraction::SetVideoTitle(std::string title) {
    video_title_ = std::move(title);
    if (auto* player = video_.Get())
        player->SetVideoTitle(video_title_);
}

void VideoInteraction::Awake() {
    stopwatch_ = std::make_unique<engine::Stopwatch>(GetWorld().GetClock());
}

void VideoInteraction::Start() {
    if (auto* object = GetWorld().Find(VideoFacade::kObjectName))
        facade_ = object->GetComponent<VideoFacade>();
    if (auto* indicator = GetTransform().Find(kAudioIndicatorName)) {
        audio_indicator_ = &indicator->GetGameObject();
        indicator->GetGameObject().SetActive(false);
    }
    auto* player = video_.Get();
    if (!player)
        return;
    // An indicator the player already has is kept; this one only fills a gap.
    if (audio_indicator_.Get() && !player->audioIndicator.Get())
        player->audioIndicator = audio_indicator_;
    // The listeners hold a handle, not a bare pointer, so an event that arrives after this object
    // is gone finds null and does nothing.
    engine::Handle<VideoInteraction> self(this);
    auto start = [self] {
        if (auto* me = self.Get())
            me->stopwatch_->Start();
    };
    auto stop = [self] {
        if (auto* me = self.Get())
            me->stopwatch_->Stop();
    };
    listeners_.Add(*player, start, stop);
}

void VideoInteraction::OnDestroy() {
    if (auto* player = video_.Get())
        listeners_.Remove(*player);
}

void VideoInteraction::OnGazed(Player* gazedBy) {
    (void)gazedBy;
    // The check looks at url_ even in test mode, so testUrl plays only when the real address
    // passes.
    if (!CheckPlayable(facade_.Get(), useLocalVideo, url_))
        return;
    std::string address = isTestMode ? testUrl : url_;
    auto* player = video_.Get();
    if (!player)
        return;
    player->GetGameObject().SetActive(true);
    // The change of interaction comes before playback starts, so whatever it stops is stopped
    // before this player begins.
    if (auto* playable = PlayableInteractionStateManager::Instance())
        playable->ChangeInteraction(this);
    if (useLocalVideo) {
        // PlayLocal takes no address, so it is put on the player first; Play receives it as an
        // argument.
        player->url = address;
        player->PlayLocal();
    } else {
        player->Play(address);
    }
    if (auto* indicator = audio_indicator_.Get())
        indicator->SetActive(true);
    AnalyticsObject::Send("Interaction", "Video Interaction",
                          std::string("Using Video Interaction"));
}

void VideoInteraction::StopInteraction() {
    if (auto* player = video_.Get())
        player->Stop();
}

void VideoFacade::Initialize() {
    for (auto& video : videos_)
        if (auto* player = video.Get())
            player->SetOriginalScale();
    initialized_ = true;
}

void VideoFacade::StopAllVideos() {
    for (auto& video : videos_)
        if (auto* player = video.Get())
            player->Stop();
}

void VideoFacade::DeactivateInteraction() {
    for (auto& video : videos_)
        if (auto* player = video.Get()) {
            player->Stop();
            player->HideInteraction();
        }
}

void VideoFacade::ActivateInteraction() {
    for (auto& video : videos_)
        if (auto* player = video.Get())
            player->DisplayInteraction();
}

}  // namespace orvana

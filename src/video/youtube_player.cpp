// Each play request is numbered, so a resolution that arrives after a newer request (or after a
// failure) is dropped.
#include "src/video/youtube_player.h"

#include "engine/services/services.h"
#include "engine/video/stream_resolver.h"
#include "src/video/video.h"

namespace orvana {

// Plays a link on the engine player, either directly or after the stream resolver has answered.
// Play takes a new request number, and the answer is used only if that number is still current: if
// request 4 starts while 3 is being resolved, the answer to 3 is dropped. Engine errors and failed
// resolutions both end in Failed.
void YoutubePlayer::Start() {
    if (auto* player = videoPlayer.Get()) {
        engine::Handle<YoutubePlayer> self(this);
        error_listener_ = player->errorReceived.AddListener([self](const std::string& why) {
            if (auto* me = self.Get())
                me->Failed(why);
        });
    }
}

void YoutubePlayer::OnDestroy() {
    // Counting up makes an answer still on its way stale.
    ++request_;
    if (auto* player = videoPlayer.Get())
        player->errorReceived.RemoveListener(error_listener_);
}

void YoutubePlayer::Play(const std::string& link) {
    pause_called_ = false;
    currentVideoTitle = link;
    std::uint64_t request = ++request_;
    if (noYoutubeUrl) {
        PlayAddress(link);
        return;
    }
    // The old stream stops at once instead of running on while the new link is resolved.
    if (auto* player = videoPlayer.Get())
        player->Stop();
    engine::Handle<YoutubePlayer> self(this);
    engine::Services::StreamResolver().Resolve(
        link, [self, request](const engine::StreamResolution& result) {
            auto* me = self.Get();
            if (!me || me->request_ != request)
                return;
            if (result.ok)
                me->PlayAddress(result.address);
            else
                me->Failed(result.error);
        });
}

void YoutubePlayer::Play() {
    pause_called_ = false;
    if (auto* player = videoPlayer.Get())
        player->Play();
}

void YoutubePlayer::PlayAddress(const std::string& address) {
    auto* player = videoPlayer.Get();
    if (!player)
        return;
    player->Stop();
    player->url = address;
    player->Prepare();
    player->Play();
}

void YoutubePlayer::Pause() {
    pause_called_ = true;
    if (auto* player = videoPlayer.Get())
        player->Pause();
    if (auto* audio = audioPlayer.Get())
        audio->Pause();
}

void YoutubePlayer::SkipToPercent(double fraction) {
    SkipBoth(videoPlayer.Get(), audioPlayer.Get(), fraction);
}

void YoutubePlayer::Failed(const std::string& why) {
    // The count rises before the event. A listener that calls Play again gets a later number,
    // which counting up afterwards would make stale.
    ++request_;
    OnPlaybackFailed.Invoke(why);
}

}  // namespace orvana

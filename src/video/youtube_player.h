// The stream player the video components drive: it resolves a video link into a stream address
// through the device's stream resolver (or takes a plain address as it is) and plays it on its
// engine video player. A link that cannot be resolved or played raises OnPlaybackFailed.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/video/video_player.h"

namespace orvana {

class YoutubePlayer : public engine::Component {
public:
    engine::Handle<engine::VideoPlayer> videoPlayer;
    // A second player for a separately streamed audio track; unused when the stream carries its
    // own sound (the audio-track guard keeps it quiet).
    engine::Handle<engine::VideoPlayer> audioPlayer;
    // Plays the given address as it is instead of resolving a video link (local files).
    bool noYoutubeUrl = false;
    // The title shown by LoadVideoTitleToText: the link or file name being played.
    std::string currentVideoTitle;

    engine::Event<const std::string&> OnPlaybackFailed;

    // Resolves `link` (unless plain addresses are switched on) and plays the stream.
    void Play(const std::string& link);
    // Plays the address already set on the video player.
    void Play();
    void Pause();
    bool PauseCalled() const { return pause_called_; }
    // Skips both players to `fraction` of the video.
    void SkipToPercent(double fraction);

    void Start() override;
    void OnDestroy() override;

private:
    void PlayAddress(const std::string& address);
    void Failed(const std::string& why);

    bool pause_called_ = false;
    std::uint64_t request_ = 0;  // resolutions of older requests are ignored
    engine::ListenerId error_listener_ = 0;
};

}  // namespace orvana

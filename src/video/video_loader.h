// Direct video addresses from the back end: VideoLoader asks the video cloud function
// "getMP4URL" for one link; BackendStreamResolver serves the stream resolver service the same
// way. Beside them the small components around video titles and the test screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/task.h"
#include "engine/ui/ui.h"
#include "engine/video/stream_resolver.h"
#include "engine/video/video_player.h"
#include "src/records/error_model.h"
#include "src/records/json_serializable.h"
#include "src/scene_loading/scene_model.h"
#include "src/video/youtube_player.h"

namespace orvana {

class CloudFunctionCall;

class VideoLoader : public engine::Component {
public:
    static constexpr std::string_view kFunction = "getMP4URL";
    std::string testUrl;

    engine::Task Load(std::string videoUrl);
    engine::Task LoadTest() { return Load(testUrl); }
    std::optional<VideoModel> GetResult() const { return resultModel; }
    std::optional<ErrorModel> GetError() const { return errorModel; }

    // The reply's "result" as a VideoModel, when it is an object with a text "url".
    static std::optional<VideoModel> ReadResult(const CloudFunctionCall& call);

private:
    std::optional<VideoModel> resultModel;
    std::optional<ErrorModel> errorModel;
};

// Resolves links through "getMP4URL" on the video cloud function base (the local back end maps
// its sample links to its own files).
class BackendStreamResolver : public engine::VideoStreamResolver {
public:
    void Resolve(const std::string& link, Callback done) override;
    void Cancel() override { pending_.clear(); }
    void Poll(double now) override;

private:
    struct Pending {
        std::shared_ptr<CloudFunctionCall> call;
        Callback done;
    };
    std::vector<Pending> pending_;
};

// Writes the platform player's current video title into a text.
class LoadVideoTitleToText : public engine::Component {
public:
    engine::Handle<YoutubePlayer> youtubePlayer;
    engine::Handle<engine::Text> text;
    void SetVideoTitle();
};

// A development screen: loads the address of `videoUrl` and plays it.
class TestVideoScreen : public engine::Component {
public:
    std::string videoUrl;
    engine::Handle<VideoLoader> loader;
    engine::Handle<engine::VideoPlayer> videoPlayer;
    void Start() override;

private:
    engine::Task LoadAndPlay();
};

}  // namespace orvana

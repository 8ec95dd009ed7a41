// The resolver accepts only an http(s) address from the reply; any other answer becomes an error
// text that names the function and the failure.
#include "src/video/video_loader.h"

#include <nlohmann/json.hpp>
#include "engine/ui/ui.h"

#include "src/server_calls/cloud_function_call.h"
#include "src/server_calls/orvana_form.h"

namespace orvana {

// Turns a video link into an address that can be played, by asking a cloud function. VideoLoader
// does so in a task and leaves a result or an error in its fields, while BackendStreamResolver
// queues calls and answers their callbacks from Poll. Both read replies here: a call without a
// result gives nullopt, and a result without a text "url" gives a model whose url was never filled
// in.
std::optional<VideoModel> VideoLoader::ReadResult(const CloudFunctionCall& call) {
    if (!call.IsResult())
        return std::nullopt;
    const Json& result = call.Result();
    VideoModel model;
    if (result.is_object()) {
        auto it = result.find("url");
        if (it != result.end() && it->is_string())
            model.url = it->get<std::string>();
    }
    return model;
}

engine::Task VideoLoader::Load(std::string videoUrl) {
    // Both outcomes are cleared first, so nothing from an earlier load can be read while this one
    // is waiting.
    resultModel.reset();
    errorModel.reset();
    OrvanaForm form;
    form.Fill("url", videoUrl);
    co_await engine::WaitSeconds{1};
    auto call = CloudFunctionCall::PostVideo(kFunction, form);
    co_await call->Wait();
    if (call->IsResult())
        resultModel = ReadResult(*call);
    else if (call->IsError())
        errorModel = call->Error();
}

void BackendStreamResolver::Resolve(const std::string& link, Callback done) {
    OrvanaForm form;
    form.Fill("url", link);
    pending_.push_back(
        {CloudFunctionCall::PostVideo(VideoLoader::kFunction, form), std::move(done)});
}

void BackendStreamResolver::Poll(double now) {
    (void)now;
    // The list is moved out before the loop because a callback may call Resolve, which appends to
    // pending_ and could invalidate an iteration over it.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& entry : pending) {
        if (!entry.call->IsDone()) {
            pending_.push_back(std::move(entry));
            continue;
        }
        engine::StreamResolution result;
        auto model = VideoLoader::ReadResult(*entry.call);
        if (model &&
            (model->url.rfind("http://", 0) == 0 || model->url.rfind("https://", 0) == 0)) {
            result = {true, model->url, {}};
        } else if (entry.call->IsNetworkError()) {
            result.error = "getMP4URL: network error";
        } else if (entry.call->IsHttpError()) {
            result.error = "getMP4URL: HTTP " + std::to_string(entry.call->StatusCode());
        } else if (entry.call->IsError()) {
            result.error = "getMP4URL: " + entry.call->Error().message;
        } else {
            // A successful reply also ends here when its url is absent or starts with another
            // scheme.
            result.error = "getMP4URL: no address for this link";
        }
        entry.done(result);
    }
}

void LoadVideoTitleToText::SetVideoTitle() {
    if (auto* target = text.Get(); target && youtubePlayer.Get())
        target->SetText(youtubePlayer.Get()->currentVideoTitle);
}

void TestVideoScreen::Start() {
    StartTask(LoadAndPlay());
}

engine::Task TestVideoScreen::LoadAndPlay() {
    auto* load = loader.Get();
    if (!load)
        co_return;
    co_await load->Load(videoUrl);
    auto result = load->GetResult();
    // The player is looked up after the wait, since it may have gone while the address was
    // loading.
    auto* player = videoPlayer.Get();
    if (result && player) {
        player->url = result->url;
        player->Play();
    }
}

}  // namespace orvana

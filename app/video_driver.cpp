// Video events name the placed interaction by its id and round times to the millisecond;
// controls are used through their widgets, not by calling the player.
#include "app/video_driver.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "engine/video/video_player.h"
#include "src/scene_placement/placement_report.h"
#include "src/video/video.h"
#include "src/video/video360.h"
#include "src/video/video_interaction.h"
#include "src/video/video_reports.h"

namespace orvana::app {
namespace {

// Rounds to whole milliseconds: 1.23456 becomes 1234.56, then 1235, then 1.235.
double Rounded(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

}  // namespace

VideoDriver::VideoDriver(engine::World& world, EventStream& events)
    : world_(world), events_(events) {
    // Only records with both a copy and an interaction kind are kept. The object pointers serve as
    // map keys that are compared but not dereferenced.
    placed_ = PlacementReport::Placed().AddListener([this](const PlacementRecord& record) {
        if (record.copy && record.interactionKind)
            ids_[record.copy] = record.id;
    });
    action_ = VideoReports::Action().AddListener([this](const VideoAction& action) {
        nlohmann::ordered_json event{{"type", "video"}};
        // A report without an interaction, or with one that no placement named, still produces an
        // event; its id is then null.
        auto it = action.interaction ? ids_.find(action.interaction) : ids_.end();
        event["id"] =
            it != ids_.end() ? nlohmann::ordered_json(it->second) : nlohmann::ordered_json(nullptr);
        event["action"] = action.action;
        event["time"] = Rounded(action.time);
        event["length"] = Rounded(action.length);
        events_.Emit(std::move(event));
    });
    frozen_ = VideoReports::Frozen().AddListener([this] {
        events_.Emit({{"type", "video-freeze"}});
    });
    restored_ = VideoReports::Restored().AddListener([this] {
        events_.Emit({{"type", "video-restore"}});
    });
    lost_ = VideoReports::ConnectionLost().AddListener([this] {
        events_.Emit({{"type", "connection-lost"}});
    });
}

// Each listener captured `this`, so all five must be removed before the members they use go away.
VideoDriver::~VideoDriver() {
    PlacementReport::Placed().RemoveListener(placed_);
    VideoReports::Action().RemoveListener(action_);
    VideoReports::Frozen().RemoveListener(frozen_);
    VideoReports::Restored().RemoveListener(restored_);
    VideoReports::ConnectionLost().RemoveListener(lost_);
}

nlohmann::ordered_json VideoDriver::Describe(const engine::GameObject& object) const {
    auto* player = object.GetComponent<engine::VideoPlayer>();
    if (!player)
        return nullptr;
    nlohmann::ordered_json state{{"url", player->url},
                                 {"prepared", player->IsPrepared()},
                                 {"playing", player->IsPlaying()},
                                 {"paused", player->IsPaused()},
                                 {"time", Rounded(player->Time())},
                                 {"length", Rounded(player->Length())},
                                 {"frameRate", player->FrameRate()},
                                 {"frameCount", player->FrameCount()},
                                 {"frame", player->Frame()}};
    // Without a current frame the "picture" key is left out, not set to null.
    if (const auto* frame = player->CurrentFrame())
        state["picture"] = {{"width", frame->width}, {"height", frame->height}};
    // A missing label gives an empty string, so both time keys are present for either kind of
    // video. A bare player with neither component gets no "inVideo" and no time texts.
    auto texts = [&](engine::Text* current, engine::Text* total) {
        state["currentTime"] = current ? current->GetText() : "";
        state["totalTime"] = total ? total->GetText() : "";
    };
    if (auto* flat = object.GetComponent<Video>()) {
        state["inVideo"] = flat->IsInVideo();
        texts(flat->currentTimeText.Get(), flat->totalTimeText.Get());
    } else if (auto* sphere = object.GetComponent<Video360>()) {
        state["inVideo"] = sphere->IsInVideo();
        texts(sphere->currentTimeText.Get(), sphere->totalTimeText.Get());
    }
    return state;
}

// Fills `why` only when it returns null.
engine::GameObject* VideoDriver::PlayerObject(const std::string& target, std::string& why) const {
    if (target == "360") {
        if (auto* sphere = Video360::Instance())
            return &sphere->GetGameObject();
        why = "no 360 video player on this screen";
        return nullptr;
    }
    for (const auto& [object, id] : ids_) {
        // Ids are compared as text, so a target that is no number simply fails to match, and
        // "0161" does not match id 161.
        if (std::to_string(id) != target)
            continue;
        // The map holds the interaction's object, but the player sits on the Video's object. This
        // search steps from one to the other, and the outer loop goes on if no Video uses that
        // interaction.
        for (auto* video : world_.FindObjectsOfType<Video>(true))
            if (video->Interaction() && &video->Interaction()->GetGameObject() == object)
                return &video->GetGameObject();
    }
    why = "no flat video interaction '" + target + "'";
    return nullptr;
}

engine::GameObject* VideoDriver::ToggleControl(const std::string& target, std::string& why) {
    engine::GameObject* object = PlayerObject(target, why);
    if (!object)
        return nullptr;
    PlayPauseSprite* sprite = nullptr;
    if (auto* flat = object->GetComponent<Video>())
        sprite = flat->playPauseSprite.Get();
    else if (auto* sphere = object->GetComponent<Video360>())
        sprite = sphere->playPauseSprite.Get();
    if (!sprite || !sprite->GetGameObject().GetComponent<engine::Button>()) {
        why = "the video has no play/pause button";
        return nullptr;
    }
    return &sprite->GetGameObject();
}

engine::GameObject* VideoDriver::BarControl(const std::string& target, std::string& why) {
    engine::GameObject* object = PlayerObject(target, why);
    if (!object)
        return nullptr;
    if (auto* flat = object->GetComponent<Video>()) {
        auto* image = flat->progressImage.Get();
        auto* bar = image ? image->GetGameObject().GetComponent<VideoBar>() : nullptr;
        if (!bar || !flat->IsInVideo()) {
            why = "the video's progress bar is not shown";
            return nullptr;
        }
        return &bar->GetGameObject();
    }
    auto* sphere = object->GetComponent<Video360>();
    auto* bar = sphere ? sphere->GetGameObject().GetComponentInChildren<Video360Bar>() : nullptr;
    if (!bar || !sphere->IsInVideo()) {
        why = "the 360 progress bar is not shown";
        return nullptr;
    }
    return &bar->GetGameObject();
}

engine::GameObject* VideoDriver::CloseControl(std::string& why) {
    auto* sphere = Video360::Instance();
    if (!sphere || !sphere->IsInVideo()) {
        why = "no 360 video plays";
        return nullptr;
    }
    engine::Transform* close = sphere->GetTransform().Find("Video360 Controls/Close Button");
    if (!close || !close->GetGameObject().GetComponent<engine::Button>()) {
        why = "the 360 player has no close button";
        return nullptr;
    }
    return &close->GetGameObject();
}

}  // namespace orvana::app

// The viewing statistics of a viewer screen: collected from the stand points, the videos and the
// quiz from the end of the load on, assembled into one record and posted once per visit to
// "viewerSaveUserStats" when the student leaves, or the application pauses or quits. A leave waits
// for the post, a bounded time, so the record is not cut off with the screen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/time.h"
#include "src/records/json_serializable.h"
#include "src/scene_loading/orvana_scene_data.h"

namespace orvana {

class Quiz;
class StandPointInteraction;
class Video360Interaction;
class VideoInteraction;

class SceneDataHandler : public engine::Component {
public:
    static constexpr std::string_view kFunction = "viewerSaveUserStats";
    // The longest a leave waits for the post (real seconds), so a slow or unanswered post never
    // keeps the student in the scene.
    static constexpr double kLeaveWaitSeconds = 5;

    // Raised after the record was posted, or at once when there is nothing (more) to post.
    engine::Event<> OnSceneDataCreated;

    std::vector<engine::Handle<StandPointInteraction>> standPoints;  // sorted by index
    std::vector<engine::Handle<VideoInteraction>> videoInteractions;
    std::vector<engine::Handle<Video360Interaction>> video360Interactions;
    engine::Handle<Quiz> quizInteraction;
    std::vector<OrvanaSceneBehavior> behaviors;
    std::vector<OrvanaSceneYoutube> youtube;
    std::vector<OrvanaSceneYoutube360> youtube360;
    std::vector<OrvanaSceneStandpoint> standpoint;
    OrvanaSceneQuiz quiz;
    std::vector<OrvanaSceneQuestion> questions;
    std::vector<int> standpointOrder;
    std::vector<int> questionOrder;
    bool dataIsSended = false;
    bool handlerIsSetup = false;

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Once the load chain has completed: subscribes to the placed stand points and the quiz.
    void SetupHandler();
    // Assembles and posts the record (once per visit); raises OnSceneDataCreated every call.
    void CreateSceneData();
    void SaveBehaviorData(const OrvanaSceneBehavior& data);
    void SaveStandPointOrder(StandPointInteraction* standPoint);
    void SaveQuestionOrder(Quiz& quizShown);
    // Posts the visit (once) and runs `leave` when no post is in flight any more, or after
    // kLeaveWaitSeconds at the latest. While one leave waits, further ones are dropped.
    void PostThenLeave(std::function<void()> leave);
    bool IsLeaving() const { return IsTaskRunning(leaving_); }

    // The request's "data": {"email", "login_time", "scene_data"} in the wire form.
    static Json WireForm(const OrvanaSceneData& data, const std::string& email,
                         const std::string& loginTime);

    // Raised when a post has ended, whatever its outcome, with the size of its body in bytes
    // (for the driver).
    static engine::Event<std::size_t>& AnyStatisticsPosted();

private:
    engine::Task Post(OrvanaSceneData data);
    engine::Task LeaveAfterPost(std::function<void()> leave);
    // The stand point with this number (index + 1): by index where one matches, else by
    // position in the sorted list; null when neither.
    StandPointInteraction* StandPointNumbered(int number) const;

    std::optional<engine::Stopwatch> sceneDurationStopwatch;
    bool post_in_flight_ = false;
    engine::TaskId leaving_ = 0;
};

}  // namespace orvana

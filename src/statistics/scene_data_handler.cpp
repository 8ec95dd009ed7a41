// Collecting and posting the statistics. The record is marked as sent when its post starts, so
// a pause and resume while the post is in flight never send the same visit twice.
#include "src/statistics/scene_data_handler.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/run_event.h"
#include "engine/core/world.h"
#include "engine/storage/preferences.h"
#include "src/account/orvana_data_manager.h"
#include "src/configuration/prefs_key.h"
#include "src/diagnostics/analytics_object.h"
#include "src/logging/log_handler.h"
#include "src/quiz/quiz.h"
#include "src/scene_runtime/stand_point_interaction.h"
#include "src/server_calls/cloud_function_call.h"
#include "src/video/video360_interaction.h"
#include "src/video/video_interaction.h"

namespace orvana {

// The function passes its own address as the template argument, which is what tells this event
// apart from other run events.
engine::Event<std::size_t>& SceneDataHandler::AnyStatisticsPosted() {
    return engine::RunEvent<&SceneDataHandler::AnyStatisticsPosted>();
}

// Must run before SetupHandler, which dereferences the optional stopwatch without testing it. The
// watch is only built here; it starts counting in SetupHandler, so loading time is not part of the
// visit's duration.
void SceneDataHandler::Awake() {
    sceneDurationStopwatch.emplace(GetWorld().GetClock());
}

// The flag is ignored, so whichever call comes first after setup closes the visit. What the
// student does after that is not added to the posted record.
void SceneDataHandler::OnApplicationPause(bool paused) {
    (void)paused;
    CreateSceneData();
}

void SceneDataHandler::OnApplicationQuit() {
    CreateSceneData();
}

void SceneDataHandler::SetupHandler() {
    // A second pass would append the videos again and add every listener twice, so each arrival
    // would be recorded double.
    if (handlerIsSetup)
        return;
    sceneDurationStopwatch->Start();
    engine::World& world = GetWorld();
    std::vector<StandPointInteraction*> found =
        world.FindObjectsOfType<StandPointInteraction>(true);
    // The order matters to StandPointNumbered, which falls back to positions in this list. Stand
    // points with equal indices keep the order in which they were found.
    std::stable_sort(found.begin(), found.end(), [](const auto* a, const auto* b) {
        return a->StandPointIndex < b->StandPointIndex;
    });
    standPoints.assign(found.begin(), found.end());
    for (VideoInteraction* video : world.FindObjectsOfType<VideoInteraction>(true))
        videoInteractions.emplace_back(video);
    for (Video360Interaction* video : world.FindObjectsOfType<Video360Interaction>(true))
        video360Interactions.emplace_back(video);
    quizInteraction = world.FindObjectOfType<Quiz>(true);

    // The listeners live in events owned by other objects, so they hold a handle rather than
    // `this` and do nothing once this component is gone.
    engine::Handle<SceneDataHandler> self(this);
    for (const auto& point : standPoints) {
        point->OnBehaviorDataCreated.AddListener([self](const OrvanaSceneBehavior& data) {
            if (self)
                self->SaveBehaviorData(data);
        });
        point->OnArrived.AddListener([self](StandPointInteraction* arrived) {
            if (self)
                self->SaveStandPointOrder(arrived);
        });
    }
    if (Quiz* sceneQuiz = quizInteraction.Get()) {
        sceneQuiz->OnChangedQuestion.AddListener([self](Quiz& shown) {
            if (self)
                self->SaveQuestionOrder(shown);
        });
    }
    handlerIsSetup = true;
}

void SceneDataHandler::SaveBehaviorData(const OrvanaSceneBehavior& data) {
    behaviors.push_back(data);
}

// Stores the one-based number, so index 0 is recorded as 1. Repeat arrivals are all kept, in
// order.
void SceneDataHandler::SaveStandPointOrder(StandPointInteraction* standPoint) {
    if (standPoint)
        standpointOrder.push_back(standPoint->StandPointIndex + 1);
}

void SceneDataHandler::SaveQuestionOrder(Quiz& quizShown) {
    questionOrder.push_back(quizShown.currentQuestionIndex + 1);
}

// With indices 0, 2 and 5, number 3 matches index 2 directly. Number 2 matches no index and falls
// back to the second entry, again index 2. Number 4 matches nothing and exceeds the list's size of
// 3, so the result is null.
StandPointInteraction* SceneDataHandler::StandPointNumbered(int number) const {
    for (const auto& point : standPoints) {
        if (point && point->StandPointIndex + 1 == number)
            return point.Get();
    }
    if (number >= 1 && number <= static_cast<int>(standPoints.size()))
        return standPoints[number - 1].Get();
    return nullptr;
}

void SceneDataHandler::CreateSceneData() {
    // The event is raised even when nothing is posted, so listeners are not left waiting. A call
    // before setup leaves dataIsSended false and does not use up the visit's one post.
    if (dataIsSended || !handlerIsSetup) {
        OnSceneDataCreated.Invoke();
        return;
    }
    // Set ahead of the offline test, so an offline visit is closed too and a later call cannot
    // post it.
    dataIsSended = true;
    // Offline, no server call is made: the visit is not posted.
    if (engine::PlayerPrefs::GetString(PrefsKey::CurrentSignInMode) == "offline") {
        OnSceneDataCreated.Invoke();
        return;
    }
    sceneDurationStopwatch->Stop();
    OrvanaSceneData data;
    data.duration = sceneDurationStopwatch->ElapsedMilliseconds();
    data.name = engine::PlayerPrefs::GetString(PrefsKey::CurrentSceneName);
    data.classroom_uid = engine::PlayerPrefs::GetString(PrefsKey::CurrentClassroomUID);

    for (const auto& point : standPoints) {
        if (point)
            point->GetSeenDuration();
    }
    // Every branded video is listed, wherever it stands among unbranded ones.
    for (const auto& handle : videoInteractions) {
        VideoInteraction* video = handle.Get();
        if (!video || !video->IsBranded)
            continue;
        // A video without a player is still listed, with a length of 0.
        const Video* player = video->VideoPlayer();
        youtube.push_back({{},
                           video->VideoTitle(),
                           video->Url(),
                           player ? player->GetVideoLength() : 0.0,
                           video->GetSeenDuration()});
    }
    for (const auto& handle : video360Interactions) {
        Video360Interaction* video = handle.Get();
        if (!video || !video->IsBranded)
            continue;
        youtube360.push_back({{},
                              video->VideoTitle(),
                              video->Url(),
                              video->GetVideoLength(),
                              video->GetSeenDuration()});
    }
    // Order counts only the arrivals that resolve to a stand point, so it has no gaps: numbers 3,
    // 9, 1 with no stand point for 9 give orders 1 and 2. A revisited stand point gets an entry
    // for each arrival.
    int order = 0;
    for (int number : standpointOrder) {
        StandPointInteraction* point = StandPointNumbered(number);
        if (!point)
            continue;
        standpoint.push_back(
            {{}, number, ++order, point->GetStandpointDuration(), point->BrandNames});
    }
    double total = 0;
    order = 0;
    for (int number : questionOrder) {
        const double duration = quizInteraction ? quizInteraction->GetQuestionDuration() : 0.0;
        questions.push_back({{}, number, ++order, duration});
        total += duration;
    }
    quiz = OrvanaSceneQuiz{{}, questions, total};

    // Copied after the loops above, so behaviour data that reaches SaveBehaviorData during
    // assembly is still included.
    data.behaviors = behaviors;
    data.youtube = youtube;
    data.youtube360 = youtube360;
    data.standpoint = standpoint;
    data.quiz = quiz;
    // Post takes the record by value, so the coroutine owns it across its wait after this function
    // has returned.
    StartTask(Post(std::move(data)));
}

// Builds the tree from its arguments alone and changes no state. Each list starts as an explicit
// array, so an empty one is written as [] and not as null.
Json SceneDataHandler::WireForm(const OrvanaSceneData& data, const std::string& email,
                                const std::string& loginTime) {
    Json scene = Json::object();
    scene["scene_name"] = data.name;
    scene["classroom_uid"] = data.classroom_uid;
    scene["duration"] = data.duration;
    scene["behaviors"] = Json::array();
    for (const OrvanaSceneBehavior& behavior : data.behaviors) {
        scene["behaviors"].push_back({{"asset", behavior.asset},
                                      {"seen_duration", behavior.seen_duration},
                                      {"interaction_count", behavior.interaction_count}});
    }
    scene["youtube"] = Json::array();
    for (const OrvanaSceneYoutube& video : data.youtube) {
        scene["youtube"].push_back({{"name", video.videoName},
                                    {"url", video.url},
                                    {"video_duration", video.video_duration},
                                    {"seen_duration", video.seen_duration}});
    }
    scene["youtube360"] = Json::array();
    for (const OrvanaSceneYoutube360& video : data.youtube360) {
        scene["youtube360"].push_back({{"name", video.name},
                                       {"url", video.url},
                                       {"video_duration", video.video_duration},
                                       {"seen_duration", video.seen_duration}});
    }
    scene["standpoint"] = Json::array();
    for (const OrvanaSceneStandpoint& visit : data.standpoint) {
        scene["standpoint"].push_back({{"id", visit.id},
                                       {"order", visit.order},
                                       {"sp_duration", visit.sp_duration},
                                       {"objects", visit.objects}});
    }
    Json questionList = Json::array();
    for (const OrvanaSceneQuestion& question : data.quiz.questions) {
        questionList.push_back({{"question_number", question.question_number},
                                {"order", question.order},
                                {"question_duration", question.question_duration}});
    }
    scene["quiz"] = {{"questions", std::move(questionList)},
                     {"total_quiz_duration", data.quiz.total_quiz_duration}};
    return Json{{"email", email}, {"login_time", loginTime}, {"scene_data", std::move(scene)}};
}

// A `leave` passed while another is waiting is discarded, not queued.
void SceneDataHandler::PostThenLeave(std::function<void()> leave) {
    if (IsLeaving())
        return;
    leaving_ = StartTask(LeaveAfterPost(std::move(leave)));
}

engine::Task SceneDataHandler::LeaveAfterPost(std::function<void()> leave) {
    CreateSceneData();
    double waited = 0;
    // Waits only if Post has set post_in_flight_ by the time CreateSceneData returns; with no post
    // running, `leave` follows at once. Unscaled time keeps the limit in real seconds even when
    // game time is slowed or stopped.
    while (post_in_flight_ && waited < kLeaveWaitSeconds) {
        co_await engine::NextFrame{};
        waited += GetWorld().GetClock().UnscaledDeltaTime();
    }
    if (post_in_flight_)
        LogHandler::WriteToViewerLog("Statistics post still running, leaving the scene");
    leave();
}

engine::Task SceneDataHandler::Post(OrvanaSceneData data) {
    // LeaveAfterPost polls this flag, so it has to be cleared on completion whatever the outcome.
    post_in_flight_ = true;
    // A quit while the post runs (closing the window) waits for it, a short while at most.
    const engine::World::QuitHold hold = GetWorld().HoldQuit();
    const Json body = WireForm(data, OrvanaDataManager::Email, OrvanaDataManager::LoginTime);
    OrvanaForm form;
    // The three top-level keys become the form's pairs; the call itself adds the surrounding
    // "data" object.
    for (const auto& [key, value] : body.items())
        form.Fill(key, value);
    auto call = CloudFunctionCall::Post(kFunction, form);
    const std::size_t bytes = CloudFunctionCall::Body(form).size();
    co_await call->Wait();
    post_in_flight_ = false;
    AnyStatisticsPosted().Invoke(bytes);
    // Failures are logged but not retried: dataIsSended stays true, so the visit is not posted
    // again.
    if (call->IsNetworkError()) {
        LogHandler::WriteToViewerLog("Network error: " + call->Text());
        AnalyticsObject::Send("Network Error", "Network Error", call->Text());
    } else if (call->IsHttpError()) {
        LogHandler::WriteToViewerLog("http Error: " + call->Text());
        AnalyticsObject::Send("Network Error", "http Error", call->Text());
    }
    OnSceneDataCreated.Invoke();
}

}  // namespace orvana

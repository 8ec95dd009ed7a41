// The video interactions on clips written at test time, frame by frame on the fixed clock: the
// time texts, watched time, restarts, the 360 state, the freeze rules and the connection checker.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/net/fake_transport.h"
#include "engine/net/http.h"
#include "engine/storage/data_directory.h"
#include "src/scene_runtime/orvana_state_manager.h"
#include "src/scene_runtime/playable_interaction_state_manager.h"
#include "src/video/video.h"
#include "src/video/video360.h"
#include "src/video/video360_interaction.h"
#include "src/video/video_interaction.h"
#include "src/video/video_speed_monitor.h"
#include "src/vr_input/bluetooth_controller_button.h"
#include "tests/support/temp_dir.h"
#include "tests/support/video_clip.h"

namespace orvana {
namespace {

// Times below an hour have two fields and times from 3600 on have three: 3725 is 1 * 3600 + 2 * 60
// + 5, so 01:02:05. Each field is padded to two digits, and a negative count reads as zero.
TEST(VideoTimeText, WritesMinutesAndSecondsBelowAnHourAndHoursFromThere) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    } cases[] = {{0, "00:00"},        {9, "00:09"},       {10, "00:10"},      {75, "01:15"},
                 {3599, "59:59"},     {3600, "01:00:00"}, {3725, "01:02:05"}, {4000, "01:06:40"},
                 {36000, "10:00:00"}, {-4, "00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(VideoTimeText(c.seconds), c.text) << c.seconds;
    // The quotient is rounded to the nearest second, not cut: 149 / 10 is 14.9 and gives 15, while
    // 144 / 10 is 14.4 and gives 14. A zero divisor gives 0.
    EXPECT_EQ(VideoSeconds(149, 10), 15);
    EXPECT_EQ(VideoSeconds(144, 10), 14);
    EXPECT_EQ(VideoSeconds(100, 0), 0);
}

// Holds the world, the clip and the containers that the flat and 360 tests share. Players and
// interactions are added by each test through the helpers, because the cases need different mixes
// of them.
class VideoSceneTest : public ::testing::Test {
protected:
    VideoSceneTest() {
        engine::DataDirectory::Configure(dir_.Path());
        clip_ = (dir_ / "clip.mp4").string();
        // The clip lasts 200 / 20 = 10 s, and the lengths, fractions and frame numbers in the
        // tests below are derived from that. ASSERT_TRUE returns from its function and cannot be
        // used in a constructor, so a failed write is recorded and the test runs on.
        EXPECT_TRUE(testsupport::WriteClip(clip_, {.fps = 20, .frames = 200, .audio = false}));
        states_ = world_.CreateGameObject("States")->AddComponent<OrvanaStateManager>();
        world_.CreateGameObject("Playable")->AddComponent<PlayableInteractionStateManager>();
        objects_ = world_.CreateGameObject("Orvana Object Container");
        interactions_ = world_.CreateGameObject("Interaction Object Container")
                            ->AddComponent<InteractionObjectContainer>();
        flat_facade_ = world_.CreateGameObject(std::string(VideoFacade::kObjectName))
                           ->AddComponent<VideoFacade>();
        facade360_ = world_.CreateGameObject("Video360 Facade")->AddComponent<Video360Facade>();
    }
    // The data directory is process-wide state, so it is cleared for the next test. This body runs
    // before the members are destroyed, so the world is torn down after the reset.
    ~VideoSceneTest() override { engine::DataDirectory::Configure({}); }

    // A flat video interaction as placement leaves it: the interaction with its "Youtube Video".
    VideoInteraction* AddFlatVideo() {
        auto* root = world_.CreateGameObject("Uploaded Video(Clone)");
        auto* interaction = root->AddComponent<VideoInteraction>();
        auto* child = world_.CreateGameObject(std::string(VideoInteraction::kPlayerObjectName),
                                              &root->GetTransform());
        auto* video = child->AddComponent<Video>();
        // One engine player is shared by the video and its platform player, and the platform
        // player is shared with the sprite. All three must point at the same objects, or the
        // button, the texts and the picture would follow different playbacks.
        video->videoPlayer = child->AddComponent<engine::VideoPlayer>();
        auto* platform = child->AddComponent<YoutubePlayer>();
        platform->videoPlayer = video->videoPlayer;
        video->youtubePlayer = platform;
        video->playPauseSprite = child->AddComponent<PlayPauseSprite>();
        video->playPauseSprite.Get()->youtubePlayer = platform;
        video->currentTimeText = world_.CreateGameObject("Current", &child->GetTransform())
                                     ->AddComponent<engine::Text>();
        video->totalTimeText =
            world_.CreateGameObject("Total", &child->GetTransform())->AddComponent<engine::Text>();
        // The sprite only raises events; these listeners carry them to the video. That is why a
        // test can pause and resume through Toggle alone.
        engine::Handle<Video> handle(video);
        video->playPauseSprite.Get()->OnPaused.AddListener([handle] { handle.Get()->Pause(); });
        video->playPauseSprite.Get()->OnResume.AddListener([handle] { handle.Get()->Resume(); });
        interaction->SetUrlAndVideoLocal(clip_, video);
        // Registration is what lets other parts reach this video: the 360 player gets the same
        // facade in Add360Player, and the 360 test expects both the stop and the hiding of this
        // root.
        flat_facade_->RegisterVideo(video);
        interactions_->RegisterInteraction(root);
        // The player child starts inactive, as a video nobody has activated yet, so the frames
        // stepped before the first gaze run with it hidden.
        child->SetActive(false);
        return interaction;
    }

    // Builds the single 360 player with its speed monitor, both on the same engine player and
    // platform player. Nothing here ties it to the interactions from Add360Video; the tests only
    // require that both are in the same world.
    Video360* Add360Player() {
        auto* object = world_.CreateGameObject("Video360");
        auto* player = object->AddComponent<Video360>();
        player->videoPlayer = object->AddComponent<engine::VideoPlayer>();
        auto* platform = object->AddComponent<YoutubePlayer>();
        platform->videoPlayer = player->videoPlayer;
        player->youtubePlayer = platform;
        player->videoFacade = flat_facade_;
        auto* monitor = object->AddComponent<VideoSpeedMonitor>();
        monitor->videoPlayer = player->videoPlayer;
        monitor->youtubePlayer = platform;
        player->speedMonitor = monitor;
        return player;
    }

    // The path is taken as given and not checked, so a test can register a video whose file does
    // not exist.
    Video360Interaction* Add360Video(const std::string& path) {
        auto* root = world_.CreateGameObject("Uploaded Video360(Clone)");
        auto* interaction = root->AddComponent<Video360Interaction>();
        interaction->SetUrlLocal(path);
        facade360_->RegisterVideo(interaction);
        interactions_->RegisterInteraction(root);
        return interaction;
    }

    // Turns seconds into whole frames of 1/60 s. The added half rounds to the nearest frame, so a
    // product that lands just below a whole number does not lose a frame: Run(0.5) is 30 steps,
    // Run(1 / 60.0) is one and Run(0) is none.
    void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i)
            world_.Step();
    }

    // Members are destroyed in reverse order, so the directory with the clip outlives the world
    // whose players read from it.
    testsupport::TempDir dir_;
    std::string clip_;
    engine::World world_;
    OrvanaStateManager* states_ = nullptr;
    engine::GameObject* objects_ = nullptr;
    InteractionObjectContainer* interactions_ = nullptr;
    VideoFacade* flat_facade_ = nullptr;
    Video360Facade* facade360_ = nullptr;
};

TEST_F(VideoSceneTest, AFlatVideoCountsWatchedTimeAcrossPausesAndShowsItsTimes) {
    auto* interaction = AddFlatVideo();
    auto* video = interaction->VideoPlayer();
    // The negative depth is there to be noticed: activation must turn it into 3, and stopping must
    // bring back -3.
    interaction->GetTransform().SetLocalScale({2, 2, -3});
    world_.Step();
    interaction->OnGazed(nullptr);
    Run(3);
    EXPECT_TRUE(video->IsInVideo());
    EXPECT_EQ(interaction->GetTransform().LocalScale().z, 3);
    EXPECT_EQ(video->totalTimeText.Get()->GetText(), "00:10");
    EXPECT_EQ(video->currentTimeText.Get()->GetText(), "00:03");
    // The two paused seconds must move neither the shown time nor the watched time.
    video->playPauseSprite.Get()->Toggle();  // pause
    Run(2);
    EXPECT_EQ(video->currentTimeText.Get()->GetText(), "00:03");
    video->playPauseSprite.Get()->Toggle();  // resume
    Run(2);
    // 3 s before the pause and 2 s after it make 5000 ms; counting the pause would give 7000. The
    // tolerance of 50 ms is three frames.
    EXPECT_NEAR(interaction->GetSeenDuration(), 5000, 50);
    EXPECT_NEAR(video->GetVideoLength(), 10000, 100);

    // A second activation restarts the video from its beginning.
    interaction->OnGazed(nullptr);
    // Half a second in, 0.5 is rounded up and shows as 00:01. Had playback gone on from the fifth
    // second, the text would be far from that.
    Run(0.5);
    EXPECT_EQ(video->currentTimeText.Get()->GetText(), "00:01");
    EXPECT_TRUE(video->IsInVideo());

    video->Stop();
    // The scale is given back inside Stop, while the text is cleared one frame later, so the two
    // checks stand on different sides of the step.
    EXPECT_EQ(interaction->GetTransform().LocalScale().z, -3);
    EXPECT_EQ(video->currentTimeText.Get()->GetText(), "00:01");  // written again on the next frame
    world_.Step();
    EXPECT_EQ(video->currentTimeText.Get()->GetText(), "");
    // The restart adds to the watched time instead of resetting it: 5000 + 500 ms.
    EXPECT_NEAR(interaction->GetSeenDuration(), 5500, 50);
}

TEST_F(VideoSceneTest, A360VideoHidesTheSceneStopsFlatVideosAndGivesTheSceneBack) {
    auto* flat = AddFlatVideo();
    auto* player = Add360Player();
    auto* a = Add360Video(clip_);
    // This one is never activated, so its missing file does not matter. It is here to show that
    // the watched time and length of one 360 video are not written to another.
    auto* b = Add360Video(clip_ + ".missing");
    // The state before the activation has to be set, since Stop is expected to return to it.
    states_->setState(std::make_shared<OrvanaNormalState>());
    world_.Step();
    flat->OnGazed(nullptr);
    Run(1);
    ASSERT_TRUE(flat->VideoPlayer()->IsInVideo());

    a->OnGazed(nullptr);
    // No frame is stepped between the gaze and these checks: the state change, the stop of the
    // flat video and the hiding all happen within OnGazed.
    EXPECT_EQ(states_->State()->Name(), "OrvanaVideo360State");
    EXPECT_FALSE(flat->VideoPlayer()->IsInVideo());
    EXPECT_FALSE(objects_->ActiveSelf());
    EXPECT_FALSE(a->GetGameObject().ActiveSelf());
    EXPECT_FALSE(flat->GetGameObject().ActiveSelf());
    Run(2);
    EXPECT_TRUE(player->IsInVideo());
    EXPECT_EQ(player->TotalTime(), 10);

    player->Stop();
    // Giving the scene back is just as immediate, so everything is checked without a step after
    // Stop.
    EXPECT_EQ(states_->State()->Name(), "OrvanaNormalState");
    EXPECT_TRUE(objects_->ActiveSelf());
    EXPECT_TRUE(a->GetGameObject().ActiveSelf());
    EXPECT_TRUE(flat->GetGameObject().ActiveSelf());
    EXPECT_NEAR(a->GetSeenDuration(), 2000, 50);
    EXPECT_NEAR(a->GetVideoLength(), 10000, 100);
    EXPECT_EQ(b->GetSeenDuration(), 0);
    EXPECT_EQ(b->GetVideoLength(), 0);
}

// Until the player plays, the pause button and its controller button take no press.
TEST_F(VideoSceneTest, ThePauseButtonAndItsControllerButtonWaitUntilThePlayerPlays) {
    auto* flat = AddFlatVideo();
    auto* player = Add360Player();
    auto* spherical = Add360Video(clip_);
    // The casts give both list elements the common base type, which the deduction of the list's
    // type needs.
    for (VideoPlayerBase* video : {static_cast<VideoPlayerBase*>(flat->VideoPlayer()),
                                   static_cast<VideoPlayerBase*>(player)}) {
        engine::GameObject* pause =
            world_.CreateGameObject("Play Pause Button", &video->GetTransform());
        video->pauseButton = pause->AddComponent<engine::Button>();
        auto* controller = pause->AddComponent<BluetoothControllerButton>();
        controller->button = video->pauseButton;
    }
    states_->setState(std::make_shared<OrvanaNormalState>());
    world_.Step();
    // The 360 player disables its controls at the end of the frame it starts in.
    const struct {
        VideoPlayerBase* video;
        InteractionObject* interaction;
        // Frames to step after the gaze before the controls are expected to be off: none for the
        // flat video, one for the 360 player.
        int frames;
    } cases[] = {{flat->VideoPlayer(), flat, 0}, {player, spherical, 1}};
    for (const auto& c : cases) {
        engine::Button* pause = c.video->pauseButton.Get();
        auto* controller = pause->GetGameObject().GetComponent<BluetoothControllerButton>();
        c.interaction->OnGazed(nullptr);
        Run(c.frames / 60.0);
        // Two separate flags of the button are checked, and the controller button has its own, so
        // disabling one of them is not enough.
        EXPECT_FALSE(pause->interactable);
        EXPECT_FALSE(pause->Enabled());
        EXPECT_FALSE(controller->Interactable);
        Run(1);
        // The controls are tied to real playback, so the test stops here if the clip did not
        // start.
        ASSERT_TRUE(c.video->videoPlayer.Get()->IsPlaying());
        EXPECT_TRUE(pause->interactable);
        EXPECT_TRUE(pause->Enabled());
        EXPECT_TRUE(controller->Interactable);
        // The flat video is stopped before the next case starts the 360 player, so each case
        // begins with nothing playing.
        c.video->Stop();
    }
}

TEST_F(VideoSceneTest, AVideoControllerPlaysSkipsStopsAndFillsItsProgress) {
    engine::GameObject* object = world_.CreateGameObject("Controlled Video");
    auto* player = object->AddComponent<engine::VideoPlayer>();
    player->url = clip_;
    auto* controller = object->AddComponent<VideoController>();
    controller->videoPlayer = player;
    controller->progressImage = object->AddComponent<engine::Image>();
    engine::Image& fill = *controller->progressImage.Get();
    controller->Play();
    Run(2.5);
    ASSERT_TRUE(player->IsPlaying());
    EXPECT_NEAR(fill.fillAmount, 0.25, 0.02) << "2.5 s of a 10 s clip";
    // Despite the name, the argument is a fraction from 0 to 1. The image follows on the next
    // step, not inside the call.
    controller->SkipToPercent(0.75);
    world_.Step();
    EXPECT_NEAR(fill.fillAmount, 0.75, 0.02);
    controller->Stop();
    world_.Step();
    EXPECT_FALSE(player->IsPlaying());
}

// Starts the 360 player directly, without an interaction or a scene state, and counts the
// monitor's events. The listeners are attached before playback so that no early event is missed.
class SpeedMonitorTest : public VideoSceneTest {
protected:
    void SetUp() override {
        player_ = Add360Player();
        monitor_ = player_->speedMonitor.Get();
        monitor_->onVideoFreeze.AddListener([this] { ++freezes_; });
        monitor_->onVideoRestore.AddListener([this] { ++restores_; });
        world_.Step();
        player_->PlayLocal(clip_);
    }
    // Changes made here go past Video360 and the monitor, which is how the tests imitate a stalled
    // or moved picture.
    engine::VideoPlayer& Engine() { return *player_->videoPlayer.Get(); }

    Video360* player_ = nullptr;
    VideoSpeedMonitor* monitor_ = nullptr;
    int freezes_ = 0;
    int restores_ = 0;
};

TEST_F(SpeedMonitorTest, AStandingPictureAfterTheFirstSecondFreezesOnceAndRestoresOnce) {
    // Leaves the clip at about 1.5 s, beyond the first second in which a standing picture is
    // ignored.
    Run(1.5);
    Engine().playbackSpeed = 0;  // playing, but no frame moves
    Run(3);
    // The picture stands for 3 s, yet one event is expected: a freeze is reported when it begins,
    // not on each check.
    EXPECT_EQ(freezes_, 1);
    EXPECT_EQ(restores_, 0);
    EXPECT_TRUE(monitor_->isFreezing);
    Engine().playbackSpeed = 1;
    Run(2);
    EXPECT_EQ(freezes_, 1);
    EXPECT_EQ(restores_, 1);
}

TEST_F(SpeedMonitorTest, NoFreezeInTheFirstSecondNorWhileTheStudentPaused) {
    // The picture is held at about 0.3 s. It stays quiet although more than 3 s pass, so the first
    // second is one of clip position, not of elapsed time.
    Run(0.3);
    Engine().playbackSpeed = 0;
    Run(3);
    EXPECT_EQ(freezes_, 0);
    Engine().playbackSpeed = 1;
    // Brings the clip to about 1.8 s, so that from here only the pausing status can hold back the
    // freeze event.
    Run(1.5);
    monitor_->SetPausingStatus(true);
    Engine().playbackSpeed = 0;
    Run(3);
    EXPECT_EQ(freezes_, 0);
}

TEST_F(SpeedMonitorTest, AfterASkipPlaybackWaitsUntilTheFrameIsWithin61FramesOfTheTarget) {
    Run(1);
    // The target is frame 100 of 200; the player stands near frame 20.
    monitor_->OnStartTrySkip(0.5);
    // The call names a target but moves nothing: playback is held back until the frame comes near
    // 0.5 * 200 = 100.
    Run(0.5);
    EXPECT_FALSE(Engine().IsPlaying());
    EXPECT_TRUE(monitor_->IsWaitingForSkip());
    // SetFrame plays the part of the seek. Frame 38 is 62 away and still waits; frame 39 is 61
    // away and resumes, so the limit itself counts as near enough.
    Engine().SetFrame(100 - 62);
    Run(0.5);
    EXPECT_FALSE(Engine().IsPlaying());
    Engine().SetFrame(100 - 61);
    Run(0.5);
    EXPECT_TRUE(Engine().IsPlaying());
    EXPECT_TRUE(monitor_->IsMonitoring());
}

TEST(VideoConnectionChecker, ReportsEachLossOnceAndReArmsOnAnAnswer) {
    auto transport = std::make_unique<engine::FakeTransport>();
    // Ownership moves to Http below, so this pointer is usable only until the transport is
    // replaced at the end.
    auto* fake = transport.get();
    engine::Http::SetTransport(std::move(transport));
    engine::World world;
    // Polling in the network phase delivers the probes' answers while frames are stepped, without
    // a wait on real time.
    world.SetNetworkPhase([] { engine::Http::Poll(0); });
    auto* checker = world.CreateGameObject("Checker")->AddComponent<VideoConnectionChecker>();
    checker->url = "http://probe.test/generate_204";
    int lost = 0;
    checker->onConnectionLost.AddListener([&] { ++lost; });
    engine::FakeReply down;
    down.connection_error = "Couldn't connect to server";
    fake->ReplyToUrl(checker->url, down, 3);
    for (int i = 0; i < 60 * 6; ++i)
        world.Step();
    EXPECT_EQ(lost, 1);
    // A status of 500 is still an answer, so it counts as a working connection and re-arms the
    // report. The failed probes after it are one new loss, which brings the count from 1 to 2.
    engine::FakeReply failing;
    failing.status = 500;
    fake->ReplyToUrl(checker->url, failing, 1);
    fake->ReplyToUrl(checker->url, down, 2);
    for (int i = 0; i < 60 * 6; ++i)
        world.Step();
    EXPECT_EQ(lost, 2);
    // The transport is process-wide, so the fake must not stay for later tests. This also ends the
    // life of the object behind the raw pointer.
    engine::Http::SetTransport(nullptr);
}

}  // namespace
}  // namespace orvana

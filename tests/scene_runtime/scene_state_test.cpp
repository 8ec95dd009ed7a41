// The scene states: what the quiz state switches off and back on, and in which order; the 360
// video state hiding and showing the placed scene; the walk to a quiz popup with the quiz timer;
// one playable interaction at a time.
#include <gtest/gtest.h>

#include "src/scene_runtime/orvana_state_manager.h"
#include "src/scene_runtime/playable_interaction_state_manager.h"
#include "src/scene_runtime/popup_interactions.h"
#include "tests/scene_runtime/pointer_fixture.h"

namespace orvana {
namespace {

using Log = std::vector<std::string>;

// Records calls instead of switching anything. All the fakes of a test write into one shared log,
// so the order of calls across different components can be compared as a single list.
class FakeGroup : public engine::Component, public IInteractionGroup {
public:
    InteractionGroupKind kind = InteractionGroupKind::StandPoints;
    std::string name;
    // Has to be set before a state change, as the methods write through it without a check. The
    // same holds for the other fakes that log.
    Log* log = nullptr;
    InteractionGroupKind GroupKind() const override { return kind; }
    void Activate() override { log->push_back("activate " + name); }
    void Deactivate() override { log->push_back("deactivate " + name); }
};

// Logs stopping and deactivating separately, because the quiz state has to do both and in that
// order.
class FakeVideos : public engine::Component, public IFlatVideoGroup {
public:
    Log* log = nullptr;
    void StopAllVideos() override { log->push_back("stop videos"); }
    void DeactivateInteraction() override { log->push_back("deactivate videos"); }
    void ActivateInteraction() override { log->push_back("activate videos"); }
};

class FakePopups : public engine::Component, public IPopupGroup {
public:
    Log* log = nullptr;
    void StopAudio() override { log->push_back("popups stop audio"); }
    void NotifyOnQuiz() override { log->push_back("popups on quiz"); }
    void NotifyOnQuizStopped() override { log->push_back("popups quiz stopped"); }
    void RescaleOnQuizBegin() override { log->push_back("popups rescale begin"); }
    void RescaleOnQuizEnd() override { log->push_back("popups rescale end"); }
};

class FakeTimer : public engine::Component, public IQuizTimer {
public:
    Log* log = nullptr;
    void StartTimer() override { log->push_back("timer start"); }
    void StopTimer() override { log->push_back("timer stop"); }
    void Pause() override { log->push_back("timer pause"); }
    void Unpause() override { log->push_back("timer unpause"); }
};

// Keeps the arguments of the last call, so a test can check that the quiz state passes on the very
// panel and timer it was built with.
class FakeScore : public engine::Component, public IQuizScore {
public:
    Log* log = nullptr;
    engine::GameObject* panel = nullptr;
    IQuizTimer* timer = nullptr;
    void RetrieveScore(engine::GameObject* quizFinished, IQuizTimer* quizTimer) override {
        log->push_back("score");
        panel = quizFinished;
        timer = quizTimer;
    }
};

// Keeps the last call with a word in front that tells the two entry points apart, since both may
// receive the same string.
class FakePlayer360 : public engine::Component, public IVideo360Player {
public:
    std::string played;
    void Play(const std::string& url) override { played = "remote " + url; }
    void PlayLocal(const std::string& path) override { played = "local " + path; }
};

// A quiz popup with its "Popup Quiz Canvas" child, as the popup template has it.
PopupQuizInteraction* QuizPopup(engine::World& world, engine::Vector3 position) {
    // The canvas gets the name that Player looks for among the popup's children. Canvas and popup
    // component are added within one build scope, with the canvas in place first.
    engine::World::BuildScope build(world);
    engine::GameObject* popup = world.CreateGameObject("Popup");
    popup->GetTransform().SetPosition(position);
    engine::GameObject* canvas =
        world.CreateGameObject(std::string(Player::kQuizCanvas), &popup->GetTransform());
    canvas->AddComponent<engine::Canvas>();
    return popup->AddComponent<PopupQuizInteraction>();
}

// Builds a scene with one fake for each part a quiz touches. The states are given only the world,
// the timer and the panel, so they have to find the groups, videos, popups and score there
// themselves.
class SceneStateTest : public ::testing::Test {
protected:
    SceneStateTest() {
        // Lasts until the end of the constructor, so the fakes have their kind, name and log
        // before the scope closes.
        engine::World::BuildScope build(world());
        states = world().CreateGameObject("States")->AddComponent<OrvanaStateManager>();
        engine::GameObject* parts = world().CreateGameObject("Parts");
        // Registered out of order: the state calls them in its own order.
        for (auto [kind, name] : {std::pair{InteractionGroupKind::CustomImages, "images"},
                                  std::pair{InteractionGroupKind::Portals, "portals"},
                                  std::pair{InteractionGroupKind::Videos360, "360"},
                                  std::pair{InteractionGroupKind::StandPoints, "stand points"}}) {
            auto* group = parts->AddComponent<FakeGroup>();
            group->kind = kind;
            group->name = name;
            group->log = &log;
        }
        world().CreateGameObject("Video Facade")->AddComponent<FakeVideos>()->log = &log;
        parts->AddComponent<FakePopups>()->log = &log;
        timer = world().CreateGameObject("Timer Controller")->AddComponent<FakeTimer>();
        timer->log = &log;
        score = parts->AddComponent<FakeScore>();
        score->log = &log;
        // Only an identity to compare: the test hands it to the quiz state and expects it back in
        // the score call.
        panel = world().CreateGameObject("Time Is Up");
    }
    engine::World& world() { return scene.world; }

    testing::PointerScene scene;
    Log log;
    OrvanaStateManager* states = nullptr;
    FakeTimer* timer = nullptr;
    FakeScore* score = nullptr;
    engine::GameObject* panel = nullptr;
};

// Compares the complete log on entry and on exit, so a missing, extra or misplaced call fails.
TEST_F(SceneStateTest, TheQuizStateSwitchesEverythingOffInOrderAndRestoresItOnExit) {
    PopupQuizInteraction* popup = QuizPopup(world(), {0, 0, 3});
    auto* quizCanvas = popup->GetTransform()
                           .Find(Player::kQuizCanvas)
                           ->GetGameObject()
                           .GetComponent<engine::Canvas>();
    auto* circle =
        world().Find(OrvanaQuizState::kCircleLoadingCanvas)->GetComponent<engine::Canvas>();
    scene.Frames(1);

    states->setState(std::make_shared<OrvanaQuizState>(world(), timer, panel));
    // The groups were registered as images, portals, 360 and stand points, yet the stand points
    // come first, so the order belongs to the state. The timer starts last, when everything else
    // is already switched off.
    EXPECT_EQ(log,
              (Log{"deactivate stand points", "deactivate portals", "stop videos",
                   "deactivate videos", "deactivate 360", "deactivate images", "popups stop audio",
                   "popups on quiz", "popups rescale begin", "timer start"}));
    EXPECT_FALSE(circle->Enabled()) << "no dwell circle during a quiz";
    EXPECT_EQ(scene.response->log, (Log{"disable"}));

    // Cleared so that the next comparison sees nothing but the calls made on leaving.
    log.clear();
    states->setState(std::make_shared<OrvanaNormalState>());
    // Follows the order of entry, except that stopping the videos and the popup audio has no
    // counterpart. The timer stops before the score is taken, so the score is worked out from a
    // timer at rest.
    EXPECT_EQ(log, (Log{"activate stand points", "activate portals", "activate videos",
                        "activate 360", "activate images", "popups quiz stopped",
                        "popups rescale end", "timer stop", "score"}));
    EXPECT_FALSE(quizCanvas->Enabled()) << "every quiz popup is hidden";
    EXPECT_EQ(score->panel, panel);
    EXPECT_EQ(score->timer, timer);
    EXPECT_TRUE(circle->Enabled());
    // The response log belongs to the scene and is not cleared, so it still holds the entry from
    // the quiz's beginning.
    EXPECT_EQ(scene.response->log, (Log{"disable", "enable"}));
}

// Replaces states by their own kind and by others. What matters is that the old state leaves
// before the new one enters.
TEST_F(SceneStateTest, AnyStateReplacesAnyOtherIncludingItsOwnKind) {
    engine::GameObject* sphere = world().CreateGameObject("Gallery Sphere");
    // Starts hidden, so the first check proves that entering the state is what shows it.
    sphere->SetActive(false);
    states->setState(std::make_shared<OrvanaBlankSkyState>(sphere));
    EXPECT_TRUE(sphere->ActiveSelf());
    // Both states hold the same sphere. If the new one entered before the old one left, the sphere
    // would end up hidden.
    states->setState(std::make_shared<OrvanaBlankSkyState>(sphere));
    EXPECT_TRUE(sphere->ActiveSelf()) << "the old one hides it, the new one shows it again";
    states->setState(std::make_shared<OrvanaQuizState>(world(), nullptr, nullptr));
    EXPECT_FALSE(sphere->ActiveSelf());
    log.clear();
    // A quiz replaces a quiz, so the log holds a full exit followed by a full entry. With a timer
    // its last line would be "timer start".
    states->setState(std::make_shared<OrvanaQuizState>(world(), nullptr, nullptr));
    EXPECT_EQ(log.back(), "popups rescale begin") << "without a timer nothing starts one";
    // Null is a valid argument: the current state is left and none takes its place.
    states->setState(nullptr);
    EXPECT_EQ(states->State(), nullptr);
    // Leaving a quiz that had no timer must work and must not hand one to the score.
    EXPECT_EQ(score->timer, nullptr);
}

// Separates entering the state from playing. The placed scene is hidden when the video is played
// and comes back when the state is left.
TEST_F(SceneStateTest, The360StateShowsOnlyTheVideoUntilItEnds) {
    engine::GameObject* objects = world().CreateGameObject("Orvana Object Container");
    auto* container = world()
                          .CreateGameObject("Interaction Object Container")
                          ->AddComponent<InteractionObjectContainer>();
    engine::GameObject* interaction = world().CreateGameObject("Portal");
    // The interaction is not a child of the object container, so it would stay visible if the
    // state hid that container alone. It has to be reached through its registration.
    container->RegisterInteraction(interaction);
    auto* player360 = world().CreateGameObject("Video360")->AddComponent<FakePlayer360>();

    auto video = std::make_shared<OrvanaVideo360State>(world(), "/media/tour.mp4");
    states->setState(video);
    EXPECT_TRUE(objects->ActiveSelf()) << "entering alone changes nothing";
    // True sends the path to PlayLocal and false sends it to Play. The string itself is passed on
    // unchanged in both cases.
    video->Play(true);
    EXPECT_EQ(player360->played, "local /media/tour.mp4");
    EXPECT_FALSE(objects->ActiveSelf());
    EXPECT_FALSE(interaction->ActiveSelf());

    states->setState(std::make_shared<OrvanaNormalState>());
    EXPECT_TRUE(objects->ActiveSelf());
    EXPECT_TRUE(interaction->ActiveSelf());

    // The same state object is entered a second time after having been left, so leaving must not
    // use it up.
    states->setState(video);
    video->Play(false);
    EXPECT_EQ(player360->played, "remote /media/tour.mp4");
}

// Uses round numbers to predict the arrival: the popup is 4 units away and the walk ends 1 unit
// before it.
TEST_F(SceneStateTest, AGradualWalkPausesTheQuizTimerAndPlacesTheCanvasOnArrival) {
    PopupQuizInteraction* popup = QuizPopup(world(), {0, 0, 4});
    scene.pointer->_moveSpeedToQuiz = 0.05f;
    scene.pointer->_distanceThresholdToQuiz = 1;
    scene.pointer->_desiredDistanceToQuizCanvas = 2;
    scene.Frames(1);
    scene.pointer->MoveToQuiz(popup);
    scene.Frames(2);
    // The pause must have happened within the first two frames, and just once although the walk
    // goes on for many more.
    EXPECT_EQ(log, (Log{"timer pause"}));
    EXPECT_TRUE(scene.pointer->IsWalking);

    // 3 units at 0.05 a frame: 60 frames.
    scene.Frames(55);
    EXPECT_TRUE(scene.pointer->IsWalking);
    // 2 + 55 frames were short of the 60 needed, and these six bring the total to 63.
    scene.Frames(6);
    EXPECT_FALSE(scene.pointer->IsWalking);
    EXPECT_EQ(log, (Log{"timer pause", "timer unpause"}));
    // The last step can end up to 0.05 beyond or before the threshold, so the tolerance is one
    // step and a little more.
    EXPECT_NEAR(scene.player->GetTransform().Position().z, 3, 0.051f);
    engine::Transform* canvas = popup->GetTransform().Find(Player::kQuizCanvas);
    EXPECT_TRUE(canvas->GetGameObject().GetComponent<engine::Canvas>()->Enabled());
    // The canvas is measured from the player and not from the popup: with the player at about 3 it
    // moves to about 5, beyond the popup at 4.
    EXPECT_NEAR(canvas->Position().z - scene.player->GetTransform().Position().z, 2, 1e-3f)
        << "the canvas is placed in front of the eye";
    EXPECT_NEAR(glm::dot(canvas->Forward(), engine::Vector3(0, 0, 1)), 1, 1e-4f)
        << "facing away from the camera, its face to the student";
}

// Covers two rules at once: a new move ends a walk in progress, and an instant move never pauses
// the timer.
TEST_F(SceneStateTest, AnInstantMoveLeavesTheTimerAloneAndASecondWalkReplacesTheFirst) {
    // Far enough away that the walk is still under way after ten frames, when the second move
    // replaces it.
    PopupQuizInteraction* first = QuizPopup(world(), {0, 0, 30});
    PopupQuizInteraction* second = QuizPopup(world(), {10, 0, 0});
    scene.Frames(1);
    scene.pointer->MoveToQuiz(first);
    scene.Frames(10);
    EXPECT_TRUE(scene.pointer->IsWalking);

    // Changed between the two moves, so the first one walks and the second one jumps.
    scene.pointer->_quizMovement = QuizMovementBehavior::INSTANT;
    scene.pointer->MoveToQuiz(second);
    scene.Frames(3);
    EXPECT_EQ(log, (Log{"timer pause", "timer unpause"}))
        << "the replaced walk gives the timer back; the instant one does not touch it";
    EXPECT_FALSE(scene.pointer->IsWalking);
    // Compared exactly, because an instant move puts the player on the popup's own position and
    // does not stop short of it.
    EXPECT_EQ(scene.player->GetTransform().Position(), engine::Vector3(10, 0, 0));
    EXPECT_EQ(scene.pointer->CurrentQuizInteraction(), second);
    // A walk still running toward the first popup would pull the player along z during these
    // frames.
    scene.Frames(60);
    EXPECT_EQ(scene.player->GetTransform().Position(), engine::Vector3(10, 0, 0))
        << "the first walk no longer moves the player";
}

class FakePlayable : public engine::Component, public PlayableInteraction {
public:
    int stopped = 0;
    void StopInteraction() override { ++stopped; }
};

// The manager remembers one interaction and stops it whenever another is announced, without
// comparing the two.
TEST_F(SceneStateTest, OnePlayableInteractionAtATime) {
    auto* manager = world()
                        .CreateGameObject("Playable Interaction State Manager")
                        ->AddComponent<PlayableInteractionStateManager>();
    auto* popupInfo = world().CreateGameObject("Info")->AddComponent<FakePlayable>();
    auto* video = world().CreateGameObject("Video")->AddComponent<FakePlayable>();
    manager->ChangeInteraction(popupInfo);
    manager->ChangeInteraction(video);
    EXPECT_EQ(popupInfo->stopped, 1) << "a video starting closes the popup";
    manager->ChangeInteraction(video);
    EXPECT_EQ(video->stopped, 1) << "the same one again is stopped before it is remembered";
    // Forgets the video without stopping it. Its count therefore stays at 1 when the popup is
    // announced next.
    manager->ClearLastInteraction();
    manager->ChangeInteraction(popupInfo);
    EXPECT_EQ(video->stopped, 1);
    EXPECT_EQ(manager->LastPlayableInteraction(), popupInfo);
}

}  // namespace
}  // namespace orvana

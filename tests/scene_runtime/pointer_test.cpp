// The pointer: the selector's two ray casts and its priority rule, the dwell that fires once per
// continuous gaze, the interactions the dwell leaves alone, and taps in each viewing mode.
#include <gtest/gtest.h>

#include <optional>

#include "engine/render/camera.h"
#include "engine/ui/pointer_input.h"
#include "src/scene_runtime/gazer.h"
#include "src/scene_runtime/orvana_object.h"
#include "src/scene_runtime/stand_point_interaction.h"
#include "src/scene_runtime/ui_raycaster.h"
#include "src/widgets/slide_movement.h"
#include "tests/scene_runtime/pointer_fixture.h"

namespace orvana {
namespace {

using testing::CountingInteraction;
using testing::PointerScene;

// The table pins the choice the gaze makes among several hits. In {4, 3, 3} the 3 at index 1 beats
// the 4, and the equal 3 after it does not replace it, so 1 is expected. An empty list must give
// -1 and not 0, so that no hit stays distinct from the first hit.
TEST(MostPrioritizedIndexTest, NearestWinsTiesAndFarHitsKeepTheEarlierEntry) {
    struct Case {
        std::vector<float> distances;
        int expected;
    };
    const Case cases[] = {
        {{}, -1},       {{1500}, 0},
        {{5, 3, 4}, 1}, {{3, 3}, 0},      // a tie keeps the earlier hit
        {{4, 3, 3}, 1}, {{999, 999}, 0},  // nothing beats the starting best: the first entry wins
        {{1200, 5}, 1}, {{999, 998.5f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.distances));
        EXPECT_EQ(MostPrioritizedIndex(c.distances), c.expected);
    }
}

// The nearer box sits on the ignored layer and the farther one on a checked layer, so the two
// casts must disagree about the same ray. That is how the test tells the list of hits apart from
// the single hit.
TEST(SelectorTest, GazeTakesTheNearerHitAndTheSingleHitHonoursLayersAndTag) {
    PointerScene scene;
    engine::GameObject* far = scene.Box("Far", {0, 0, 8});
    engine::GameObject* near = scene.Box<void>("Near", {0, 0, 4});
    near->SetLayer(engine::LayerMask::kPhysicIgnored);
    // The mask is the inverse of one layer bit, so it leaves out just that layer. The single cast
    // then passes through the box at 4 and ends on the box at 8.
    scene.selector->LayerToCheck = ~engine::LayerMask::Of(engine::LayerMask::kPhysicIgnored);
    scene.Frames(1);
    scene.selector->Check({{0, 0, 0}, {0, 0, 1}});

    ASSERT_EQ(scene.selector->GetSelections().size(), 2u) << "all hits see every layer";
    EXPECT_EQ(&scene.selector->GetMostPrioritizedSelection()->GetGameObject(), near);
    ASSERT_NE(scene.selector->GetSelection(), nullptr);
    EXPECT_EQ(&scene.selector->GetSelection()->GetGameObject(), far)
        << "the single hit skips the layers it does not check";

    // Only the tag changes between these checks. The far box was found a moment ago, is lost when
    // a tag is demanded, and comes back once it carries that tag, so the layer filter cannot be
    // the cause.
    scene.selector->TagToCheck = "Interaction";
    scene.selector->Check({{0, 0, 0}, {0, 0, 1}});
    EXPECT_EQ(scene.selector->GetSelection(), nullptr) << "the hit lacks the tag";
    far->SetTag("Interaction");
    scene.selector->Check({{0, 0, 0}, {0, 0, 1}});
    EXPECT_NE(scene.selector->GetSelection(), nullptr);

    // A ray turned backwards meets no box. The list must be emptied by such a check, and an empty
    // list has to end in a null selection rather than in a look at its first entry.
    scene.selector->Check({{0, 0, 0}, {0, 0, -1}});
    EXPECT_TRUE(scene.selector->GetSelections().empty());
    EXPECT_EQ(scene.selector->GetMostPrioritizedSelection(), nullptr);
}

// The first check fills both results while the way is clear. The second runs with a panel at 2 in
// front of the box at 8, so any difference comes from the panel.
TEST(SelectorTest, RestingOnUiEmptiesTheSingleHitAndKeepsThePreviousHits) {
    PointerScene scene;
    scene.Box("Interaction", {0, 0, 8});
    scene.Frames(1);
    scene.selector->Check({{0, 0, 0}, {0, 0, 1}});
    ASSERT_NE(scene.selector->GetSelection(), nullptr);

    engine::GameObject* panel = scene.Box<void>("Panel", {0, 0, 2});
    panel->SetLayer(engine::LayerMask::kUI);
    scene.Frames(1);
    scene.selector->Check({{0, 0, 0}, {0, 0, 1}});
    EXPECT_TRUE(scene.selector->UIBlockRaycast);
    EXPECT_EQ(scene.selector->GetSelection(), nullptr);
    // The list still holds the one hit of the earlier check and no entry for the panel. While
    // UIBlockRaycast is set, the list therefore tells what was seen before, not what the ray meets
    // now.
    ASSERT_EQ(scene.selector->GetSelections().size(), 1u);
    EXPECT_EQ(scene.selector->GetSelections()[0]->GetGameObject().Name(), "Interaction");
}

// A full dwell takes two seconds. The waits add up to 1, 1.9 and 2.1 seconds, so the interaction
// must stay silent just before the limit and have fired just after it.
TEST(DwellTest, FiresOncePerContinuousGazeAndAgainOnlyAfterLookingAway) {
    PointerScene scene;
    auto* target = scene.Box("Target", {0, 0, 5})->GetComponent<CountingInteraction>();
    scene.Seconds(1);
    // One second of two fills the circle by half. The tolerance leaves room for a frame or so of
    // difference in when the timer starts.
    EXPECT_NEAR(scene.Fill(), 0.5f, 0.02f);
    scene.Seconds(0.9);
    EXPECT_EQ(target->gazed, 0);
    scene.Seconds(0.2);
    EXPECT_EQ(target->gazed, 1);
    EXPECT_EQ(target->by, scene.pointer);
    EXPECT_TRUE(scene.pointer->StillGazingSameObject());
    EXPECT_TRUE(engine::PointerInput::Gaze(scene.world).overInteraction) << "the reticle shows it";

    scene.Seconds(5);
    EXPECT_EQ(target->gazed, 1) << "continuing to gaze does not fire again";
    // The circle is empty again after firing; it neither stays full nor starts a second round
    // while the gaze rests on the same object.
    EXPECT_EQ(scene.Fill(), 0);

    // Looking straight up meets nothing, and a single frame of that is enough to end the gaze and
    // to arm the target again.
    scene.Look({0, 1, 0});
    scene.Frames(1);
    EXPECT_EQ(scene.pointer->CurrentGazedObject(), nullptr);
    EXPECT_FALSE(engine::PointerInput::Gaze(scene.world).overInteraction);
    scene.Look({0, 0, 1});
    // The wait stops 0.1 seconds short of a full dwell. If any time from the first gaze had been
    // kept, the target would already have fired a second time here.
    scene.Seconds(1.9);
    EXPECT_EQ(target->gazed, 1) << "back again: a new full dwell";
    scene.Seconds(0.2);
    EXPECT_EQ(target->gazed, 2);
}

// The view spends 1.5 seconds on each box, 3 in all, which is more than one dwell. Neither may
// fire, because the time belongs to the object and is not carried over. Another 0.6 seconds bring
// the second box to 2.1.
TEST(DwellTest, MovingToAnotherObjectRestartsTheDwell) {
    PointerScene scene;
    auto* first = scene.Box("First", {0, 0, 5})->GetComponent<CountingInteraction>();
    auto* second = scene.Box("Second", {5, 0, 0})->GetComponent<CountingInteraction>();
    scene.Seconds(1.5);
    scene.Look({1, 0, 0});
    scene.Seconds(1.5);
    EXPECT_EQ(first->gazed + second->gazed, 0);
    scene.Seconds(0.6);
    EXPECT_EQ(first->gazed, 0);
    EXPECT_EQ(second->gazed, 1);
}

TEST(DwellTest, PlainObjectsAndObjectMenuInteractionsNeverFillTheCircle) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. It lets each row
        // build its box with a different template argument.
        engine::GameObject* (*make)(PointerScene&);
    };
    const Case cases[] = {
        {"plain",
         [](PointerScene& s) {
             return s.Box<void>("Plain", {0, 0, 5});
         }},
        {"pickup",
         [](PointerScene& s) {
             return s.Box<PickupInteraction>("Pickup", {0, 0, 5});
         }},
        {"explode",
         [](PointerScene& s) {
             return s.Box<ExplodeAnimationInteraction>("Explode", {0, 0, 5});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh scene, so no gaze or timer from the row before can leak into this
        // one.
        PointerScene scene;
        engine::GameObject* box = c.make(scene);
        float most = 0;
        // The highest fill is kept over all the frames. Looking only at the end would miss a
        // circle that had filled, fired and emptied again in between.
        for (int i = 0; i < 180; ++i) {
            scene.Frames(1);
            most = std::max(most, scene.Fill());
        }
        EXPECT_EQ(most, 0);
        // The pointer does know what it looks at. The empty circle therefore comes from the kind
        // of object and not from a ray that missed the box.
        EXPECT_EQ(scene.pointer->CurrentGazedObject(), box);
        EXPECT_EQ(scene.pointer->TimeSinceFirstGaze(), 0);
    }
}

// The interaction is on the root, while the box that the ray can hit belongs to the child. The
// dwell can only start if the pointer searches upwards from the object it hit.
TEST(DwellTest, AChildOfAnInteractionActivatesItAndTheCircleFacesTheEye) {
    PointerScene scene;
    engine::GameObject* root = scene.world.CreateGameObject("Root");
    root->GetTransform().SetPosition({0, 0, 6});
    auto* stand = root->AddComponent<StandPointInteraction>();
    engine::GameObject* child = scene.Box<void>("Marker", {0, 0, 5});
    child->GetTransform().SetParent(&root->GetTransform());
    // The view runs from the origin along +z, so a distance of 3 must put the circle at (0, 0, 3),
    // in front of the marker.
    scene.pointer->_desiredDistanceToLoadingCircle = 3;
    scene.Seconds(1);

    const engine::Transform& circle = scene.pointer->LoadingCircle->GetTransform();
    EXPECT_NEAR(glm::distance(circle.Position(), engine::Vector3(0, 0, 3)), 0, 1e-4f);
    EXPECT_NEAR(scene.pointer->LoadingCircle->GetComponent<engine::RectTransform>()->sizeDelta.x,
                90, 1e-3f);
    // Both directions have length one, so a dot product of 1 means that they are the same. The
    // view goes along +z, and a circle facing it must point along -z.
    EXPECT_NEAR(glm::dot(circle.Forward(), engine::Vector3(0, 0, -1)), 1, 1e-4f)
        << "the circle looks at the camera";
    EXPECT_GT(scene.Fill(), 0.4f);
    (void)stand;
}

TEST(DwellTest, TheEyeIsTheMainCameraWhenTheScreenHasOne) {
    PointerScene scene;
    auto* ahead = scene.Box("Ahead", {0, 0, 5})->GetComponent<CountingInteraction>();
    auto* right = scene.Box("Right", {5, 0, 0})->GetComponent<CountingInteraction>();
    engine::GameObject* camera =
        scene.world.CreateGameObject("Main Camera", &scene.player->GetTransform());
    // The tag alone marks this object as the main camera here; it gets no camera component. The
    // pointer only needs its transform.
    camera->SetTag("MainCamera");
    // The player goes on facing the first box while its child turns to +x. Which box fires thus
    // shows whose direction the ray took.
    camera->GetTransform().SetLocalRotation(engine::math::LookRotation({1, 0, 0}));
    scene.Seconds(2.1);
    EXPECT_EQ(ahead->gazed, 0);
    EXPECT_EQ(right->gazed, 1) << "the head turned the camera, not the player";
}

// Three seconds are well past a full dwell. The empty circle shows in addition that the timer does
// not even run, so there is no stored time that could fire at once later.
TEST(DwellTest, NothingHappensBeforeTheSceneLoadHasFinished) {
    PointerScene scene;
    scene.pointer->gazeBeforeSceneLoad = false;
    auto* target = scene.Box("Target", {0, 0, 5})->GetComponent<CountingInteraction>();
    scene.Seconds(3);
    EXPECT_EQ(target->gazed, 0);
    EXPECT_EQ(scene.Fill(), 0);
}

// One press: down on the first frame, up on the next; `moveTo` drags touch 0 in between. The
// pointer stays where the finger lifts.
void Tap(PointerScene& scene, engine::Vector2 from, std::optional<engine::Vector2> moveTo = {}) {
    engine::Input& input = scene.world.GetInput();
    input.SetPointerPosition(from);
    // The touch and the primary press are set together in the same frame, so code that reads
    // either one sees the same press begin.
    input.SetTouches({{0, from, {0, 0}, engine::Touch::Phase::Began}});
    input.SetPrimaryPressed(true);
    scene.Frames(1);
    // A drag adds a frame of its own, which makes the press three frames long instead of two. The
    // whole way is covered in one step, so the touch's delta is the full offset from the start.
    if (moveTo) {
        input.SetPointerPosition(*moveTo);
        input.SetTouches({{0, *moveTo, *moveTo - from, engine::Touch::Phase::Moved}});
        scene.Frames(1);
    }
    // The touch simply vanishes in the frame in which the primary press ends. The release must be
    // read from the press going up, since no touch with an ended phase is sent.
    input.SetTouches({});
    input.SetPrimaryPressed(false);
    scene.Frames(1);
}

TEST(TapTest, HeadsetSelectsOnThePressMagicWindowOnTheRelease) {
    for (bool headset : {true, false}) {
        SCOPED_TRACE(headset ? "headset" : "magic window");
        PointerScene scene;
        scene.Box("Globe", {0, 0, 5});
        scene.pointer->SetInVR(headset);
        scene.Frames(1);
        scene.world.GetInput().SetPrimaryPressed(true);
        scene.Frames(1);
        // In the headset both entries, the deselect and the select, are there while the button is
        // still down. In the magic window nothing may be logged yet.
        EXPECT_EQ(scene.response->log.size(), headset ? 2u : 0u);
        scene.world.GetInput().SetPrimaryPressed(false);
        scene.Frames(1);
        // The gaze leaves its own selection as the current one, so a tap first deselects it.
        EXPECT_EQ(scene.response->log,
                  (std::vector<std::string>{"deselect Globe", "select Globe"}));
    }
}

// The length of the straight line counts, and reaching the radius is enough to drop the tap. (124,
// 132) is 24 and 32 away, which makes exactly 40, so it is dropped although neither axis reaches
// 40. (120, 120) is about 28.3 away and still selects, although its two offsets add up to 40.
TEST(TapTest, TouchRotationDropsATapThatMovedAsFarAsTheSwipeRadius) {
    struct Case {
        engine::Vector2 to;
        bool selects;
    };
    // Radius 40 pixels from (100, 100).
    const Case cases[] = {
        {{139, 100}, true}, {{140, 100}, false}, {{124, 132}, false}, {{120, 120}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.to.x) + "," + ::testing::PrintToString(c.to.y));
        PointerScene scene;
        scene.Box("Globe", {0, 0, 5});
        scene.pointer->_isNonGyro = true;
        scene.pointer->_desiredSwipeRadius = 40;
        scene.Frames(1);
        Tap(scene, {100, 100}, c.to);
        // The gaze itself writes nothing to the log, so an empty log after the tap means that the
        // tap was dropped.
        EXPECT_EQ(!scene.response->log.empty(), c.selects);
    }
}

// The flat screen with its pointer: the player's eye is the main camera, 1280 x 720 pixels.
engine::Vector2 WithPointer(PointerScene& scene, engine::Vector3 point) {
    engine::World::BuildScope build(scene.world);
    engine::GameObject* eye = scene.world.CreateGameObject("Eye", &scene.player->GetTransform());
    eye->SetTag(engine::Camera::kMainCameraTag);
    eye->AddComponent<engine::Camera>();
    scene.world.CreateGameObject("Pointer")->AddComponent<engine::PointerInput>();
    // The screen size has to be known before the next line, because the pixel of a point depends
    // on it.
    scene.world.GetInput().SetScreenSize(1280, 720);
    // The result is dereferenced directly, so `point` must be one that has a pixel, such as a
    // point in front of the eye.
    return *engine::PointerView(scene.world).PixelOf(point);
}

TEST(TapTest, OnTheFlatScreenATapSelectsAndActivatesWhatIsUnderTheFingerAndNothingOnTheSky) {
    PointerScene scene;
    auto* globe = scene.Box("Globe", {0, 0, 5})->GetComponent<CountingInteraction>();
    auto* moon_interaction = scene.Box("Moon", {2, 0, 5})->GetComponent<CountingInteraction>();
    // The helper also builds the eye and the pointer, so it has to run before the first frame,
    // even though only the pixel is used afterwards.
    const engine::Vector2 moon = WithPointer(scene, {2, 0, 5});
    scene.Frames(1);
    Tap(scene, moon);
    // The gaze in the centre of view rests on the globe; the tap is the finger's.
    EXPECT_EQ(scene.response->log, (std::vector<std::string>{"deselect Globe", "select Moon"}));
    EXPECT_EQ(moon_interaction->gazed, 1) << "as a touch on a phone activates what it touches";
    EXPECT_EQ(moon_interaction->by, scene.pointer);
    // A tap on the gazed globe activates it at once; its dwell then waits for the gaze to leave.
    Tap(scene, {640, 360});
    scene.Seconds(3);
    EXPECT_EQ(globe->gazed, 1);
    // The log is cleared so that the entries of the two earlier taps do not mix with what the tap
    // on the sky adds.
    scene.response->log.clear();
    Tap(scene, {5, 700});
    EXPECT_EQ(scene.response->log, std::vector<std::string>{"deselect Globe"});
    EXPECT_EQ(moon_interaction->gazed + globe->gazed, 2) << "the sky activates nothing";
}

TEST(TapTest, ATapOnAControlOverAnInteractionPressesOnlyTheControl) {
    PointerScene scene;
    scene.Box("Globe", {0, 0, 5});
    scene.Box("Moon", {2, 0, 5});
    const engine::Vector2 moon = WithPointer(scene, {2, 0, 5});
    // The overlay button adds 1 and the option in the world adds 10. A total of 11 therefore
    // proves one press of each; two presses of the same button would give 2 or 20.
    int clicks = 0;
    // An overlay button in the middle of the screen, over the globe.
    engine::GameObject* canvas = scene.world.CreateGameObject("Overlay");
    canvas->AddComponent<engine::Canvas>()->renderMode =
        engine::Canvas::RenderMode::ScreenSpaceOverlay;
    engine::GameObject* menu = scene.world.CreateGameObject("Menu", &canvas->GetTransform());
    menu->AddComponent<engine::RectTransform>()->sizeDelta = {100, 100};
    menu->AddComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });
    // A world-space option on the way to the moon.
    engine::GameObject* board = scene.world.CreateGameObject("Board");
    board->AddComponent<engine::Canvas>();
    // The board lies on the line from the eye to the moon: at depth 4 of 5, the moon's x of 2
    // becomes 1.6. Moving either one without the other would let the tap miss the option.
    board->GetTransform().SetPosition({1.6f, 0, 4});
    engine::GameObject* option = scene.world.CreateGameObject("Option", &board->GetTransform());
    option->AddComponent<engine::RectTransform>()->sizeDelta = {60, 60};
    option->AddComponent<engine::Button>()->onClick.AddListener([&] { clicks += 10; });
    scene.Frames(1);
    // This is the centre of the 1280 x 720 screen, where the overlay button covers the globe.
    Tap(scene, {640, 360});
    Tap(scene, moon);
    EXPECT_EQ(clicks, 11);
    EXPECT_TRUE(scene.response->log.empty()) << "neither tap selects what lies behind";
    // The option gone (the menu faded out), a tap there reaches the moon again.
    // (The gaze rests on the overlay button in the centre, so it holds no selection to leave.)
    option->SetActive(false);
    // The same pixel as before is tapped, and only the option's state has changed, so the option
    // alone had kept the moon from being selected.
    Tap(scene, moon);
    EXPECT_EQ(scene.response->log, std::vector<std::string>{"select Moon"});
}

TEST(UIRaycasterTest, HighlightsOnlyTheButtonTheViewRestsOn) {
    PointerScene scene;
    auto* highlight = scene.player->AddComponent<UIRaycaster>();
    auto button = [&](const char* name, engine::Vector3 at) {
        engine::GameObject* object = scene.Box<void>(name, at);
        object->SetLayer(engine::LayerMask::kUI);
        auto* image = object->AddComponent<engine::Image>();
        auto* widget = object->AddComponent<engine::Button>();
        // This ties the button's highlight to the image that the helper returns. The colour checks
        // below read that same image.
        widget->targetGraphic = image;
        auto* custom = object->AddComponent<CustomButton>();
        custom->button = widget;
        return image;
    };
    engine::Image* next = button("Next", {0, 0, 3});
    engine::Image* prev = button("Prev", {3, 0, 0});
    scene.Box<void>("Wall", {-3, 0, 0});  // not on the UI layer
    // The buttons above keep their default colours, so a fresh button supplies the expected
    // highlight without a fixed number in the test.
    const engine::Color lit = engine::Button().highlightedColor;
    scene.Frames(1);
    EXPECT_EQ(next->color, lit);
    EXPECT_EQ(highlight->CurrentUI(), next->GetComponent<CustomButton>());
    scene.Look({1, 0, 0});
    scene.Frames(1);
    EXPECT_EQ(next->color, engine::Color{}) << "back to its normal look";
    EXPECT_EQ(prev->color, lit);
    // The ray now meets the wall. A hit off the UI layer must clear the highlight just as a miss
    // would.
    scene.Look({-1, 0, 0});
    scene.Frames(1);
    EXPECT_EQ(prev->color, engine::Color{});
    EXPECT_EQ(highlight->CurrentUI(), nullptr);
}

TEST(GazerTest, SelectsWhatItsSingleHitFindsEveryFrameOnceStarted) {
    for (bool atStartup : {true, false}) {
        SCOPED_TRACE(atStartup);
        PointerScene scene;
        // The scene's own pointer is switched off, so that the gazer is the only one selecting.
        scene.pointer->SetEnabled(false);
        engine::GameObject* eye = scene.world.CreateGameObject("Gazer");
        eye->AddComponent<EyeRayProvider>();
        eye->AddComponent<RaycastBasedSelector>();
        auto* response = eye->AddComponent<testing::RecordingResponse>();
        // The gazer shares its object with the ray provider, the selector and the response. None
        // of them is assigned to it here, so they have to stay on the same object.
        auto* gazer = eye->AddComponent<Gazer>();
        gazer->GazeAtStartup = atStartup;
        scene.Box<void>("Globe", {0, 0, 5});
        // The first frame logs one select. The second logs a deselect and a select for the same
        // object, because the selection is made anew each frame and not only when the target
        // changes.
        scene.Frames(2);
        if (!atStartup) {
            EXPECT_TRUE(response->log.empty());
            continue;
        }
        EXPECT_EQ(response->log,
                  (std::vector<std::string>{"select Globe", "deselect Globe", "select Globe"}));
        EXPECT_EQ(gazer->CurrentSelection()->Name(), "Globe");
    }
}

}  // namespace
}  // namespace orvana

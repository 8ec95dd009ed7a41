// Holding, turning and putting back a pickable object; the pick-up count; the exploded and
// assembled poses and the default animation through the object's animator.
#include <gtest/gtest.h>

#include "engine/services/vr_device.h"
#include "tests/scene_runtime/object_fixture.h"

namespace orvana {
namespace {

using testing::MoveClip;

// Each test gets a new fixture object, so the scene from ObjectScene is rebuilt every time. The VR
// device is different: it is reached through static calls and outlives a test, which is why it is
// reset on both sides. SetUp adds the one thing the base scene lacks, a pick-up option wired to
// its button, and the tests then drive that option through PickUp, direct calls or simulated
// presses.
struct ObjectHandlingTest : ::testing::Test, testing::ObjectScene {
    engine::Button* pick_button = nullptr;
    PickupObject* pickup = nullptr;

    void SetUp() override {
        engine::VrDevice::Reset();
        {
            // The option and its button are created and connected inside one build scope, which
            // closes before the first frame is stepped, so no frame runs with pickupButton unset.
            engine::World::BuildScope build(world);
            pickup = MakeOption<PickupObject>(nullptr, "Pick Up", &pick_button);
            pickup->pickupButton = pick_button;
        }
        Frames(1);
    }
    // A test may leave the headset switched on, and that setting would otherwise carry over into
    // the next test in the same process.
    void TearDown() override { engine::VrDevice::Reset(); }

    // Follows the steps of a user: select, hover, click, leave. The hover must come before the
    // click, because a click without it picks nothing up. ASSERT_TRUE leaves just this helper when
    // it fails, so the calling test carries on after the failure is recorded.
    void PickUp(engine::GameObject* object) {
        pickup->SetSelectedObject(object);
        pickup->OnPointerEnter();
        ASSERT_TRUE(pick_button->Click());
        pickup->OnPointerExit();
    }
};

// A full circle in 24 seconds is 15 degrees per second, so 6 seconds give 90 degrees and 18 more
// complete the turn. Two distances are tried to show that the holding distance comes from the
// object's own PickupDistance.
TEST_F(ObjectHandlingTest, HeldAtItsDistanceCentredAheadAndTurningAFullCircleIn24Seconds) {
    for (float distance : {1.5f, 3.0f}) {
        engine::GameObject* rock = Object("Rock", true);
        rock->GetComponent<PickupInteraction>()->PickupDistance = distance;
        PickUp(rock);
        EXPECT_EQ(rock->GetTransform().Parent(), &eye->GetTransform());
        EXPECT_FALSE(rock->GetTransform()
                         .Find("Part")
                         ->GetGameObject()
                         .GetComponent<engine::MeshCollider>()
                         ->Enabled())
            << "rays pass through a held object";
        Frames(2);
        // While held, the rock is a child of the eye, so its local position is already relative to
        // the eye and the eye's height of 1.6 drops out. The box reaches from 0 to 1 above its
        // origin, so centring it puts the origin at y = -0.5.
        const engine::Vector3 held = rock->GetTransform().LocalPosition();
        EXPECT_NEAR(held.z, distance, 1e-3);
        EXPECT_NEAR(held.y, -0.5f, 1e-3) << "the visual centre, not the origin, is at eye level";
        EXPECT_TRUE(pickup->isGrabbed && pickup->isProcessingObject);

        // Taken after the object has settled in the hand, so the angles below measure the turning
        // alone and not the 30 degree yaw it had on the shelf.
        const engine::Quaternion start = rock->GetTransform().LocalRotation();
        Seconds(6);
        // Multiplying by the inverse of the start leaves just the rotation made since then, and
        // its angle is converted from radians to degrees.
        EXPECT_NEAR(
            glm::degrees(glm::angle(glm::inverse(start) * rock->GetTransform().LocalRotation())),
            90, 1.0);
        Seconds(18);
        // A quaternion and its negative describe the same rotation, and a full turn can end on the
        // negative one. The absolute dot product is 1 in both cases.
        EXPECT_NEAR(std::abs(glm::dot(start, rock->GetTransform().LocalRotation())), 1, 1e-3)
            << "a full circle in 24 seconds";
        pickup->PickupSelectedObject();
    }
}

// Position and rotation are compared for exact equality, not within a tolerance, so a place
// recomputed with small rounding errors would show up here. Three rounds also reveal any drift
// that adds up from one put-back to the next.
TEST_F(ObjectHandlingTest, EveryPickUpCountsAndPuttingBackRestoresTheExactPlace) {
    engine::GameObject* rock = Object("Rock", true);
    const engine::Vector3 position = rock->GetTransform().Position();
    const engine::Quaternion rotation = rock->GetTransform().Rotation();
    std::vector<std::string> actions;
    // The report is shared through a static accessor and the lambda refers to a local vector, so
    // the listener has to be removed before the test returns.
    auto id = ObjectHandlingReport::Handled().AddListener(
        [&](const std::string& name, std::string_view action, int count) {
            actions.push_back(name + " " + std::string(action) + " " + std::to_string(count));
        });
    for (int i = 0; i < 3; ++i) {
        PickUp(rock);
        Seconds(1);
        Tap();  // a short tap in the flat view puts it back
        EXPECT_EQ(rock->GetTransform().Parent(), &shelf->GetTransform());
        EXPECT_EQ(rock->GetTransform().Position(), position);
        EXPECT_EQ(rock->GetTransform().Rotation(), rotation);
        EXPECT_FALSE(pickup->isGrabbed || pickup->isProcessingObject);
    }
    ObjectHandlingReport::Handled().RemoveListener(id);
    EXPECT_EQ(rock->GetComponent<PickupInteraction>()->PickupTimes, 3);
    EXPECT_TRUE(rock->GetTransform()
                    .Find("Part")
                    ->GetGameObject()
                    .GetComponent<engine::MeshCollider>()
                    ->Enabled());
    // Three rounds of two reports each make six entries, and indexes 4 and 5 belong to the third
    // round. Putting back repeats the count of the pick-up before it and does not raise it.
    ASSERT_EQ(actions.size(), 6u);
    EXPECT_EQ(actions[4], "Rock picked-up 3");
    EXPECT_EQ(actions[5], "Rock put-back 3");
}

// In the flat view the length of the press decides, and at 60 frames per second 7 frames last
// about 117 ms while 5 last about 83 ms, one on each side of the 100 ms limit. In the headset the
// object goes back while the press is still down, so length plays no part.
TEST_F(ObjectHandlingTest, PressesThatPutBackAndPressesThatDoNot) {
    engine::GameObject* rock = Object("Rock", true);
    PickUp(rock);
    Frames(2);
    Tap(7);  // over 100 ms in the flat view: a long press keeps it
    EXPECT_EQ(pickup->HeldObject(), rock);
    Tap(5);  // 83 ms
    EXPECT_EQ(pickup->HeldObject(), nullptr);

    engine::VrDevice::SetEnabled(true);  // in the headset the press itself puts it back
    PickUp(rock);
    Frames(2);
    world.GetInput().SetPrimaryPressed(true);
    Frames(1);
    EXPECT_EQ(pickup->HeldObject(), nullptr);
    world.GetInput().SetPrimaryPressed(false);
    Frames(1);
}

// The shell is moved to the other side of the shelf, so the two objects have different places and
// a rock returned to the wrong one would be noticed. The second pick-up calls the option directly,
// with no put-back in between.
TEST_F(ObjectHandlingTest, PickingUpAnotherObjectPutsTheFirstBackFirst) {
    engine::GameObject* rock = Object("Rock", true);
    engine::GameObject* shell = Object("Shell", true);
    shell->GetTransform().SetLocalPosition({-1, 0, 0});
    const engine::Vector3 rock_place = rock->GetTransform().Position();
    PickUp(rock);
    Frames(2);
    pickup->SetSelectedObject(shell);
    pickup->PickupSelectedObject();
    EXPECT_EQ(pickup->HeldObject(), shell);
    EXPECT_EQ(rock->GetTransform().Parent(), &shelf->GetTransform());
    EXPECT_EQ(rock->GetTransform().Position(), rock_place);
    EXPECT_EQ(shell->GetTransform().Parent(), &eye->GetTransform());
}

TEST_F(ObjectHandlingTest, OnlyAPickableObjectShowsThePickUpButtonAndAHoverIsNeeded) {
    pickup->SetSelectedObject(Object("Volcano", false));
    EXPECT_FALSE(pick_button->GetGameObject().ActiveSelf());
    engine::GameObject* rock = Object("Rock", true);
    pickup->SetSelectedObject(rock);
    EXPECT_TRUE(pick_button->GetGameObject().ActiveSelf());
    pick_button->Click();  // the pointer is not on the option: a stray click picks nothing up
    EXPECT_EQ(pickup->HeldObject(), nullptr);
}

// Both animation options live in one scene and receive the same selection through Select, so a
// test can check which controls an object brings up. The expected numbers follow from MoveClip,
// which moves the child linearly over one second.
struct ExplodeTest : ::testing::Test, testing::ObjectScene {
    engine::Toggle* toggle = nullptr;
    ExplodeObject* explode = nullptr;
    engine::Button* play_button = nullptr;
    PlayObjectDefaultAnimation* play = nullptr;

    void SetUp() override {
        {
            engine::World::BuildScope build(world);
            explode = MakeOption<ExplodeObject>(nullptr, "Explode", &toggle);
            explode->toggle = toggle;
            play = MakeOption<PlayObjectDefaultAnimation>(nullptr, "Play", &play_button);
            play->button = play_button;
        }
        Frames(1);
    }
    void Select(engine::GameObject* object) {
        explode->SetSelectedObject(object);
        play->SetSelectedObject(object);
    }
    // Local position is what the clip's channel drives, so the place of the object on the shelf
    // does not enter into the result.
    engine::Vector3 PartOf(engine::GameObject* object) {
        return object->GetTransform().Find("Part")->LocalPosition();
    }
};

// The part travels 2 units in one second, so y equals twice the seconds played. After the reversal
// it goes from 2 to 1 in 0.5 s, back up to 1.5 in 0.25 s, and down to 0 in 0.75 s of the last
// second. The 0.05 tolerance covers one frame of travel, about 0.033.
TEST_F(ExplodeTest, TheToggleExplodesAndAssemblesThroughTheAnimator) {
    engine::GameObject* microscope = Object("Microscope", false, {MoveClip("Explode", {0, 2, 0})});
    Select(microscope);
    ASSERT_TRUE(toggle->GetGameObject().ActiveSelf());
    EXPECT_FALSE(play_button->GetGameObject().ActiveSelf()) << "no \"Default\" parameter";

    toggle->SetIsOn(true);
    Seconds(0.5);
    EXPECT_NEAR(PartOf(microscope).y, 1, 0.05) << "on its way apart";
    Seconds(1);
    EXPECT_NEAR(PartOf(microscope).y, 2, 1e-4) << "the exploded pose holds";
    EXPECT_TRUE(microscope->GetComponent<engine::Animator>()->GetBool("Explode"));

    // Another object selected meanwhile, then the exploded one again: the toggle shows it on.
    explode->SetSelectedObject(Object("Heart", false, {MoveClip("Beat", {0, 0.1f, 0})}));
    EXPECT_FALSE(toggle->GetGameObject().ActiveSelf()) << "no explode parameter";
    // This second object has the same name as the exploded one but was never exploded. The toggle
    // shows off for it and on for the first, so the state belongs to the object and is not
    // remembered by name.
    explode->SetSelectedObject(Object("Microscope", false, {MoveClip("Explode", {0, 2, 0})}));
    EXPECT_FALSE(toggle->IsOn());
    explode->SetSelectedObject(microscope);
    EXPECT_TRUE(toggle->IsOn());

    toggle->SetIsOn(false);
    Seconds(0.5);
    EXPECT_NEAR(PartOf(microscope).y, 1, 0.05) << "on its way back";
    toggle->SetIsOn(true);  // turned round half way: from where it stands, not from an end
    Seconds(0.25);
    EXPECT_NEAR(PartOf(microscope).y, 1.5f, 0.05);
    toggle->SetIsOn(false);
    Seconds(1);
    EXPECT_NEAR(PartOf(microscope).y, 0, 1e-4) << "assembled";
}

// "Default" moves the part 3 units along x in one second, so half a second gives 1.5, and the
// "Explode" clip on the same animator would show on y instead.
TEST_F(ExplodeTest, TheDefaultAnimationPlaysFromItsStart) {
    engine::GameObject* engine_model =
        Object("Engine", false, {MoveClip("Explode", {0, 2, 0}), MoveClip("Default", {3, 0, 0})});
    Select(engine_model);
    ASSERT_TRUE(play_button->GetGameObject().ActiveSelf());
    ASSERT_TRUE(play_button->Click());
    Seconds(0.5);
    EXPECT_NEAR(PartOf(engine_model).x, 1.5f, 0.1f);
    ASSERT_TRUE(play_button->Click());
    // No frame is stepped between the second click and this check, so the click itself has to put
    // the part back at the start of the clip.
    EXPECT_NEAR(PartOf(engine_model).x, 0, 1e-4) << "from its start again";
    EXPECT_EQ(engine_model->GetComponent<engine::Animator>()->CurrentClip(), "Default");

    play->SetSelectedObject(Object("Rock", true));
    EXPECT_FALSE(play_button->GetGameObject().ActiveSelf()) << "no animator";
}

}  // namespace
}  // namespace orvana

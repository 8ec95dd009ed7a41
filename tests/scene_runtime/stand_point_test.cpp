// Stand points: the ordered path offers only the neighbours of where the student stands, legacy
// stand points are all offered, walks take distance / speed on the fixed clock and wait for each
// other, and visits are timed for the viewing statistics.
#include <vector>

#include "src/scene_runtime/orvana_object.h"
#include "tests/scene_runtime/interaction_fixture.h"

namespace orvana::testing {
namespace {

using StandPointTest = InteractionTest;

// Keeps the order of the list it is given. The ordered test passes a list sorted by index, so its
// expected values can be written in ascending order.
std::vector<int> OfferedIndices(const std::vector<StandPointInteraction*>& path) {
    std::vector<int> offered;
    for (StandPointInteraction* standPoint : path) {
        if (InteractionTest::Selectable(standPoint))
            offered.push_back(standPoint->StandPointIndex);
    }
    return offered;
}

// Walks the path from end to end, since the first and last stand points have one neighbour and
// those between have two.
TEST_F(StandPointTest, OrderedPathOffersOnlyTheNeighboursOfTheCurrentStandPoint) {
    // Registered out of order: the path follows the indices.
    std::vector<StandPointInteraction*> path(4);
    // Each stand point goes into the slot of its index, whatever the order of creation. The
    // positions are 1 to 4 along x, one unit apart.
    for (int index : {2, 0, 3, 1})
        path[index] = MakeStandPoint(index, 1.0f + index);
    // Called once all the stand points exist, as the path and the choice between ordered and
    // legacy are worked out from them.
    standPoints->Initialize();
    EXPECT_TRUE(standPoints->useOrderedStandPoint);
    EXPECT_EQ(OfferedIndices(path), std::vector<int>({0})) << "at the start only the first";
    EXPECT_TRUE(Visible(path[0]));
    EXPECT_FALSE(Visible(path[1]));

    const struct {
        int arriveAt;
        std::vector<int> offered;
    } steps[] = {{0, {1}}, {1, {0, 2}}, {2, {1, 3}}, {3, {2}}};
    // The steps build on each other: each walk starts where the last one ended and goes to a stand
    // point that was just offered.
    for (const auto& step : steps) {
        WalkTo(path[step.arriveAt]);
        EXPECT_EQ(standPoints->CurrentStandPoint(), path[step.arriveAt]);
        EXPECT_EQ(OfferedIndices(path), step.offered) << "arrived at " << step.arriveAt;
        EXPECT_FALSE(Visible(path[step.arriveAt])) << "the marker stood on is hidden";
    }
}

// An index of -1 marks a stand point without a place in an order. With no order there are no
// neighbours, so everything but the current one is offered.
TEST_F(StandPointTest, LegacyStandPointsAreAllOfferedAndTheOneLeftBehindComesBack) {
    StandPointInteraction* a = MakeStandPoint(-1, 1);
    StandPointInteraction* b = MakeStandPoint(-1, -1);
    standPoints->Initialize();
    EXPECT_FALSE(standPoints->useOrderedStandPoint);
    EXPECT_TRUE(Selectable(a) && Visible(a) && Selectable(b) && Visible(b));

    WalkTo(a);
    EXPECT_FALSE(Selectable(a) || Visible(a)) << "current: neither selectable nor seen";
    WalkTo(b);
    EXPECT_TRUE(Selectable(a) && Visible(a)) << "A is offered again";
    EXPECT_FALSE(Visible(b)) << "B's marker is hidden on arrival";
}

// The first target is 2 units along x from the start, and the second is 3 units along z from the
// first. At 1 unit per second the arrivals are due after 2 and 5 seconds.
TEST_F(StandPointTest, AWalkOfTwoUnitsTakesTwoSecondsAndASecondWalkWaitsForTheFirst) {
    StandPointInteraction* near = MakeStandPoint(-1, 2);
    StandPointInteraction* far = MakeStandPoint(-1, 2, 3);
    standPoints->Initialize();
    std::vector<double> arrivals;
    for (StandPointInteraction* standPoint : {near, far})
        standPoint->OnArrived.AddListener(
            [&](StandPointInteraction*) { arrivals.push_back(Now()); });

    const double start = Now();
    near->OnGazed(player);
    Frames(10);
    EXPECT_TRUE(player->IsWalking);
    EXPECT_FALSE(Selectable(near)) << "cannot be activated again during the walk";
    EXPECT_TRUE(Visible(near));
    far->OnGazed(player);  // waits: the student is still walking
    // The limit of 600 steps is ten seconds at 60 steps a second, twice what both walks need. It
    // ends the loop if a walk never arrives.
    for (int i = 0; i < 600 && arrivals.size() < 2; ++i)
        world.Step();

    // An assertion, because the checks below read both entries.
    ASSERT_EQ(arrivals.size(), 2u);
    // Within the frames the task takes to start and to see t reach 1.
    EXPECT_NEAR(arrivals[0] - start, 2.0, 2.5 / 60) << "1 unit per second";
    EXPECT_NEAR(arrivals[1] - arrivals[0], 3.0, 2.5 / 60) << "from where the first walk ended";
    EXPECT_FALSE(player->IsWalking);
    const engine::Vector3 at = player->GetTransform().Position();
    EXPECT_NEAR(at.x, 2, 0.02);
    EXPECT_NEAR(at.z, 3, 0.02);
    EXPECT_NEAR(at.y, 1.6f, 1e-4) << "the eye stays above the marker";
    // The activation that had to wait is reported as well, so there is one event for each of the
    // two gazes.
    EXPECT_EQ(analytics->Events().size(), 2u);
}

// The visitor has a Player component of its own, so the component alone does not entitle an object
// to walk. A refused gaze is not reported to analytics either.
TEST_F(StandPointTest, OnlyThePlayerObjectWalks) {
    StandPointInteraction* standPoint = MakeStandPoint(-1, 2);
    standPoints->Initialize();
    engine::GameObject* other = world.CreateGameObject("Visitor");
    standPoint->OnGazed(other->AddComponent<Player>());
    EXPECT_FALSE(standPoint->IsWalkingHere());
    EXPECT_TRUE(analytics->Events().empty());
}

// Makes two visits of known length to one stand point, then checks the list of visits, their sum
// and the records made for each brand name.
TEST_F(StandPointTest, VisitsAreTimedOneByOneAndTheSeenDurationCoversThemAll) {
    StandPointInteraction* a = MakeStandPoint(-1, 0.5f);
    StandPointInteraction* b = MakeStandPoint(-1, -0.5f);
    // The repeated name is deliberate input: every entry gets its own record, but the pickups of
    // "Sun" may be counted only once.
    a->BrandNames = {"Sun", "Sun", "Moon"};
    standPoints->Initialize();
    auto* pickup = world.CreateGameObject("Sun")->AddComponent<PickupInteraction>();
    pickup->PickupName = "Sun";
    pickup->PickupTimes = 2;

    // A visit lasts from the arrival here to the arrival at the next stand point.
    for (double visit : {3.0, 5.0}) {
        WalkTo(a);
        // The markers are 1 unit apart, so a visit of 3 seconds is 2 seconds of standing and 1 of
        // walking. Durations are kept in milliseconds, which makes it 3000.
        Seconds(visit - 1);  // the walk to B takes one more second
        WalkTo(b);
    }
    ASSERT_EQ(a->StandpointDurations().size(), 2u);
    EXPECT_NEAR(a->StandpointDurations()[0], 3000, 20);
    EXPECT_NEAR(a->StandpointDurations()[1], 5000, 20);

    std::vector<OrvanaSceneBehavior> behaviors;
    a->OnBehaviorDataCreated.AddListener(
        [&](const OrvanaSceneBehavior& behavior) { behaviors.push_back(behavior); });
    // Adds the visits up, 3000 + 5000, and also sends out one record for each brand name. The
    // listener therefore has to be attached before this call.
    EXPECT_NEAR(a->GetSeenDuration(), 8000, 40);
    ASSERT_EQ(behaviors.size(), 3u);
    EXPECT_EQ(behaviors[0].asset, "Sun");
    EXPECT_EQ(behaviors[0].interaction_count, 2);
    EXPECT_EQ(behaviors[1].interaction_count, 0) << "a pickup counts for one name only";
    EXPECT_EQ(behaviors[2].asset, "Moon");
    EXPECT_EQ(behaviors[2].interaction_count, 0);
    EXPECT_DOUBLE_EQ(behaviors[1].seen_duration, behaviors[0].seen_duration);

    // The finished visits in order, then the running one (B, where the student stands now).
    EXPECT_DOUBLE_EQ(a->GetStandpointDuration(), a->StandpointDurations()[0]);
    // Each call moves on to the next finished visit, so an extra call before this one would shift
    // the result.
    EXPECT_DOUBLE_EQ(a->GetStandpointDuration(), a->StandpointDurations()[1]);
    Seconds(1);
    EXPECT_NEAR(b->GetStandpointDuration(), 1000, 20);
}

// Interrupts a walk halfway, the case in which a player could be left marked as walking with
// nothing to end it.
TEST_F(StandPointTest, HidingTheStandPointsDuringAWalkFreesThePlayer) {
    MakeStandPoint(0, 0);
    StandPointInteraction* next = MakeStandPoint(1, 0, 4);
    standPoints->Initialize();
    WalkTo(standPoints->StandPoints()[0].Get());
    next->OnGazed(player);
    // Half a second into a walk of 4 units, so the arrival is still far off.
    Frames(30);
    ASSERT_TRUE(player->IsWalking);
    standPoints->Deactivate();  // the quiz begins
    // No frame runs after Deactivate, so the player must be freed within the call itself.
    EXPECT_FALSE(player->IsWalking);
    standPoints->Activate();
    // The interrupted walk never arrived, so index 0 is still the current stand point and index 1
    // is again its neighbour.
    EXPECT_TRUE(Selectable(next)) << "offered again after the quiz";
}

}  // namespace
}  // namespace orvana::testing

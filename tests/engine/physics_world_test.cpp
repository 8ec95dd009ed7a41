// Ray casts against colliders: shapes, scale and rotation, layers, distances, all hits, what
// takes part in the collision world and when it follows its objects.
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::GameObject;
using engine::LayerMask;
using engine::Mesh;
using engine::MeshCollider;
using engine::PhysicsWorld;
using engine::Ray;
using engine::RaycastHit;
using engine::SphereCollider;
using engine::Vector3;
using engine::World;

// The tests aim along +z from the origin and place targets by z. A collider of depth 1 centred at
// z is therefore met at z - 0.5, for example 4.5 for one at 5. Most of the expected distances
// below come from this sum.
constexpr Vector3 kForward{0, 0, 1};

// A closed cube of side 1 around the origin, twelve triangles.
std::shared_ptr<const Mesh> CubeMesh() {
    auto mesh = std::make_shared<Mesh>();
    // The three bits of i choose the signs of x, y and z, so vertex 5 (binary 101) is (0.5, -0.5,
    // 0.5). The indices below rely on this numbering.
    for (int i = 0; i < 8; ++i)
        mesh->positions.push_back(
            {i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    // Every six indices make one face from two triangles: z = -0.5, z = 0.5, y = -0.5, y = 0.5, x
    // = -0.5, x = 0.5. Both z faces are split along a diagonal through their centre (0-3 and 4-7),
    // so a ray down the axis runs through an edge shared by two triangles.
    mesh->indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                     2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    return mesh;
}

// A 2 by 2 square in the plane y + z = 0, centred on the origin.
std::shared_ptr<const Mesh> SlopeMesh() {
    auto mesh = std::make_shared<Mesh>();
    // In each corner y and z cancel out, and the centre lies on the origin, so a ray along z
    // through the object's position meets the surface exactly at that position, whatever the
    // scale.
    mesh->positions = {{-1, -1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, 1, -1}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty world,
// and counts of colliders or shapes begin at zero.
class PhysicsWorldTest : public ::testing::Test {
protected:
    // Pose and layer are set before the caller adds a collider. The collider thus joins at its
    // final place, and tests that use Box can cast straight away without a sync.
    GameObject* Place(const std::string& name, Vector3 position, int layer = 0) {
        GameObject* object = world.CreateGameObject(name);
        object->GetTransform().SetPosition(position);
        object->SetLayer(layer);
        return object;
    }
    BoxCollider* Box(const std::string& name, Vector3 position, int layer = 0) {
        return Place(name, position, layer)->AddComponent<BoxCollider>();
    }
    // Each object made here is called "Mesh", so a test with several of them has to tell them
    // apart by where it casts, or by the returned collider.
    MeshCollider* MeshAt(Vector3 position, std::shared_ptr<const Mesh> mesh, bool convex = false) {
        auto* collider = Place("Mesh", position)->AddComponent<MeshCollider>();
        collider->sharedMesh = std::move(mesh);
        collider->convex = convex;
        // The mesh and the convex flag are assigned after the component was added, and changed
        // settings count from the next sync. A caller that alters the scale afterwards has to sync
        // once more.
        physics().SyncTransforms();
        return collider;
    }
    PhysicsWorld& physics() { return PhysicsWorld::Of(world); }

    // The name of the nearest object hit, or "" on a miss.
    std::string Nearest(Ray ray, float distance = PhysicsWorld::kInfinity,
                        LayerMask mask = LayerMask::DefaultRaycastLayers()) {
        RaycastHit hit;
        // The hit is read only when the cast succeeded. Returning a name lets one expectation
        // cover both the miss and the identity of the object.
        return physics().Raycast(ray, hit, distance, mask) ? hit.GetGameObject()->Name() : "";
    }

    World world;
};

TEST_F(PhysicsWorldTest, EachShapeIsHitOnItsSurfaceAndMissedBesideIt) {
    // Every shape spans z from 4.5 to 5.5 on the axis and x from -0.5 to 0.5.
    struct Case {
        std::string shape;
        std::function<Collider*(GameObject*)> add;
    };
    // The mesh cases assign their mesh after the component exists, which is why the loop syncs
    // before it casts.
    std::vector<Case> cases = {
        {"box", [](GameObject* o) { return o->AddComponent<BoxCollider>(); }},
        {"sphere", [](GameObject* o) { return o->AddComponent<SphereCollider>(); }},
        {"capsule", [](GameObject* o) { return o->AddComponent<CapsuleCollider>(); }},
        {"concave mesh",
         [](GameObject* o) {
             auto* c = o->AddComponent<MeshCollider>();
             c->sharedMesh = CubeMesh();
             return c;
         }},
        {"convex mesh",
         [](GameObject* o) {
             auto* c = o->AddComponent<MeshCollider>();
             c->sharedMesh = CubeMesh();
             c->convex = true;
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const bool solid = c.shape != "concave mesh";
        // All the shapes stand at the same spot, so each gets a world of its own; otherwise an
        // earlier shape would answer the casts meant for a later one.
        World local;
        GameObject* object = local.CreateGameObject(c.shape);
        object->GetTransform().SetPosition({0, 0, 5});
        Collider* collider = c.add(object);
        PhysicsWorld& physics = PhysicsWorld::Of(local);
        physics.SyncTransforms();

        RaycastHit hit;
        // An assertion rather than an expectation: after a miss the checks on the hit's contents
        // would mean nothing.
        ASSERT_TRUE(physics.Raycast(Ray{{0, 0, 0}, kForward}, hit));
        EXPECT_EQ(hit.GetCollider(), collider);
        EXPECT_EQ(hit.GetTransform(), &object->GetTransform());
        // Convex casts are exact on flat faces and within 2 mm on curved ones.
        EXPECT_NEAR(hit.distance, 4.5f, 2e-3f);
        ExpectVectorNear(hit.point, {0, 0, 4.5f}, 2e-3f);
        ExpectVectorNear(hit.normal, {0, 0, -1});

        EXPECT_FALSE(physics.Raycast(Ray{{0.6f, 0, 0}, kForward}, hit)) << "beside it";
        EXPECT_FALSE(physics.Raycast(Ray{{0, 0, 0}, {0, 0, -1}}, hit)) << "behind";
        EXPECT_FALSE(physics.Raycast(Ray{{0, 0, 0}, {1, 0, 0}}, hit)) << "across";

        // Off the axis the surface turns: curved shapes' normals follow it.
        ASSERT_TRUE(physics.Raycast(Ray{{0.3f, 0, 0}, kForward}, hit));
        if (c.shape == "sphere" || c.shape == "capsule") {
            // With radius 0.5 and the ray 0.3 off the axis, the surface lies sqrt(0.25 - 0.09) =
            // 0.4 in front of the centre. That puts the hit at 5 - 0.4 = 4.6, and the normal is
            // (0.3, 0, -0.4) / 0.5 = (0.6, 0, -0.8).
            ExpectVectorNear(hit.normal, {0.6f, 0, -0.8f});
            EXPECT_NEAR(hit.distance, 4.6f, 2e-3f);
        } else {
            ExpectVectorNear(hit.normal, {0, 0, -1});
        }

        // A ray from inside a solid shape does not hit it; a mesh is only its surface.
        for (float start : {4.8f, 5.0f}) {
            // One start is off the centre and one exactly on it. From either, the concave cube is
            // met on its far face at 5.5, seen from within, so back faces must count for meshes.
            bool hits = physics.Raycast(Ray{{0, 0, start}, kForward}, hit);
            EXPECT_EQ(hits, !solid) << "from z " << start;
            if (hits) {
                EXPECT_NEAR(hit.point.z, 5.5f, 1e-3f);
            }
            // The ray leaves the concave cube through the diagonal shared by two triangles, so a
            // size of 1 also requires that the collider is not listed twice.
            EXPECT_EQ(physics.RaycastAll(Ray{{0, 0, start}, kForward}).size(), solid ? 0u : 1u);
        }
    }
}

TEST_F(PhysicsWorldTest, ShapesFollowTheWorldScaleAndRotationOfTheirObject) {
    GameObject* parent = Place("Parent", {0, 0, 10});
    parent->GetTransform().SetLocalScale({1, 1, 4});
    // The child keeps its own scale of 1 and sits on the parent, so its box takes the parent's
    // stretch alone: z runs from 10 - 2 to 10 + 2, and the front is at 8.
    GameObject* child = world.CreateGameObject("Child", &parent->GetTransform());
    auto* box = child->AddComponent<BoxCollider>();
    physics().SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Ray{{0, 0, 0}, kForward}, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f) << "stretched along z by the parent";

    // Turned a quarter about Y, the long axis lies along x.
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    physics().SyncTransforms();
    ASSERT_TRUE(physics().Raycast(Ray{{0, 0, 0}, kForward}, hit));
    // After the quarter turn the box is 4 long in x (-2 to 2) and 1 deep in z (9.5 to 10.5). The
    // next two casts, at 1.9 and 2.1, close in on its end at 2.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_TRUE(physics().Raycast(Ray{{1.9f, 0, 0}, kForward}, hit));
    EXPECT_FALSE(physics().Raycast(Ray{{2.1f, 0, 0}, kForward}, hit));

    // The centre is an offset in the object's scaled, turned space.
    box->center = {0, 0, 0.25f};  // a quarter of the local z, i.e. one unit along world x
    physics().SyncTransforms();
    // The offset is multiplied by the scale before it is turned: 0.25 * 4 = 1, so the box now
    // covers x from -1 to 3. The point 2.9 has come inside, while -1.9, inside before the shift,
    // has gone out.
    EXPECT_TRUE(physics().Raycast(Ray{{2.9f, 0, 0}, kForward}, hit));
    EXPECT_FALSE(physics().Raycast(Ray{{-1.9f, 0, 0}, kForward}, hit));

    // A sphere grows by its largest scale component.
    auto* sphere = Place("Ball", {0, 0, 20})->AddComponent<SphereCollider>();
    sphere->GetTransform().SetLocalScale({1, 3, 1});
    physics().SyncTransforms();
    // The cast starts at z 15, beyond the box near 10. The radius is 0.5 * 3 = 1.5, which puts the
    // front of the ball at 18.5, and 18.5 - 15 = 3.5.
    ASSERT_TRUE(physics().Raycast(Ray{{0, 0, 15}, kForward}, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

TEST_F(PhysicsWorldTest, ScaledMeshesKeepTheirShapeAndTrueNormals) {
    // The three meshes are 20 apart in y, so each ray meets one of them. Every mesh was already
    // synced at scale 1 by MeshAt; the scales set here must therefore reach shapes that exist.
    MeshCollider* cube = MeshAt({0, 0, 10}, CubeMesh());
    cube->GetTransform().SetLocalScale({1, 1, 4});
    MeshCollider* hull = MeshAt({0, -20, 10}, CubeMesh(), true);
    hull->GetTransform().SetLocalScale({1, 1, 4});
    MeshCollider* slope = MeshAt({0, 20, 5}, SlopeMesh());
    slope->GetTransform().SetLocalScale({1, 2, 1});
    physics().SyncTransforms();

    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Ray{{0, 0, 0}, kForward}, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
    ExpectVectorNear(hit.normal, {0, 0, -1});

    ASSERT_TRUE(physics().Raycast(Ray{{0, -20, 0}, kForward}, hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f) << "the convex hull is scaled as well";
    ExpectVectorNear(hit.normal, {0, 0, -1});

    // Stretched along y, the plane y + z = 0 becomes y + 2z = 0: its normal tilts towards z.
    ASSERT_TRUE(physics().Raycast(Ray{{0, 20, 0}, kForward}, hit));
    EXPECT_EQ(hit.GetCollider(), slope);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    // Normals do not scale like points. The unscaled normal is along (0, 1, 1); dividing by the
    // scale gives (0, 1/2, 1), which is along (0, 1, 2) with length sqrt(5). Multiplying by the
    // scale would give (0, 2, 1), the wrong tilt. The minus sign turns the normal against a ray
    // that travels towards +z.
    ExpectVectorNear(hit.normal, -Vector3(0, 1, 2) / std::sqrt(5.0f));

    // Seen from the other side the normal faces the ray again.
    ASSERT_TRUE(physics().Raycast(Ray{{0, 20, 10}, -kForward}, hit));
    ExpectVectorNear(hit.normal, Vector3(0, 1, 2) / std::sqrt(5.0f));
}

TEST_F(PhysicsWorldTest, LayersAndMasksChooseWhatACastSees) {
    // Along the ray the boxes come in the order Ignored (1), Default (2), UI (4), NoPhysics (6).
    // Each mask below takes away nearer boxes, so the name returned shows which layers were let
    // through.
    Box("Default", {0, 0, 2}, LayerMask::NameToLayer("Default"));
    Box("Ignored", {0, 0, 1}, LayerMask::NameToLayer("Ignore Raycast"));
    Box("UI", {0, 0, 4}, LayerMask::NameToLayer("UI"));
    Box("NoPhysics", {0, 0, 6}, LayerMask::NameToLayer("PhysicIgnored"));
    Ray ray{{0, 0, 0}, kForward};

    EXPECT_EQ(Nearest(ray), "Default") << "the default mask skips \"Ignore Raycast\" only";
    EXPECT_EQ(Nearest(ray, 100, LayerMask::Everything()), "Ignored");
    EXPECT_EQ(Nearest(ray, 100, LayerMask::GetMask({"UI"})), "UI");
    world.Find("UI")->SetTag("Interaction");
    RaycastHit tagged;
    ASSERT_TRUE(physics().Raycast(ray, tagged, 100, LayerMask::GetMask({"UI"})));
    EXPECT_EQ(tagged.GetGameObject()->Tag(), "Interaction") << "a hit's tag is its object's";
    // The UI box wins because it is nearer, not because of the order in which the mask names its
    // layers.
    EXPECT_EQ(Nearest(ray, 100, LayerMask::GetMask({"PhysicIgnored", "UI"})), "UI");
    EXPECT_EQ(Nearest(ray, 100, ~LayerMask::GetMask({"Default", "Ignore Raycast", "UI"})),
              "NoPhysics");
    EXPECT_EQ(Nearest(ray, 100, LayerMask{}), "");
    // With the default mask all boxes but the one on "Ignore Raycast" are listed, which leaves
    // three of the four.
    EXPECT_EQ(physics().RaycastAll(ray, 100).size(), 3u);

    // The layer is read when casting, so a move to another layer counts at once.
    world.Find("Default")->SetLayer(LayerMask::kPhysicIgnored);
    // No sync stands between the layer change and this cast. The object is still named "Default",
    // but its new layer is outside the mask, so the ray goes on to the UI box.
    EXPECT_EQ(Nearest(ray, 100, LayerMask::GetMask({"Default", "UI"})), "UI");
}

TEST(LayerMaskTest, NamesAndMasks) {
    for (std::string name : {"Default", "Ignore Raycast", "UI", "PhysicIgnored"}) {
        int layer = LayerMask::NameToLayer(name);
        ASSERT_GE(layer, 0) << name;
        EXPECT_EQ(LayerMask::LayerToName(layer), name);
        EXPECT_EQ(LayerMask::GetMask({name}), LayerMask::Of(layer));
    }
    // Unknown and empty names give -1, which callers have to check before using the result as a
    // layer number.
    EXPECT_EQ(LayerMask::NameToLayer("Water"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    // Number 31 is a valid layer that has no name, and 32 is just past the range; both give an
    // empty name.
    EXPECT_EQ(LayerMask::LayerToName(31), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    // A name that is not known adds no bit, and the known names beside it still count.
    EXPECT_EQ(LayerMask::GetMask({"UI", "nonsense"}), LayerMask::Of(LayerMask::kUI));
    // Even the mask of everything denies numbers outside 0 to 31. Shifting a 32-bit value by such
    // a count would be undefined in C++, so the range has to be settled before any bit is looked
    // at.
    for (int outside : {-1, 32, 1000})
        EXPECT_FALSE(LayerMask::Everything().Contains(outside)) << outside;
}

TEST_F(PhysicsWorldTest, MaximumDistanceAndDegenerateRays) {
    Box("Target", {0, 0, 5});
    struct Case {
        Ray ray;
        float distance;
        bool hits;
    };
    const float nan = std::nanf("");
    // The box's front is at 4.5, so 4.6 and 4.4 sit on either side of it. NaN needs cases of its
    // own because every ordered comparison with it is false: a check such as distance <= 0 would
    // let it through. A zero direction cannot be normalised.
    std::vector<Case> cases = {
        {{{0, 0, 0}, kForward}, 4.6f, true},
        {{{0, 0, 0}, kForward}, 4.4f, false},
        {{{0, 0, 0}, {0, 0, 7}}, 4.6f, true},  // the direction's length does not matter
        {{{0, 0, 0}, kForward}, PhysicsWorld::kInfinity, true},
        {{{0, 0, -1e6f}, kForward}, PhysicsWorld::kInfinity, true},
        {{{0, 0, 0}, kForward}, 0, false},
        {{{0, 0, 0}, kForward}, -1, false},
        {{{0, 0, 0}, kForward}, nan, false},
        {{{0, 0, 0}, {0, 0, 0}}, 10, false},
        {{{0, 0, 0}, {0, 0, nan}}, 10, false},
        {{{nan, 0, 0}, kForward}, 10, false},
        {{{0, 0, PhysicsWorld::kInfinity}, -kForward}, 10, false},
    };
    for (const Case& c : cases) {
        // The trace shows z parts alone, so the case with NaN in the origin's x reads as origin z
        // 0, direction z 1, distance 10.
        SCOPED_TRACE(::testing::Message() << "origin z " << c.ray.origin.z << ", direction z "
                                          << c.ray.direction.z << ", distance " << c.distance);
        RaycastHit hit;
        EXPECT_EQ(physics().Raycast(c.ray, hit, c.distance), c.hits);
        // Both kinds of cast must agree on every limit and on every ray that is refused.
        EXPECT_EQ(physics().RaycastAll(c.ray, c.distance).size(), c.hits ? 1u : 0u);
    }
    RaycastHit far;
    ASSERT_TRUE(physics().Raycast(Ray{{0, 0, -1e6f}, kForward}, far));
    // Near one million, neighbouring floats are 0.0625 apart, so the usual tolerance of a
    // thousandth could not be met; one unit is allowed instead.
    EXPECT_NEAR(far.distance, 1e6f + 4.5f, 1.0f);
}

TEST_F(PhysicsWorldTest, AllHitsGiveEveryColliderOnceWithItsNearestHit) {
    Box("Near", {0, 0, 2});
    MeshAt({0, 0, 6}, CubeMesh());  // the ray crosses two of its triangles
    Box("Far", {0, 0, 9}, LayerMask::kUI);
    Box("Aside", {3, 0, 4});
    Box("Beyond", {0, 0, 30});
    // "Aside" covers x from 2.5 to 3.5 and is passed by, and "Beyond" begins at 29.5, past the
    // limit of 20. Three colliders remain.
    std::vector<RaycastHit> hits = physics().RaycastAll(Ray{{0, 0, 0}, kForward}, 20);
    ASSERT_EQ(hits.size(), 3u);
    // Keying by name keeps the test free of the order in which hits are returned. A collider
    // listed twice would fold into one entry and fail the size check below.
    std::map<std::string, float> distances;
    for (const RaycastHit& hit : hits)
        distances[hit.GetGameObject()->Name()] = hit.distance;
    ASSERT_EQ(distances.size(), 3u) << "each collider once";
    EXPECT_NEAR(distances["Near"], 1.5f, 1e-3f);
    EXPECT_NEAR(distances["Mesh"], 5.5f, 1e-3f) << "the entry face, not the exit";
    EXPECT_NEAR(distances["Far"], 8.5f, 1e-3f);

    EXPECT_EQ(physics().RaycastAll(Ray{{0, 0, 0}, kForward}, 20, LayerMask::GetMask({"UI"})).size(),
              1u);
    EXPECT_TRUE(physics().RaycastAll(Ray{{0, 5, 0}, kForward}, 20).empty());
}

TEST_F(PhysicsWorldTest, DisabledAndInactiveCollidersAreNotHit) {
    BoxCollider* box = Box("Target", {0, 0, 5});
    GameObject* parent = Place("Parent", {0, 0, 0});
    // The parent stands at the origin without turn or scale, so taking it as parent leaves the box
    // where it was.
    box->GetTransform().SetParent(&parent->GetTransform());
    Ray ray{{0, 0, 0}, kForward};
    ASSERT_EQ(Nearest(ray), "Target");

    box->SetEnabled(false);
    // Switching a collider off or on works without a sync, unlike a change of pose.
    EXPECT_EQ(Nearest(ray), "");
    EXPECT_TRUE(physics().RaycastAll(ray).empty());
    box->SetEnabled(true);
    EXPECT_EQ(Nearest(ray), "Target");

    parent->SetActive(false);
    EXPECT_EQ(Nearest(ray), "");
    // Moved while inactive, it comes back where it now is.
    parent->GetTransform().SetPosition({0, 0, 10});
    parent->SetActive(true);
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(ray, hit));
    // Nothing syncs explicitly here, so the collider has to pick up its pose as it rejoins. The
    // child is 5 ahead of a parent now at 10, and 15 - 0.5 = 14.5.
    EXPECT_NEAR(hit.distance, 14.5f, 1e-3f);

    // A collider made on an inactive object joins when the object becomes active.
    GameObject* hidden = Place("Hidden", {0, 0, 1});
    hidden->SetActive(false);
    hidden->AddComponent<SphereCollider>();
    // The hidden sphere would be met at 0.5, far ahead of the target, so hitting "Target" shows
    // that it has not joined yet.
    EXPECT_EQ(Nearest(ray), "Target");
    hidden->SetActive(true);
    EXPECT_EQ(Nearest(ray), "Hidden");
}

TEST_F(PhysicsWorldTest, DestroyedObjectsLeaveTheWorldAndHitsForgetThem) {
    Box("Target", {0, 0, 5});
    Box("Behind", {0, 0, 8});
    // This hit is kept past the death of its collider. It must then answer with null rather than
    // with a pointer to something destroyed, so code that stores hits has to test for null.
    RaycastHit kept;
    ASSERT_TRUE(physics().Raycast(Ray{{0, 0, 0}, kForward}, kept));
    EXPECT_EQ(physics().ColliderCount(), 2u);
    world.Destroy(world.Find("Target"));
    world.Step();
    EXPECT_EQ(physics().ColliderCount(), 1u);
    EXPECT_EQ(Nearest(Ray{{0, 0, 0}, kForward}), "Behind");
    EXPECT_EQ(kept.GetCollider(), nullptr);
    EXPECT_EQ(kept.GetGameObject(), nullptr);

    // Removing only the collider component does the same.
    world.Destroy(world.Find("Behind")->GetComponent<BoxCollider>());
    world.Step();
    EXPECT_EQ(physics().ColliderCount(), 0u);
    EXPECT_EQ(Nearest(Ray{{0, 0, 0}, kForward}), "");
}

TEST_F(PhysicsWorldTest, ScreenSwitchEmptiesTheWorldButKeepsSurvivors) {
    world.RegisterScreen("Next",
                         [](World& w) { w.CreateGameObject("New")->AddComponent<BoxCollider>(); });
    Box("Old", {0, 0, 5});
    Box("Keeper", {0, 0, 9})->GetGameObject().SetSurvivesScreenChanges(true);
    world.LoadScene("Next");
    world.Step();
    // The two are "New", made by the screen that was loaded, and "Keeper".
    EXPECT_EQ(physics().ColliderCount(), 2u);
    // The ray starts at z 3, ahead of the new box at the origin. "Old" stood between there and
    // "Keeper", so reaching "Keeper" also shows that "Old" is gone.
    EXPECT_EQ(Nearest(Ray{{0, 0, 3}, kForward}), "Keeper");
}

TEST_F(PhysicsWorldTest, OneSharedCollisionShapePerMesh) {
    auto cube = CubeMesh();
    // The shape is shared by mesh, not by collider: three concave colliders and a convex one on
    // the same cube count as one, and their different positions do not matter.
    for (int i = 0; i < 3; ++i)
        MeshAt({static_cast<float>(i) * 3, 0, 5}, cube);
    MeshAt({0, 5, 5}, cube, true);
    EXPECT_EQ(physics().SharedMeshShapeCount(), 1u);
    MeshAt({0, 10, 5}, SlopeMesh());
    EXPECT_EQ(physics().SharedMeshShapeCount(), 2u);
    // The ray runs along x through the row at y 0 and meets the cubes at x 0, 3 and 6. Sharing a
    // shape must not merge their hits.
    EXPECT_EQ(physics().RaycastAll(Ray{{-5, 0, 5}, {1, 0, 0}}).size(), 3u);

    // A mesh collider without a mesh takes its object's mesh filter's.
    GameObject* filtered = Place("Filtered", {0, -5, 5});
    filtered->AddComponent<engine::MeshFilter>()->sharedMesh = cube;
    filtered->AddComponent<MeshCollider>();
    // The filter's mesh is the cube already in use, so the count stays at 2.
    EXPECT_EQ(physics().SharedMeshShapeCount(), 2u);
    EXPECT_EQ(Nearest(Ray{{0, -5, 0}, kForward}), "Filtered");

    for (GameObject* object : world.RootObjects())
        world.Destroy(object);
    world.Step();
    // The test still holds the cube, so the count falls because the colliders are gone, not
    // because the mesh was freed.
    EXPECT_EQ(physics().SharedMeshShapeCount(), 0u) << "the data goes with its last collider";
}

TEST_F(PhysicsWorldTest, MovedObjectsAreSeenAfterASyncAndInTheNextFrame) {
    BoxCollider* box = Box("Mover", {0, 0, 5});
    Ray ray{{0, 0, 0}, kForward};
    box->GetTransform().SetPosition({0, 3, 5});
    EXPECT_EQ(Nearest(ray), "Mover") << "casts see the last synced pose";
    physics().SyncTransforms();
    EXPECT_EQ(Nearest(ray), "");
    EXPECT_EQ(Nearest(Ray{{0, 3, 0}, kForward}), "Mover");

    // The frame syncs before Update, so a component casting there sees earlier moves.
    struct Prober : engine::Component {
        std::string seen;
        // The result is overwritten in each frame, so after a Step it tells what the cast saw in
        // that frame's Update.
        void Update() override {
            RaycastHit hit;
            seen = PhysicsWorld::Of(GetWorld()).Raycast(Ray{{0, 0, 0}, kForward}, hit)
                       ? hit.GetGameObject()->Name()
                       : "";
        }
    };
    auto* prober = world.CreateGameObject("Prober")->AddComponent<Prober>();
    box->GetTransform().SetPosition({0, 0, 5});
    world.Step();
    EXPECT_EQ(prober->seen, "Mover");

    // Changed settings count from the next sync as well.
    box->size = {1, 8, 1};
    box->GetTransform().SetPosition({0, 3, 5});
    world.Step();
    EXPECT_EQ(prober->seen, "Mover") << "tall enough to reach the ray again";
}

// A sync brings up to date only the colliders whose object (or a parent of it) moved, or whose
// settings changed: an unchanged scene costs no collider sync at all.
TEST_F(PhysicsWorldTest, OnlyCollidersThatMovedOrChangedAreSynced) {
    GameObject* parent = Place("Parent", {0, 0, 5});
    GameObject* child = world.CreateGameObject("Child", &parent->GetTransform());
    child->AddComponent<BoxCollider>();
    GameObject* grandchild = world.CreateGameObject("Grandchild", &child->GetTransform());
    grandchild->GetTransform().SetLocalPosition({0, 2, 0});
    grandchild->AddComponent<SphereCollider>();
    BoxCollider* other = Box("Other", {10, 0, 5});
    // The first frame takes in all the new colliders, so that their joining is not counted in the
    // cases below.
    world.Step();
    auto syncs_in_a_frame = [&](const std::function<void()>& change) {
        // The count is taken before the change, so a sync made by the change itself would be
        // counted along with those of the frame.
        const std::size_t before = physics().ColliderSyncCount();
        change();
        world.Step();
        return physics().ColliderSyncCount() - before;
    };

    struct Case {
        std::string what;
        std::function<void()> change;
        std::size_t syncs;
    };
    // The cases share one scene and run in order, each starting from what the last one left. The
    // casts after the loop depend on the parent's move to y 3, the child's turn and the doubled
    // sphere, so reordering or dropping a case can break them.
    const std::vector<Case> cases = {
        {"nothing", [] {}, 0},
        {"the same pose again",
         [&] {
             parent->GetTransform().SetPosition({0, 0, 5});
         },
         0},
        {"a moved parent",
         [&] {
             // The parent has no collider of its own; the 2 are its child's box and its
             // grandchild's sphere. "Other" is outside this branch and costs nothing.
             parent->GetTransform().SetPosition({0, 3, 5});
         },
         2},
        {"a turned child",
         [&] {
             child->GetTransform().SetEulerAngles({0, 45, 0});
         },
         2},
        {"a scaled grandchild",
         [&] {
             grandchild->GetTransform().SetLocalScale({2, 2, 2});
         },
         1},
        {"a changed size",
         [&] {
             other->size = {1, 4, 1};
         },
         1},
        {"two moves of one object",
         [&] {
             // The second move returns the object to where the last frame left it, yet one sync is
             // expected: passing through another pose marks it as moved. Setting the pose it
             // already has, as in the second case, does not.
             other->GetTransform().SetPosition({10, 1, 5});
             other->GetTransform().SetPosition({10, 0, 5});
         },
         1},
        {"a new parent", [&] { other->GetTransform().SetParent(&parent->GetTransform()); }, 1},
        {"nothing after all that", [] {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(syncs_in_a_frame(c.change), c.syncs) << c.what;

    // The children's colliders went with their parent: the box 3 up, the sphere 2 above it.
    EXPECT_EQ(Nearest(Ray{{0, 3, 0}, kForward}), "Child");
    EXPECT_EQ(Nearest(Ray{{0, 0, 0}, kForward}), "");
    // The sphere's centre is at y 3 + 2 = 5, and its doubled scale gives it radius 1.
    EXPECT_EQ(Nearest(Ray{{0, 5, 0}, kForward}), "Grandchild");

    // A move in Update, after this frame's sync, is seen from the next one.
    struct Mover : engine::Component {
        void Update() override { GetTransform().SetPosition({0, 0, 5}); }
    };
    parent->AddComponent<Mover>();
    // In the first frame the sync runs before Mover's Update lowers the parent to y 0. The second
    // frame's sync carries that to the colliders, so a single Step would not be enough.
    world.Step();
    world.Step();
    EXPECT_EQ(Nearest(Ray{{0, 0, 0}, kForward}), "Child");
}

TEST_F(PhysicsWorldTest, TriggersAreHitUnlessTheWorldIgnoresThem) {
    // The flag is set after the collider has joined and no sync follows, yet the casts below
    // already honour it.
    Box("Trigger", {0, 0, 2})->isTrigger = true;
    Box("Solid", {0, 0, 5});
    Ray ray{{0, 0, 0}, kForward};
    EXPECT_EQ(Nearest(ray), "Trigger");
    physics().SetQueriesHitTriggers(false);
    EXPECT_EQ(Nearest(ray), "Solid");
    EXPECT_EQ(physics().RaycastAll(ray).size(), 1u);
}

TEST_F(PhysicsWorldTest, BrokenMeshesAndPosesNeverReachBullet) {
    const float nan = std::nanf("");
    auto broken = std::make_shared<Mesh>();
    broken->positions = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, {nan, 0, 0}, {1e30f, 0, 0}};
    // Taken in threes: 0 1 2 is sound, 0 1 99 points past the five vertices, 0 3 1 uses the NaN
    // vertex, 0 4 1 uses the one at 1e30, 0 0 1 has no area, and the last 2 begins a triangle that
    // never ends. A length of 1e30 is finite, but its square overflows a float.
    broken->indices = {0, 1, 2, 0, 1, 99, 0, 3, 1, 0, 4, 1, 0, 0, 1, 2};  // one good, a stray index
    MeshAt({0, 0, 5}, broken);
    MeshAt({5, 0, 5}, broken, true);
    MeshAt({10, 0, 5}, std::make_shared<Mesh>());
    MeshAt({15, 0, 5}, nullptr);
    EXPECT_EQ(Nearest(Ray{{0, 0, 0}, kForward}), "Mesh") << "the good triangle stays";
    // The convex collider is made from the same data, so the bad vertices have to be kept out of
    // its hull too.
    EXPECT_EQ(Nearest(Ray{{5, 0, 0}, kForward}), "Mesh");
    EXPECT_EQ(physics().ColliderCount(), 2u) << "meshes without triangles take no part";

    BoxCollider* box = Box("Box", {20, 0, 5});
    // A NaN position and one that is finite but huge both take the box out of the collision world,
    // leaving the two meshes. Its component lives on.
    for (Vector3 position : {Vector3(nan, 0, 5), Vector3(20, 1e30f, 5)}) {
        box->GetTransform().SetPosition(position);
        physics().SyncTransforms();
        EXPECT_EQ(physics().ColliderCount(), 2u);
    }
    box->GetTransform().SetPosition({20, 0, 5});
    box->GetTransform().SetLocalScale({0, 0, 0});
    physics().SyncTransforms();
    // A zero scale is treated differently from a bad position: the box comes back, for three in
    // all.
    EXPECT_EQ(physics().ColliderCount(), 3u) << "a flattened box is still a (thin) box";
    box->GetTransform().SetLocalScale({1, 1, 1});
    physics().SyncTransforms();
    // Once the pose and scale are good again, a sync is enough to restore the box; it need not be
    // made anew.
    EXPECT_EQ(Nearest(Ray{{20, 0, 0}, kForward}), "Box");
}

}  // namespace

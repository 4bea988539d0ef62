#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A small arena: a sphere at the origin (layer 0), a box to the right (layer 3), a capsule to
// the left (layer 7, loot) and a trigger zone in front (layer 0), all 0.5 units in size.
class PhysicsQueries : public ::testing::Test {
protected:
    PhysicsWorld world;
    ColliderId sphere, box, capsule, zone;

    void SetUp() override {
        ColliderDef d = DefaultColliderDef();
        d.radius = 0.5f;
        d.userData = 1;
        sphere = world.CreateCollider(d);

        d = DefaultColliderDef();
        d.shape = ColliderShape::Box;
        d.position = {5, 0, 0};
        d.layer = 3;
        d.userData = 2;
        box = world.CreateCollider(d);

        d = DefaultColliderDef();
        d.shape = ColliderShape::Capsule;
        d.radius = 0.5f;
        d.height = 2.0f;
        d.position = {-5, 0, 0};
        d.layer = 7;
        d.userData = 3;
        capsule = world.CreateCollider(d);

        d = DefaultColliderDef();
        d.radius = 1.0f;
        d.position = {0, 0, 5};
        d.isTrigger = true;
        d.userData = 4;
        zone = world.CreateCollider(d);
    }

    // The colliders an overlap wrote, sorted for comparison.
    static std::vector<uint64_t> Keys(const ColliderId* ids, int count) {
        std::vector<uint64_t> keys;
        for (int i = 0; i < count; ++i) keys.push_back(ids[i].Key());
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    static std::vector<uint64_t> Keys(std::vector<ColliderId> ids) {
        return Keys(ids.data(), int(ids.size()));
    }
};

TEST_F(PhysicsQueries, OverlapSphereRespectsLayerMaskAndTriggerChoice) {
    ColliderId buffer[10];
    struct Case {
        uint32_t mask;
        TriggerQuery triggers;
        std::vector<ColliderId> expected;
    };
    const Case cases[] = {
        {kAllLayers, TriggerQuery::Include, {sphere, box, capsule, zone}},
        {kAllLayers, TriggerQuery::Ignore, {sphere, box, capsule}},
        {1u << 3, TriggerQuery::Include, {box}},
        {128u, TriggerQuery::Include, {capsule}},
        {1u, TriggerQuery::Include, {sphere, zone}},
        {256u, TriggerQuery::Include, {}},
    };
    for (const Case& c : cases) {
        int n = world.OverlapSphere({0, 0, 0}, 6.0f, buffer, 10, c.mask, c.triggers);
        EXPECT_EQ(Keys(buffer, n), Keys(c.expected)) << "mask " << c.mask;
    }
}

TEST_F(PhysicsQueries, OverlapSphereTestsShapesExactlyNotBounds) {
    ColliderId buffer[4];
    // Near the box's corner (5.5, 0.5): inside its bounds, 0.57 from the corner.
    EXPECT_EQ(world.OverlapSphere({5.9f, 0.9f, 0}, 0.5f, buffer, 4), 0);
    EXPECT_EQ(world.OverlapSphere({5.9f, 0.9f, 0}, 0.6f, buffer, 4), 1);
    // Beside the capsule's cylinder and above its cap.
    EXPECT_EQ(world.OverlapSphere({-5, 1.4f, 0}, 0.3f, buffer, 4), 0);
    EXPECT_EQ(world.OverlapSphere({-5, 1.4f, 0}, 0.5f, buffer, 4), 1);
    EXPECT_EQ(world.OverlapSphere({-4.2f, 0.3f, 0}, 0.25f, buffer, 4), 0);
    EXPECT_EQ(world.OverlapSphere({-4.2f, 0.3f, 0}, 0.35f, buffer, 4), 1);
    // Two spheres: centres 1.4 apart, radii 0.5 + 0.85.
    EXPECT_EQ(world.OverlapSphere({0, 1.4f, 0}, 0.85f, buffer, 4), 0);
    EXPECT_EQ(world.OverlapSphere({0, 1.4f, 0}, 0.95f, buffer, 4), 1);
}

TEST_F(PhysicsQueries, OverlapBufferOverflowIsCutAtCapacity) {
    ColliderId buffer[3] = {};
    int n = world.OverlapSphere({0, 0, 0}, 6.0f, buffer, 2);
    EXPECT_EQ(n, 2);
    EXPECT_NE(buffer[0], buffer[1]);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(world.Exists(buffer[i]));
    EXPECT_FALSE(buffer[2].IsValid());  // nothing written past the capacity
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 6.0f, buffer, 1), 1);
}

TEST_F(PhysicsQueries, OverlapBoxFollowsItsRotation) {
    ColliderId buffer[10];
    Vector3 half{4.7f, 0.2f, 0.2f};  // a long bar reaching 4.7 along its local x
    int n = world.OverlapBox({0, 0, 0}, half, Quaternion::Identity(), buffer, 10);
    EXPECT_EQ(Keys(buffer, n), Keys({sphere, box, capsule}));
    n = world.OverlapBox({0, 0, 0}, half, Quaternion::Euler(0, 90, 0), buffer, 10);
    EXPECT_EQ(Keys(buffer, n), Keys({sphere, zone}));
    n = world.OverlapBox({0, 0, 0}, half, Quaternion::Euler(0, 90, 0), buffer, 10, kAllLayers,
                         TriggerQuery::Ignore);
    EXPECT_EQ(Keys(buffer, n), Keys({sphere}));
}

TEST_F(PhysicsQueries, OverlapCapsuleMeasuresFromItsSegment) {
    ColliderId buffer[10];
    struct Case {
        float radius;
        std::vector<ColliderId> expected;
    };
    // A capsule lying 3 units above the row: 3 from the sphere's centre, 2.5 from the box's
    // top face and from the standing capsule's upper segment end.
    const Case cases[] = {{0.6f, {}}, {2.4f, {capsule}}, {2.6f, {sphere, box, capsule}}};
    for (const Case& c : cases) {
        int n = world.OverlapCapsule({-6, 3, 0}, {6, 3, 0}, c.radius, buffer, 10);
        EXPECT_EQ(Keys(buffer, n), Keys(c.expected)) << "radius " << c.radius;
    }
}

// A turned box against standing and lying capsules placed just inside or just outside its reach
// (0.02 either side): beside a face, past a vertical edge, under its floor, crossing a corner.
// The same table holds for a capsule query against a box collider.
TEST(PhysicsBoxCapsule, OverlapsMeasureTheCapsuleSegmentAgainstTheTurnedBox) {
    const Vector3 boxCenter{2, 3, -1};
    const Vector3 half{1.5f, 3, 4};
    const Quaternion turn = Quaternion::Euler(0, 30, 0);
    auto world = [&](Vector3 local) { return boxCenter + turn * local; };
    constexpr float r = 0.5f;  // the capsules' radius; inner segments 0.8 long (height 1.8)
    constexpr float d = 0.02f;
    const float diag = (r - d) / std::sqrt(2.0f), diagOut = (r + d) / std::sqrt(2.0f);
    struct Case {
        const char* what;
        Vector3 local;  // the capsule's centre in the box's frame
        Quaternion lean;  // the capsule's turn in the box's frame
        bool hit;
    };
    const Quaternion upright = Quaternion::Identity();
    const Quaternion lying = Quaternion::FromToRotation({0, 1, 0}, {1, 0, 0});  // along the box's x
    // Slanted across the corner's diagonal (at right angles to it), so its middle is nearest.
    const Quaternion slanted = Quaternion::FromToRotation({0, 1, 0}, {-1, 1, 1});
    const Case cases[] = {
        {"beside the +x face, in reach", {half.x + r - d, 0, 1}, upright, true},
        {"beside the +x face, out of reach", {half.x + r + d, 0, 1}, upright, false},
        {"beside the -z face, in reach", {0.3f, -2, -half.z - r + d}, upright, true},
        {"past the vertical edge, in reach", {half.x + diag, 1, half.z + diag}, upright, true},
        {"past the vertical edge, out of reach", {half.x + diagOut, 1, half.z + diagOut}, upright, false},
        {"under the floor, in reach", {0, -half.y - 0.4f - r + d, 0}, upright, true},
        {"under the floor, out of reach", {0, -half.y - 0.4f - r - d, 0}, upright, false},
        {"lying through the box", {half.x, 0, 0}, lying, true},
        {"lying above the top, in reach", {0, half.y + r - d, 0}, lying, true},
        {"lying above the top, out of reach", {0, half.y + r + d, 0}, lying, false},
        {"slanted past the corner, in reach", {half.x + diag, 0, half.z + diag}, slanted, true},
        {"slanted past the corner, out of reach", {half.x + diagOut, 0, half.z + diagOut}, slanted, false},
    };
    for (const Case& c : cases) {
        const Quaternion capsuleTurn = turn * c.lean;
        {  // a box query against a capsule collider
            PhysicsWorld w;
            ColliderDef def = DefaultColliderDef();
            def.shape = ColliderShape::Capsule;
            def.radius = r;
            def.height = 1.8f;
            def.center = {0, 0.9f, 0};  // an enemy's capsule: its pivot at the feet
            def.rotation = capsuleTurn;
            def.position = world(c.local) - capsuleTurn * def.center;
            w.CreateCollider(def);
            ColliderId buffer[2];
            EXPECT_EQ(w.OverlapBox(boxCenter, half, turn, buffer, 2), c.hit ? 1 : 0) << "box query: " << c.what;
        }
        {  // a capsule query against a box collider
            PhysicsWorld w;
            ColliderDef def = DefaultColliderDef();
            def.shape = ColliderShape::Box;
            def.halfExtents = half;
            def.position = boxCenter;
            def.rotation = turn;
            w.CreateCollider(def);
            const Vector3 axis = capsuleTurn * Vector3{0, 0.4f, 0};
            const Vector3 mid = world(c.local);
            ColliderId buffer[2];
            EXPECT_EQ(w.OverlapCapsule(mid - axis, mid + axis, r, buffer, 2), c.hit ? 1 : 0)
                << "capsule query: " << c.what;
        }
    }
}

TEST_F(PhysicsQueries, RaycastReturnsTheFirstHitWithPointNormalAndDistance) {
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({-10, 0, 0}, {1, 0, 0}, 100.0f, &hit));
    EXPECT_EQ(hit.collider, capsule);
    EXPECT_EQ(hit.userData, 3u);
    // Rays meet rounded shapes through Bullet's iterative cast: within a few millimetres.
    EXPECT_NEAR(hit.distance, 4.5f, 5e-3f);
    EXPECT_NEAR(hit.point.x, -5.5f, 5e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);

    // Masking the loot layer out lets the ray reach the sphere.
    ASSERT_TRUE(world.Raycast({-10, 0, 0}, {2, 0, 0}, 100.0f, &hit, ~128u));
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

    EXPECT_FALSE(world.Raycast({-10, 0, 0}, {1, 0, 0}, 4.0f, &hit));  // too short

    // From inside the sphere: the sphere itself is not a hit, the box beyond is.
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {1, 0, 0}, 10.0f, &hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(PhysicsQueries, RaycastIgnoresTriggersUnlessAsked) {
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 10}, {0, 0, -1}, 100.0f, &hit));
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    ASSERT_TRUE(world.Raycast({0, 0, 10}, {0, 0, -1}, 100.0f, &hit, kAllLayers, TriggerQuery::Include));
    EXPECT_EQ(hit.collider, zone);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
}

TEST_F(PhysicsQueries, RaycastAllSortsNearestFirstAndKeepsTheNearestOnOverflow) {
    RaycastHit hits[4];
    int n = world.RaycastAll({-10, 0, 0}, {1, 0, 0}, 30.0f, hits, 4);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(hits[0].collider, capsule);
    EXPECT_EQ(hits[1].collider, sphere);
    EXPECT_EQ(hits[2].collider, box);
    EXPECT_NEAR(hits[1].distance, 9.5f, 5e-3f);
    EXPECT_NEAR(hits[2].distance, 14.5f, 5e-3f);

    n = world.RaycastAll({10, 0, 0}, {-1, 0, 0}, 30.0f, hits, 2);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].collider, box);
    EXPECT_EQ(hits[1].collider, sphere);
}

TEST_F(PhysicsQueries, SphereCastFindsTheFirstContactAndIgnoresTriggers) {
    RaycastHit hit;
    // Straight through the trigger zone at z = 5 onto the sphere at the origin.
    ASSERT_TRUE(world.SphereCast({0, 0, 10}, 0.5f, {0, 0, -1}, 20.0f, &hit));
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-2f);
    EXPECT_NEAR(hit.point.z, 0.5f, 1e-2f);
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-2f);

    EXPECT_FALSE(world.SphereCast({0, 0, 10}, 0.5f, {0, 0, -1}, 20.0f, &hit, ~1u));
    EXPECT_FALSE(world.SphereCast({0, 0, 10}, 0.5f, {0, 0, -1}, 8.9f, &hit));
    // A sphere passing 1.1 above the row misses everything; one of radius 0.7 grazes the sphere.
    EXPECT_FALSE(world.SphereCast({-10, 1.6f, 0}, 0.5f, {1, 0, 0}, 20.0f, &hit, ~128u));
    EXPECT_TRUE(world.SphereCast({-10, 1.6f, 0}, 1.2f, {1, 0, 0}, 20.0f, &hit, ~128u));
}

TEST_F(PhysicsQueries, SphereCastSkipsWhatItStartsInside) {
    RaycastHit hit;
    // Starts inside the capsule (as the boss laser starts inside the boss) and meets the sphere.
    ASSERT_TRUE(world.SphereCast({-5, 0, 0}, 0.3f, {1, 0, 0}, 20.0f, &hit));
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_NEAR(hit.distance, 4.2f, 1e-2f);
}

TEST_F(PhysicsQueries, BoxCastSweepsTheTurnedBox) {
    RaycastHit hit;
    ASSERT_TRUE(world.BoxCast({5, 0, 10}, {0.5f, 0.5f, 0.5f}, Quaternion::Identity(), {0, 0, -1}, 20.0f, &hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-2f);
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-2f);
    // Turned 45 degrees, the box leads with an edge 0.707 from its centre.
    ASSERT_TRUE(world.BoxCast({5, 0, 10}, {0.5f, 0.5f, 0.5f}, Quaternion::Euler(0, 45, 0), {0, 0, -1},
                              20.0f, &hit));
    EXPECT_NEAR(hit.distance, 10.0f - 0.5f - 0.7071f, 3e-2f);
    // The trigger zone in its path is not a contact; masked out, nothing is.
    ASSERT_TRUE(world.BoxCast({0, 0, 10}, {0.5f, 0.5f, 0.5f}, Quaternion::Identity(), {0, 0, -1}, 20.0f, &hit));
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_FALSE(world.BoxCast({0, 0, 10}, {0.5f, 0.5f, 0.5f}, Quaternion::Identity(), {0, 0, -1}, 20.0f,
                               &hit, 1u << 3));
}

TEST_F(PhysicsQueries, QueriesSeeAPoseChangeWithoutAStep) {
    ColliderId buffer[4];
    world.SetPose(sphere, {{20, 0, 0}, Quaternion::Identity()});
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 1.0f, buffer, 4), 0);
    ASSERT_EQ(world.OverlapSphere({20, 0, 0}, 1.0f, buffer, 4), 1);
    EXPECT_EQ(buffer[0], sphere);
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({20, 10, 0}, {0, -1, 0}, 20.0f, &hit));
    EXPECT_EQ(hit.collider, sphere);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

    // A box turned by its pose: 45 degrees about y brings its edge to x = 5.707.
    EXPECT_EQ(world.OverlapSphere({5.8f, 0, 0}, 0.2f, buffer, 4), 0);
    world.SetPose(box, {{5, 0, 0}, Quaternion::Euler(0, 45, 0)});
    EXPECT_EQ(world.OverlapSphere({5.8f, 0, 0}, 0.2f, buffer, 4), 1);
}

TEST_F(PhysicsQueries, DisabledCollidersAreInvisibleUntilEnabled) {
    ColliderId buffer[4];
    world.SetEnabled(box, false);
    EXPECT_EQ(world.OverlapSphere({5, 0, 0}, 1.0f, buffer, 4), 0);
    RaycastHit hit;
    EXPECT_FALSE(world.Raycast({10, 0, 0}, {-1, 0, 0}, 4.0f, &hit));
    world.SetEnabled(box, true);
    EXPECT_EQ(world.OverlapSphere({5, 0, 0}, 1.0f, buffer, 4), 1);
}

TEST_F(PhysicsQueries, ShapeCentreAndLayerChangesAreHonoured) {
    ColliderDef d = DefaultColliderDef();
    d.shape = ColliderShape::Box;
    d.position = {0, 0, -10};
    d.center = {0, 2, 0};  // the box floats 2 above its object's pivot
    d.halfExtents = {0.5f, 0.5f, 0.5f};
    ColliderId raised = world.CreateCollider(d);
    ColliderId buffer[4];
    EXPECT_EQ(world.OverlapSphere({0, 0, -10}, 0.4f, buffer, 4), 0);
    EXPECT_EQ(world.OverlapSphere({0, 2, -10}, 0.4f, buffer, 4), 1);
    Pose pose = world.GetPose(raised);  // still the pivot, not the box centre
    EXPECT_NEAR(pose.position.y, 0.0f, 1e-5f);

    world.SetLayer(raised, 9);
    EXPECT_EQ(world.OverlapSphere({0, 2, -10}, 0.4f, buffer, 4, 1u << 9), 1);
    EXPECT_EQ(world.OverlapSphere({0, 2, -10}, 0.4f, buffer, 4, 1u), 0);
}

TEST(PhysicsMesh, StaticTriangleMeshAnswersRaysOverlapsAndCasts) {
    PhysicsWorld world;
    const Vector3 vertices[] = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    const uint32_t indices[] = {0, 2, 1, 0, 3, 2};
    ColliderDef d = DefaultColliderDef();
    d.shape = ColliderShape::TriangleMesh;
    d.meshVertices = vertices;
    d.meshIndices = indices;
    ColliderId floor = world.CreateCollider(d);
    ASSERT_TRUE(floor.IsValid());

    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({3, 5, 3}, {0, -1, 0}, 10.0f, &hit));
    EXPECT_EQ(hit.collider, floor);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    EXPECT_NEAR(std::abs(hit.normal.y), 1.0f, 1e-3f);
    ColliderId buffer[2];
    EXPECT_EQ(world.OverlapSphere({0, 0.4f, 0}, 0.5f, buffer, 2), 1);
    EXPECT_EQ(world.OverlapSphere({0, 0.6f, 0}, 0.5f, buffer, 2), 0);
    EXPECT_EQ(world.OverlapBox({0, 0.4f, 0}, {1, 0.5f, 1}, Quaternion::Identity(), buffer, 2), 1);
    ASSERT_TRUE(world.SphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, 10.0f, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-2f);
}

TEST_F(PhysicsQueries, BadInputReturnsNoHits) {
    ColliderId buffer[4];
    RaycastHit hit;
    RaycastHit hits[4];
    const Vector3 nanPoint{kNaN, 0, 0};
    const Vector3 infPoint{0, kInf, 0};
    // Overlaps: a bad radius, centre, buffer or capacity.
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 0.0f, buffer, 4), 0);
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, -1.0f, buffer, 4), 0);
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, kNaN, buffer, 4), 0);
    EXPECT_EQ(world.OverlapSphere(nanPoint, 6.0f, buffer, 4), 0);
    EXPECT_EQ(world.OverlapSphere(infPoint, 6.0f, buffer, 4), 0);
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 6.0f, nullptr, 4), 0);
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 6.0f, buffer, 0), 0);
    EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 6.0f, buffer, -3), 0);
    EXPECT_EQ(world.OverlapBox({0, 0, 0}, {0, 1, 1}, Quaternion::Identity(), buffer, 4), 0);
    EXPECT_EQ(world.OverlapBox({0, 0, 0}, {1, 1, 1}, Quaternion{0, 0, 0, 0}, buffer, 4), 0);
    EXPECT_EQ(world.OverlapBox(nanPoint, {1, 1, 1}, Quaternion::Identity(), buffer, 4), 0);
    EXPECT_EQ(world.OverlapCapsule({0, 0, 0}, nanPoint, 1.0f, buffer, 4), 0);
    EXPECT_EQ(world.OverlapCapsule({0, 0, 0}, {1, 0, 0}, 0.0f, buffer, 4), 0);
    // Casts: a bad distance, direction, origin, size or output.
    EXPECT_FALSE(world.Raycast({-10, 0, 0}, {1, 0, 0}, 0.0f, &hit));
    EXPECT_FALSE(world.Raycast({-10, 0, 0}, {1, 0, 0}, -5.0f, &hit));
    EXPECT_FALSE(world.Raycast({-10, 0, 0}, {0, 0, 0}, 20.0f, &hit));
    EXPECT_FALSE(world.Raycast({-10, 0, 0}, {kNaN, 0, 0}, 20.0f, &hit));
    EXPECT_FALSE(world.Raycast(nanPoint, {1, 0, 0}, 20.0f, &hit));
    EXPECT_FALSE(world.Raycast({-10, 0, 0}, {1, 0, 0}, kInf, &hit));
    EXPECT_FALSE(world.Raycast({-10, 0, 0}, {1, 0, 0}, 20.0f, nullptr));
    EXPECT_EQ(world.RaycastAll({-10, 0, 0}, {1, 0, 0}, 20.0f, nullptr, 4), 0);
    EXPECT_EQ(world.RaycastAll({-10, 0, 0}, {1, 0, 0}, 20.0f, hits, 0), 0);
    EXPECT_EQ(world.RaycastAll(infPoint, {1, 0, 0}, 20.0f, hits, 4), 0);
    EXPECT_FALSE(world.SphereCast({-10, 0, 0}, 0.0f, {1, 0, 0}, 20.0f, &hit));
    EXPECT_FALSE(world.SphereCast({-10, 0, 0}, 0.5f, {1, 0, 0}, 0.0f, &hit));
    EXPECT_FALSE(world.SphereCast({-10, 0, 0}, 0.5f, {kInf, 0, 0}, 20.0f, &hit));
    EXPECT_FALSE(world.BoxCast({-10, 0, 0}, {0.5f, -1, 0.5f}, Quaternion::Identity(), {1, 0, 0}, 20.0f, &hit));
    EXPECT_FALSE(world.BoxCast({-10, 0, 0}, {0.5f, 0.5f, 0.5f}, Quaternion::Identity(), {1, 0, 0}, -1.0f, &hit));
    EXPECT_FALSE(world.BoxCast(nanPoint, {0.5f, 0.5f, 0.5f}, Quaternion::Identity(), {1, 0, 0}, 20.0f, &hit));
}

}  // namespace

// Every query kind filters by layer on the broadphase's filing of the collider, so a collider
// filed again (moved to another layer, its layer changed while it was off, its layer's collision
// row changed) must be found on its new layer only, the top layer's bit included.
TEST(PhysicsQueryLayers, EveryQueryKindFindsCollidersOnTheLayerTheyAreFiledUnderNow) {
    PhysicsWorld world;
    auto make = [&](float x, int layer, bool trigger) {
        ColliderDef d = DefaultColliderDef();
        d.radius = 0.5f;
        d.position = {x, 0, 0};
        d.layer = layer;
        d.isTrigger = trigger;
        return world.CreateCollider(d);
    };
    const ColliderId near = make(2, 2, false);
    const ColliderId top = make(4, 5, false);
    world.SetLayer(top, 31);
    const ColliderId offThen = make(6, 2, false);
    world.SetEnabled(offThen, false);
    world.SetLayer(offThen, 9);
    world.SetEnabled(offThen, true);
    const ColliderId zone = make(8, 9, true);
    world.SetLayerCollision(2, 31, false);  // files the colliders of both layers again
    world.Step(0.02f);

    using Ids = std::vector<ColliderId>;
    struct Case {
        const char* what;
        uint32_t mask;
        TriggerQuery triggers;
        Ids found;  // nearest first along +x
    };
    const Case cases[] = {
        {"the top layer", 1u << 31, TriggerQuery::Include, {top}},
        {"the layer it left", 1u << 5, TriggerQuery::Include, {}},
        {"layers nobody is on (the bits Bullet files by default)", (1u << 0) | (1u << 1), TriggerQuery::Include, {}},
        {"a layer set while off", 1u << 9, TriggerQuery::Ignore, {offThen}},
        {"with its trigger", 1u << 9, TriggerQuery::Include, {offThen, zone}},
        {"two layers", (1u << 2) | (1u << 31), TriggerQuery::Ignore, {near, top}},
        {"every layer", kAllLayers, TriggerQuery::Ignore, {near, top, offThen}},
        {"no layer", 0, TriggerQuery::Include, {}},
    };
    auto sorted = [](Ids ids) {
        std::sort(ids.begin(), ids.end(), [](ColliderId a, ColliderId b) { return a.Key() < b.Key(); });
        return ids;
    };
    for (const Case& c : cases) {
        const Ids expected = sorted(c.found);
        ColliderId buffer[8];
        int n = world.OverlapSphere({5, 0, 0}, 4.0f, buffer, 8, c.mask, c.triggers);
        EXPECT_EQ(sorted(Ids(buffer, buffer + n)), expected) << "sphere, " << c.what;
        n = world.OverlapBox({5, 0, 0}, {4, 1, 1}, Quaternion::Identity(), buffer, 8, c.mask, c.triggers);
        EXPECT_EQ(sorted(Ids(buffer, buffer + n)), expected) << "box, " << c.what;
        n = world.OverlapCapsule({1, 0, 0}, {9, 0, 0}, 0.5f, buffer, 8, c.mask, c.triggers);
        EXPECT_EQ(sorted(Ids(buffer, buffer + n)), expected) << "capsule, " << c.what;

        RaycastHit hits[8];
        n = world.RaycastAll({0, 0, 0}, {1, 0, 0}, 20.0f, hits, 8, c.mask, c.triggers);
        Ids along;
        for (int i = 0; i < n; ++i) along.push_back(hits[i].collider);
        EXPECT_EQ(along, c.found) << "all along the ray, " << c.what;

        const ColliderId first = c.found.empty() ? ColliderId{} : c.found.front();
        RaycastHit hit;
        EXPECT_EQ(world.Raycast({0, 0, 0}, {1, 0, 0}, 20.0f, &hit, c.mask, c.triggers) ? hit.collider : ColliderId{},
                  first)
            << "ray, " << c.what;
        EXPECT_EQ(world.SphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, 20.0f, &hit, c.mask, c.triggers) ? hit.collider
                                                                                                 : ColliderId{},
                  first)
            << "sphere cast, " << c.what;
        EXPECT_EQ(world.BoxCast({0, 0, 0}, {0.25f, 0.25f, 0.25f}, Quaternion::Identity(), {1, 0, 0}, 20.0f, &hit,
                                c.mask, c.triggers)
                      ? hit.collider
                      : ColliderId{},
                  first)
            << "box cast, " << c.what;
    }
}

// A sweep over layers that hold few colliders tests them one by one rather than walking the
// broadphase; it must meet exactly what the walk meets. The same arena is built twice, the second
// time with forty more colliders far above on each swept layer (the walk then runs), and every
// sweep must report the same hit to the last bit: a body the step moved, a collider moved, one
// off, one re-filed from another layer, one gone, a trigger, a start inside.
TEST(PhysicsSweepLayers, SweepsOverFewCollidersMeetWhatTheBroadphaseWalkMeets) {
    auto build = [](PhysicsWorld& world, bool crowdAbove) {
        auto sphere = [&](Vector3 at, float radius, int layer, bool trigger = false) {
            ColliderDef d = DefaultColliderDef();
            d.radius = radius;
            d.position = at;
            d.layer = layer;
            d.isTrigger = trigger;
            return world.CreateCollider(d);
        };
        ColliderDef d = DefaultColliderDef();
        d.shape = ColliderShape::Capsule;
        d.radius = 0.5f;
        d.height = 2.0f;
        d.position = {0, 1, 0};
        d.layer = 8;
        ColliderId hero = world.CreateCollider(d);
        BodyDef body = DefaultBodyDef();
        body.useGravity = false;
        body.velocity = {1, 0, 0.3f};
        world.AttachBody(hero, body);
        d = DefaultColliderDef();
        d.shape = ColliderShape::Box;
        d.halfExtents = {0.5f, 1, 2};
        d.position = {5, 1, 0};
        d.layer = 3;
        world.CreateCollider(d);
        sphere({-4, 1, 0}, 0.5f, 3);
        sphere({0, 1, 4}, 1, 8, true);
        ColliderId moved = sphere({0, 1, -4}, 0.5f, 3);
        world.SetPosition(moved, {2, 1, -4});
        world.SetEnabled(sphere({-2, 1, 0}, 0.5f, 8), false);
        world.SetLayer(sphere({0, 1, -8}, 0.5f, 5), 3);
        world.DestroyCollider(sphere({3, 1, 3}, 0.5f, 3));
        if (crowdAbove)
            for (int i = 0; i < 40; ++i)
                for (int layer : {3, 8}) sphere({float(i % 8) * 3, 200, float(i / 8) * 3}, 0.5f, layer);
        for (int i = 0; i < 10; ++i) world.Step(0.02f);
    };
    PhysicsWorld few, many;
    build(few, false);
    build(many, true);

    struct Sweep {
        const char* what;
        bool box;
        Vector3 from, direction;
        uint32_t mask;
        TriggerQuery triggers = TriggerQuery::Ignore;
        Quaternion turn = Quaternion::Identity();
    };
    const Sweep sweeps[] = {
        {"at the moved body, past one that is off", false, {-10, 1, 0}, {1, 0, 0}, 1u << 8},
        {"the first of a layer", false, {-10, 1, 0}, {1, 0, 0}, 1u << 3},
        {"two layers", false, {-10, 1, 0}, {1, 0, 0}, (1u << 3) | (1u << 8)},
        {"a trigger asked for", false, {0, 1, 10}, {0, 0, -1}, 1u << 8, TriggerQuery::Include},
        {"a trigger passed over", false, {0, 1, 10}, {0, 0, -1}, 1u << 8},
        {"a moved collider", true, {10, 1, -4}, {-1, 0, 0}, 1u << 3},
        {"a turned box at a box", true, {10, 1, 0.5f}, {-1, 0, 0}, 1u << 3, TriggerQuery::Ignore,
         Quaternion::Euler(0, 45, 0)},
        {"starting inside", false, {5, 1, 0}, {1, 0, 0}, 1u << 3},
        {"a re-filed collider", false, {0, 1, -20}, {0, 0, 1}, 1u << 3},
        {"where one is gone", false, {3, 1, 10}, {0, 0, -1}, 1u << 3},
        {"a layer left empty", false, {0, 1, -20}, {0, 0, 1}, 1u << 5},
        {"slanting down onto the box", true, {5, 6, 0}, {0, -1, 0.2f}, 1u << 3},
    };
    for (const Sweep& s : sweeps) {
        RaycastHit a, b;
        bool hitA, hitB;
        if (s.box) {
            hitA = few.BoxCast(s.from, {0.25f, 0.25f, 0.25f}, s.turn, s.direction, 20.0f, &a, s.mask, s.triggers);
            hitB = many.BoxCast(s.from, {0.25f, 0.25f, 0.25f}, s.turn, s.direction, 20.0f, &b, s.mask, s.triggers);
        } else {
            hitA = few.SphereCast(s.from, 0.25f, s.direction, 20.0f, &a, s.mask, s.triggers);
            hitB = many.SphereCast(s.from, 0.25f, s.direction, 20.0f, &b, s.mask, s.triggers);
        }
        ASSERT_EQ(hitA, hitB) << s.what;
        if (!hitA) continue;
        EXPECT_EQ(a.collider, b.collider) << s.what;
        EXPECT_EQ(a.distance, b.distance) << s.what;
        EXPECT_EQ(a.point, b.point) << s.what;
        EXPECT_EQ(a.normal, b.normal) << s.what;
    }
    // The sweeps above were not all misses.
    RaycastHit hit;
    EXPECT_TRUE(few.SphereCast({-10, 1, 0}, 0.25f, {1, 0, 0}, 20.0f, &hit, 1u << 8));
    EXPECT_TRUE(few.BoxCast({10, 1, -4}, {0.25f, 0.25f, 0.25f}, Quaternion::Identity(), {-1, 0, 0}, 20.0f, &hit, 1u << 3));
}

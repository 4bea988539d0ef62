#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kStep = 0.02f;

ColliderId Sphere(PhysicsWorld& world, Vector3 at, float radius, uint64_t user, int layer = 0,
                  bool trigger = false) {
    ColliderDef d = DefaultColliderDef();
    d.radius = radius;
    d.position = at;
    d.userData = user;
    d.layer = layer;
    d.isTrigger = trigger;
    return world.CreateCollider(d);
}

ColliderId Floor(PhysicsWorld& world) {
    ColliderDef d = DefaultColliderDef();
    d.shape = ColliderShape::Box;
    d.halfExtents = {20, 0.5f, 20};
    d.position = {0, -0.5f, 0};
    d.isStatic = true;
    d.userData = 99;
    return world.CreateCollider(d);
}

// --- creation and ids ---

TEST(PhysicsColliders, BadDefinitionsAreRefusedWithAWarning) {
    struct Case {
        const char* name;
        void (*edit)(ColliderDef&);
        const char* message;
    };
    const Case cases[] = {
        {"zero radius", [](ColliderDef& d) { d.radius = 0; }, "radius must be a positive finite number"},
        {"NaN radius", [](ColliderDef& d) { d.radius = kNaN; }, "radius must be a positive finite number"},
        {"flat box", [](ColliderDef& d) { d.shape = ColliderShape::Box; d.halfExtents = {1, 0, 1}; },
         "box half extents must be positive finite numbers"},
        {"capsule height", [](ColliderDef& d) { d.shape = ColliderShape::Capsule; d.height = -1; },
         "capsule height must be a finite number >= 0"},
        {"NaN position", [](ColliderDef& d) { d.position = {kNaN, 0, 0}; }, "pose must be finite"},
        {"zero rotation", [](ColliderDef& d) { d.rotation = {0, 0, 0, 0}; }, "pose must be finite"},
        {"infinite centre", [](ColliderDef& d) { d.center = {0, kInf, 0}; },
         "shape centre and rotation must be finite"},
        {"layer 32", [](ColliderDef& d) { d.layer = 32; }, "layer must be 0..31"},
        {"empty mesh", [](ColliderDef& d) { d.shape = ColliderShape::TriangleMesh; },
         "triangle mesh needs indices in threes that name its vertices"},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        LogCapture log;
        ColliderDef d = DefaultColliderDef();
        c.edit(d);
        EXPECT_FALSE(world.CreateCollider(d).IsValid()) << c.name;
        ASSERT_EQ(log.Entries().size(), 1u) << c.name;
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Warning);
        EXPECT_EQ(log.Entries()[0].message, std::string("Physics: collider refused, ") + c.message) << c.name;
        EXPECT_EQ(world.ColliderCount(), 0);
    }
}

TEST(PhysicsColliders, MeshIndicesMustNameVertices) {
    PhysicsWorld world;
    LogCapture log;
    const Vector3 vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const uint32_t outOfRange[] = {0, 1, 3};
    ColliderDef d = DefaultColliderDef();
    d.shape = ColliderShape::TriangleMesh;
    d.meshVertices = vertices;
    d.meshIndices = outOfRange;
    EXPECT_FALSE(world.CreateCollider(d).IsValid());
    const uint32_t good[] = {0, 1, 2};
    d.meshIndices = good;
    ColliderId mesh = world.CreateCollider(d);
    EXPECT_TRUE(mesh.IsValid());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    // Meshes are level geometry: no body.
    EXPECT_FALSE(world.AttachBody(mesh, DefaultBodyDef()));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Physics: body refused, static colliders cannot carry a rigid body"));
}

TEST(PhysicsColliders, IdsGoStaleOnDestroyAlsoWhenTheSlotIsReused) {
    PhysicsWorld world;
    ColliderId a = Sphere(world, {0, 0, 0}, 1, 7);
    ASSERT_TRUE(world.Exists(a));
    EXPECT_EQ(world.GetUserData(a), 7u);
    world.DestroyCollider(a);
    EXPECT_FALSE(world.Exists(a));
    ColliderId b = Sphere(world, {0, 0, 0}, 1, 8);
    EXPECT_EQ(b.index, a.index);
    EXPECT_NE(b, a);
    EXPECT_FALSE(world.Exists(a));
    EXPECT_EQ(world.GetUserData(a), 0u);
    ColliderId hits[2];
    ASSERT_EQ(world.OverlapSphere({0, 0, 0}, 1, hits, 2), 1);
    EXPECT_EQ(hits[0], b);
    LogCapture log;
    world.SetPose(a, {{1, 1, 1}, Quaternion::Identity()});  // a stale id changes nothing
    EXPECT_EQ(log.Entries().at(0).message, "Physics: collider id is stale or null");
    EXPECT_EQ(world.GetPose(b).position, Vector3(0, 0, 0));
    EXPECT_FALSE(ColliderId{}.IsValid());
}

// --- rigid bodies ---

TEST(PhysicsBodies, ABodyFallsUnderGravityAndLandsOnTheFloor) {
    PhysicsWorld world;
    Floor(world);
    ColliderId ball = Sphere(world, {0, 10, 0}, 0.5f, 1);
    ASSERT_TRUE(world.AttachBody(ball, DefaultBodyDef()));
    EXPECT_TRUE(world.IsDynamic(ball));
    for (int i = 0; i < 50; ++i) world.Step(kStep);  // one second of free fall
    EXPECT_NEAR(world.GetVelocity(ball).y, -9.81f, 0.05f);
    EXPECT_NEAR(world.GetPose(ball).position.y, 10.0f - 0.5f * 9.81f, 0.15f);
    for (int i = 0; i < 150; ++i) world.Step(kStep);
    EXPECT_NEAR(world.GetPose(ball).position.y, 0.5f, 0.05f);  // resting on the floor
    EXPECT_NEAR(world.GetVelocity(ball).y, 0.0f, 0.05f);
}

TEST(PhysicsBodies, GravityOffAndKinematicBodiesStayPut) {
    PhysicsWorld world;
    ColliderId floating = Sphere(world, {0, 5, 0}, 0.5f, 1);
    ColliderId carried = Sphere(world, {5, 5, 0}, 0.5f, 2);
    BodyDef def = DefaultBodyDef();
    def.useGravity = false;
    world.AttachBody(floating, def);
    def = DefaultBodyDef();
    def.isKinematic = true;
    world.AttachBody(carried, def);
    for (int i = 0; i < 25; ++i) world.Step(kStep);
    EXPECT_FLOAT_EQ(world.GetPose(floating).position.y, 5.0f);
    EXPECT_FLOAT_EQ(world.GetPose(carried).position.y, 5.0f);

    // Switching: gravity on and kinematic off both start a fall.
    world.SetUseGravity(floating, true);
    world.SetKinematic(carried, false);
    for (int i = 0; i < 25; ++i) world.Step(kStep);
    EXPECT_LT(world.GetPose(floating).position.y, 4.0f);
    EXPECT_LT(world.GetPose(carried).position.y, 4.0f);
}

TEST(PhysicsBodies, ImpulseAndForceChangeVelocityByMass) {
    PhysicsWorld world;
    ColliderId ball = Sphere(world, {0, 0, 0}, 0.5f, 1);
    BodyDef def = DefaultBodyDef();
    def.mass = 2;
    def.useGravity = false;
    world.AttachBody(ball, def);
    ASSERT_TRUE(world.AddImpulse(ball, {4, 0, 0}));
    EXPECT_NEAR(world.GetVelocity(ball).x, 2.0f, 1e-5f);  // at once, 4 / 2
    world.Step(kStep);
    EXPECT_NEAR(world.GetPose(ball).position.x, 2.0f * kStep, 1e-4f);
    // 100 N on 2 kg over one step: +1 unit/s, and only for that step.
    ASSERT_TRUE(world.AddForce(ball, {100, 0, 0}));
    world.Step(kStep);
    EXPECT_NEAR(world.GetVelocity(ball).x, 3.0f, 1e-4f);
    world.Step(kStep);
    EXPECT_NEAR(world.GetVelocity(ball).x, 3.0f, 1e-4f);
    ASSERT_TRUE(world.SetVelocity(ball, {0, 0, -1}));
    EXPECT_EQ(world.GetVelocity(ball), Vector3(0, 0, -1));
    world.SetMass(ball, 4);
    EXPECT_FLOAT_EQ(world.GetMass(ball), 4.0f);
    world.AddImpulse(ball, {0, 0, 4});
    EXPECT_NEAR(world.GetVelocity(ball).z, 0.0f, 1e-5f);
}

TEST(PhysicsBodies, FrozenRotationKeepsTheBodyUpright) {
    PhysicsWorld world;
    ColliderId free = Sphere(world, {0, 0, 0}, 0.5f, 1);
    ColliderId upright = Sphere(world, {5, 0, 0}, 0.5f, 2);
    BodyDef def = DefaultBodyDef();
    def.useGravity = false;
    world.AttachBody(free, def);
    def.freezeRotationX = def.freezeRotationY = def.freezeRotationZ = true;
    world.AttachBody(upright, def);
    world.AddAngularImpulse(free, {0, 0, 1});
    world.AddAngularImpulse(upright, {0, 0, 1});
    EXPECT_GT(world.GetAngularVelocity(free).z, 1.0f);
    EXPECT_EQ(world.GetAngularVelocity(upright), Vector3(0, 0, 0));
    for (int i = 0; i < 10; ++i) world.Step(kStep);
    EXPECT_LT(world.GetPose(free).rotation.w, 0.999f);
    EXPECT_FLOAT_EQ(world.GetPose(upright).rotation.w, 1.0f);
    // Only yaw free, as a character turning on the spot.
    world.SetFreezeRotation(upright, true, false, true);
    world.AddAngularImpulse(upright, {1, 1, 1});
    Vector3 spin = world.GetAngularVelocity(upright);
    EXPECT_EQ(spin.x, 0.0f);
    EXPECT_GT(spin.y, 0.0f);
    EXPECT_EQ(spin.z, 0.0f);
}

TEST(PhysicsBodies, NonFiniteVelocitiesAndForcesAreRefusedWithAWarning) {
    PhysicsWorld world;
    ColliderId ball = Sphere(world, {0, 0, 0}, 0.5f, 1);
    world.AttachBody(ball, DefaultBodyDef());
    world.SetVelocity(ball, {1, 2, 3});
    LogCapture log;
    EXPECT_FALSE(world.SetVelocity(ball, {kNaN, 0, 0}));
    EXPECT_FALSE(world.SetVelocity(ball, {0, kInf, 0}));
    EXPECT_FALSE(world.AddImpulse(ball, {0, 0, -kInf}));
    EXPECT_FALSE(world.AddForce(ball, {kNaN, kNaN, kNaN}));
    EXPECT_FALSE(world.SetAngularVelocity(ball, {kNaN, 0, 0}));
    EXPECT_EQ(world.GetVelocity(ball), Vector3(1, 2, 3));
    ASSERT_EQ(log.Entries().size(), 5u);
    EXPECT_EQ(log.Entries()[0].message, "Physics: velocity refused, not finite");
    EXPECT_EQ(log.Entries()[2].message, "Physics: impulse refused, not finite");
    EXPECT_EQ(log.Entries()[3].message, "Physics: force refused, not finite");
    log.Clear();
    world.Step(kNaN);
    world.Step(0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Physics: step refused, dt must be a positive finite number"));
    log.Clear();
    BodyDef bad = DefaultBodyDef();
    bad.mass = 0;
    EXPECT_FALSE(world.AttachBody(ball, bad));
    EXPECT_EQ(log.Entries().at(0).message, "Physics: body refused, mass must be a positive finite number");
    ColliderId plain = Sphere(world, {5, 0, 0}, 0.5f, 2);
    log.Clear();
    EXPECT_FALSE(world.AddImpulse(plain, {1, 0, 0}));
    EXPECT_EQ(log.Entries().at(0).message, "Physics: collider has no rigid body");
}

TEST(PhysicsBodies, AKinematicMoverPushesADynamicBody) {
    PhysicsWorld world;
    ColliderId pusher = Sphere(world, {-2, 0, 0}, 0.5f, 1);
    ColliderId ball = Sphere(world, {0, 0, 0}, 0.5f, 2);
    BodyDef def = DefaultBodyDef();
    def.useGravity = false;
    world.AttachBody(ball, def);
    for (int i = 1; i <= 50; ++i) {
        world.SetPosition(pusher, {-2.0f + 0.05f * float(i), 0, 0});  // 2.5 units per second
        world.Step(kStep);
    }
    EXPECT_GT(world.GetPose(ball).position.x, 0.5f);
    EXPECT_GT(world.GetVelocity(ball).x, 0.5f);
}

// A held height: a body that gravity would drop and a low mover would shove upwards keeps its
// height and is still shoved aside, as a free twin beside it is dropped and lifted; impulses and
// set velocities keep no vertical part; only a pose set by code lifts it; let go, it falls.
TEST(PhysicsBodies, AHeldHeightIsKeptUnderGravityPushesAndVelocitiesButNotPoses) {
    PhysicsWorld world;
    struct Twin {
        ColliderId body, mover;
        float z;
    };
    BodyDef def = DefaultBodyDef();
    def.velocity = {0, 5, 0};
    Twin held{Sphere(world, {0, 2, 0}, 0.5f, 1), Sphere(world, {-2, 1.4f, 0}, 0.5f, 2), 0};
    Twin free{Sphere(world, {0, 2, 5}, 0.5f, 3), Sphere(world, {-2, 1.4f, 5}, 0.5f, 4), 5};
    world.AttachBody(free.body, def);
    def.freezePositionY = true;
    world.AttachBody(held.body, def);
    EXPECT_TRUE(world.FreezesPositionY(held.body));
    EXPECT_FALSE(world.FreezesPositionY(free.body));
    EXPECT_EQ(world.GetVelocity(held.body), Vector3(0, 0, 0)) << "a held body starts with no vertical speed";
    world.AddImpulse(held.body, {0, 3, 0});
    EXPECT_EQ(world.GetVelocity(held.body).y, 0.0f);
    // The movers sweep through 0.6 below the bodies' middles: the contact leans upwards.
    for (int i = 1; i <= 40; ++i) {
        for (const Twin& t : {held, free}) world.SetPosition(t.mover, {-2.0f + 0.06f * float(i), 1.4f, t.z});
        world.Step(kStep);
    }
    EXPECT_FLOAT_EQ(world.GetPose(held.body).position.y, 2.0f);
    EXPECT_GT(world.GetPose(held.body).position.x, 0.3f) << "still shoved aside";
    EXPECT_GT(std::abs(world.GetPose(free.body).position.y - 2.0f), 0.3f) << "the free twin did move up or down";
    world.SetVelocity(held.body, {1, -4, 0});
    EXPECT_EQ(world.GetVelocity(held.body), Vector3(1, 0, 0));

    world.SetPosition(held.body, {0, 3, -3});
    world.Step(kStep);
    EXPECT_FLOAT_EQ(world.GetPose(held.body).position.y, 3.0f) << "a pose set by code moves it, and it stays";
    world.SetFreezePositionY(held.body, false);
    for (int i = 0; i < 20; ++i) world.Step(kStep);
    EXPECT_LT(world.GetPose(held.body).position.y, 2.5f) << "let go, it falls";
}

// The step refreshes the boxes of the bodies it moves only; whichever way a collider became a
// dynamic body it must be among them, or its box stays where it was made and it falls through
// the floor without a pair. Colliders that stopped being bodies leave the step's list (a dangling
// one would be read after it is gone, or keep a kinematic collider's stale box refreshed).
TEST(PhysicsBodies, BodiesLandWhicheverWayTheyBecameDynamic) {
    BodyDef free = DefaultBodyDef();
    BodyDef kinematic = DefaultBodyDef();
    kinematic.isKinematic = true;
    struct Case {
        const char* what;
        std::function<void(PhysicsWorld&, ColliderId)> make;
    };
    const Case cases[] = {
        {"a body attached", [&](PhysicsWorld& w, ColliderId c) { w.AttachBody(c, free); }},
        {"attached after steps",
         [&](PhysicsWorld& w, ColliderId c) {
             for (int i = 0; i < 3; ++i) w.Step(kStep);
             w.AttachBody(c, free);
         }},
        {"a kinematic body set free",
         [&](PhysicsWorld& w, ColliderId c) {
             w.AttachBody(c, kinematic);
             w.Step(kStep);
             w.SetKinematic(c, false);
         }},
        {"turned off and on",
         [&](PhysicsWorld& w, ColliderId c) {
             w.AttachBody(c, free);
             w.SetEnabled(c, false);
             w.Step(kStep);
             w.SetEnabled(c, true);
         }},
        {"filed again (layer, gravity, trigger flag)",
         [&](PhysicsWorld& w, ColliderId c) {
             w.AttachBody(c, free);
             w.SetLayer(c, 4);
             w.SetUseGravity(c, false);
             w.SetUseGravity(c, true);
             w.SetTrigger(c, true);
             w.SetTrigger(c, false);
         }},
        {"beside bodies that went away",
         [&](PhysicsWorld& w, ColliderId c) {
             std::vector<ColliderId> others;
             for (int i = 0; i < 4; ++i) {
                 others.push_back(Sphere(w, {10.0f + 2 * float(i), 5, 0}, 0.5f, uint64_t(50 + i)));
                 w.AttachBody(others.back(), free);
             }
             w.AttachBody(c, free);
             w.Step(kStep);
             w.DestroyCollider(others[0]);  // the world moves its last collider into the hole
             w.SetEnabled(others[1], false);
             w.SetKinematic(others[2], true);
             w.DetachBody(others[3]);
         }},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        Floor(world);
        std::vector<PhysicsEvent> events;
        ColliderId ball = Sphere(world, {0, 1.5f, 0}, 0.5f, 1);
        c.make(world, ball);
        world.DrainEvents(events);
        int enters = 0;
        for (int i = 0; i < 150; ++i) {
            world.Step(kStep);
            world.DrainEvents(events);
            for (const PhysicsEvent& e : events)
                if (e.type == PhysicsEventType::CollisionEnter && (e.userDataA == 1 || e.userDataB == 1)) ++enters;
        }
        EXPECT_EQ(enters, 1) << c.what;
        EXPECT_NEAR(world.GetPose(ball).position.y, 0.5f, 0.05f) << c.what;
    }
}

// A static or kinematic collider's box is set when it is filed or moved, never by the step: one
// left standing after it was made or filed again pairs in the same steps and pushes the same as
// one set to the same pose before every step (which refreshes its box, as the step once did for
// every collider).
TEST(PhysicsBodies, CollidersTheStepNeverMovesPairAsIfRefreshedEveryStep) {
    struct Run {
        std::vector<std::string> events;
        std::vector<float> ballX;
    };
    auto play = [](bool poseEveryStep) {
        PhysicsWorld world;
        ColliderId floor = Floor(world);
        ColliderId wall = Sphere(world, {3, 0.5f, 0}, 0.5f, 2);           // plain collider, made there
        ColliderId zone = Sphere(world, {1.5f, 0.5f, 0}, 0.4f, 3, 0, true);  // a listening trigger
        ColliderId block = Sphere(world, {3, 0.5f, 1.2f}, 0.5f, 4);
        world.SetLayer(block, 6);  // filed again where it stands
        BodyDef mover = DefaultBodyDef();
        mover.isKinematic = true;
        world.AttachBody(block, mover);
        ColliderId ball = Sphere(world, {0, 0.6f, 0.6f}, 0.5f, 1);  // gliding just above the floor
        BodyDef body = DefaultBodyDef();
        body.useGravity = false;
        body.velocity = {3, 0, 0};
        body.freezeRotationX = body.freezeRotationY = body.freezeRotationZ = true;
        world.AttachBody(ball, body);
        ColliderId post = Sphere(world, {1.6f, 0.6f, -3}, 0.5f, 6);  // stands still for many steps
        ColliderId slider = Sphere(world, {0, 0.6f, -3}, 0.5f, 5);   // creeping up to it
        body.velocity = {0.5f, 0, 0};
        world.AttachBody(slider, body);
        Run run;
        std::vector<PhysicsEvent> events;
        for (int i = 0; i < 80; ++i) {
            if (poseEveryStep)
                for (ColliderId still : {floor, wall, zone, block, post}) world.SetPose(still, world.GetPose(still));
            world.Step(kStep);
            world.DrainEvents(events);
            for (const PhysicsEvent& e : events)
                run.events.push_back(std::to_string(i) + " " + std::to_string(int(e.type)) + " " +
                                     std::to_string(e.userDataA) + " " + std::to_string(e.userDataB));
            run.ballX.push_back(world.GetPose(ball).position.x);
            run.ballX.push_back(world.GetPose(slider).position.x);
        }
        return run;
    };
    const Run refreshed = play(true);
    const Run standing = play(false);
    EXPECT_EQ(standing.events, refreshed.events);
    EXPECT_EQ(standing.ballX, refreshed.ballX);
    // The ball went into and out of the zone (enter, exit) and met the wall and the block; the
    // creeping one met the post.
    for (const char* seen : {" 0 3 1", " 2 3 1", " 3 2 1", " 3 4 1", " 3 6 5"})
        EXPECT_TRUE(std::any_of(refreshed.events.begin(), refreshed.events.end(),
                                [&](const std::string& e) { return e.ends_with(seen); }))
            << seen;
    EXPECT_LT(refreshed.ballX[refreshed.ballX.size() - 2], 2.5f);
}

// --- events ---

class PhysicsEvents : public ::testing::Test {
protected:
    PhysicsWorld world;
    std::vector<PhysicsEvent> events;

    // Steps once and returns the step's events as "Type user user" lines.
    std::vector<std::string> StepEvents() {
        world.Step(kStep);
        world.DrainEvents(events);
        std::vector<std::string> lines;
        for (const PhysicsEvent& e : events) {
            const char* names[] = {"TriggerEnter", "TriggerStay", "TriggerExit", "CollisionEnter"};
            lines.push_back(std::string(names[int(e.type)]) + " " + std::to_string(e.userDataA) + " " +
                            std::to_string(e.userDataB));
        }
        return lines;
    }
    using Lines = std::vector<std::string>;
};

TEST_F(PhysicsEvents, TriggerEntersStaysAndExitsAsAColliderMovesThrough) {
    ColliderId zone = Sphere(world, {0, 0, 0}, 1, 1, 0, true);
    ColliderId walker = Sphere(world, {5, 0, 0}, 0.5f, 2);
    EXPECT_EQ(StepEvents(), Lines{});
    world.SetPosition(walker, {1.2f, 0, 0});
    EXPECT_EQ(StepEvents(), Lines{"TriggerEnter 1 2"});
    EXPECT_EQ(events[0].a, zone);
    EXPECT_EQ(events[0].b, walker);
    EXPECT_EQ(StepEvents(), Lines{"TriggerStay 1 2"});
    world.SetPosition(walker, {1.6f, 0, 0});  // 0.1 apart: no longer overlapping
    EXPECT_EQ(StepEvents(), Lines{"TriggerExit 1 2"});
    EXPECT_EQ(StepEvents(), Lines{});
}

TEST_F(PhysicsEvents, DisablingOrDestroyingEitherSideExits) {
    ColliderId zone = Sphere(world, {0, 0, 0}, 1, 1, 0, true);
    ColliderId walker = Sphere(world, {0.5f, 0, 0}, 0.5f, 2);
    ColliderId other = Sphere(world, {-0.5f, 0, 0}, 0.5f, 3);
    EXPECT_EQ(StepEvents(), (Lines{"TriggerEnter 1 2", "TriggerEnter 1 3"}));
    world.SetEnabled(walker, false);
    EXPECT_EQ(StepEvents(), (Lines{"TriggerExit 1 2", "TriggerStay 1 3"}));
    world.SetEnabled(walker, true);
    EXPECT_EQ(StepEvents(), (Lines{"TriggerEnter 1 2", "TriggerStay 1 3"}));
    world.DestroyCollider(other);  // the exit still names the destroyed collider's owner
    EXPECT_EQ(StepEvents(), (Lines{"TriggerStay 1 2", "TriggerExit 1 3"}));
    world.SetEnabled(zone, false);
    EXPECT_EQ(StepEvents(), Lines{"TriggerExit 1 2"});
}

TEST_F(PhysicsEvents, TheLayerMatrixDecidesWhichTriggersFire) {
    Sphere(world, {0, 0, 0}, 1, 1, 8, true);    // a zone on the player layer
    Sphere(world, {0.5f, 0, 0}, 0.5f, 2, 7);    // loot
    world.SetLayerCollision(7, 8, false);
    EXPECT_FALSE(world.GetLayerCollision(8, 7));
    EXPECT_EQ(StepEvents(), Lines{});
    world.SetLayerCollision(8, 7, true);
    EXPECT_EQ(StepEvents(), Lines{"TriggerEnter 1 2"});
    world.SetLayerCollision(7, 8, false);
    EXPECT_EQ(StepEvents(), Lines{"TriggerExit 1 2"});
}

// A crowd of plain colliders (enemies moved by navigation) overlaps all the time without pairs;
// what can sense or be pushed pairs as before, also after a change of kind.
TEST_F(PhysicsEvents, OnlyCollidersThatCanTouchOrSenseEachOtherPair) {
    std::vector<ColliderId> crowd;
    for (int i = 0; i < 6; ++i) crowd.push_back(Sphere(world, {0.3f * float(i), 0, 0}, 0.5f, uint64_t(10 + i)));
    EXPECT_EQ(StepEvents(), Lines{});
    EXPECT_EQ(world.BroadphasePairCount(), 0);

    Sphere(world, {0, 0, 0}, 0.4f, 1, 0, true);  // a trigger touching the first three
    EXPECT_EQ(StepEvents(), (Lines{"TriggerEnter 10 1", "TriggerEnter 11 1", "TriggerEnter 12 1"}));
    const int triggerPairs = world.BroadphasePairCount();  // its own pairs only: at most one per collider
    EXPECT_GE(triggerPairs, 3);
    EXPECT_LE(triggerPairs, 6);

    world.AttachBody(crowd[5], DefaultBodyDef());  // a dynamic body pairs with the ones it meets
    world.SetUseGravity(crowd[5], false);
    world.Step(kStep);
    EXPECT_GT(world.BroadphasePairCount(), triggerPairs);
    world.DetachBody(crowd[5]);
    world.Step(kStep);
    EXPECT_EQ(world.BroadphasePairCount(), triggerPairs);

    world.SetTrigger(crowd[3], true);  // a collider turned into a trigger senses its neighbours
    world.Step(kStep);
    EXPECT_GT(world.BroadphasePairCount(), triggerPairs);
}

// A plain collider standing in a plain crowd (which pairs with nothing) pairs with its neighbours
// as soon as it is made a trigger or a dynamic body, however long they have all stood still, and
// pairs with nothing again once it is plain again.
TEST_F(PhysicsEvents, ACrowdMemberMadeATriggerOrDynamicPairsWithItsStillNeighboursAndBack) {
    BodyDef kinematic = DefaultBodyDef();
    kinematic.isKinematic = true;
    BodyDef floating = DefaultBodyDef();
    floating.useGravity = false;
    struct Case {
        const char* what;
        std::function<void(ColliderId)> change, back;
        Lines events, backEvents;
    };
    const Case cases[] = {
        {"made a trigger", [&](ColliderId c) { world.SetTrigger(c, true); }, [&](ColliderId c) { world.SetTrigger(c, false); },
         {"TriggerEnter 11 12", "TriggerEnter 12 13"}, {"TriggerExit 11 12", "TriggerExit 12 13"}},
        {"given a dynamic body", [&](ColliderId c) { world.AttachBody(c, floating); },
         [&](ColliderId c) { world.DetachBody(c); }, {"CollisionEnter 11 12", "CollisionEnter 12 13"}, {}},
        {"a kinematic body set free",
         [&](ColliderId c) {
             world.AttachBody(c, kinematic);
             EXPECT_EQ(StepEvents(), Lines{});
             world.SetKinematic(c, false);
             world.SetUseGravity(c, false);
         },
         [&](ColliderId c) { world.SetKinematic(c, true); }, {"CollisionEnter 11 12", "CollisionEnter 12 13"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<ColliderId> crowd;
        for (int i = 0; i < 5; ++i) crowd.push_back(Sphere(world, {0.6f * float(i), 0, 0}, 0.5f, uint64_t(10 + i)));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(StepEvents(), Lines{}) << c.what;
        // Each line with its two ids in order, the lines sorted: slots are reused case after case.
        auto sorted = [&] {
            StepEvents();
            Lines lines;
            for (const PhysicsEvent& e : events) {
                const char* names[] = {"TriggerEnter", "TriggerStay", "TriggerExit", "CollisionEnter"};
                lines.push_back(std::string(names[int(e.type)]) + " " + std::to_string(std::min(e.userDataA, e.userDataB)) +
                                " " + std::to_string(std::max(e.userDataA, e.userDataB)));
            }
            std::sort(lines.begin(), lines.end());
            return lines;
        };
        c.change(crowd[2]);
        EXPECT_EQ(sorted(), c.events) << c.what;
        EXPECT_GE(world.BroadphasePairCount(), 2) << c.what;
        c.back(crowd[2]);
        world.SetPose(crowd[2], {{1.2f, 0, 0}, {}});
        EXPECT_EQ(sorted(), c.backEvents) << c.what;
        EXPECT_EQ(world.BroadphasePairCount(), 0) << c.what;
        for (ColliderId id : crowd) world.DestroyCollider(id);
        StepEvents();
    }
}

// A trigger pair is made only when either side has a trigger listener; the layer matrix is
// applied before it, and solid contacts pair whoever listens.
TEST_F(PhysicsEvents, TriggerPairsNeedAListenerOnEitherSide) {
    struct Side {
        bool trigger = false, listener = false, dynamic = false;
        int layer = 0;
    };
    struct Case {
        const char* what;
        Side a, b;
        Lines events;
    };
    const Case cases[] = {
        {"a trigger and a plain collider, nobody listening", {true}, {}, {}},
        {"the trigger listening", {true, true}, {}, {"TriggerEnter 1 2"}},
        {"the plain collider listening", {true}, {false, true}, {"TriggerEnter 1 2"}},
        {"two triggers, nobody listening", {true}, {true}, {}},
        {"two triggers, one listening", {true}, {true, true}, {"TriggerEnter 1 2"}},
        {"a trigger and a dynamic body, nobody listening", {true}, {false, false, true}, {}},
        {"a dynamic body and a plain collider, nobody listening", {}, {false, false, true}, {"CollisionEnter 1 2"}},
        {"a listening trigger on a layer the other does not collide with", {true, true, false, 7}, {false, true, false, 8}, {}},
    };
    world.SetLayerCollision(7, 8, false);
    for (const Case& c : cases) {
        ColliderId ids[2];
        const Side* sides[2] = {&c.a, &c.b};
        for (int i = 0; i < 2; ++i) {
            ColliderDef d = DefaultColliderDef();
            d.position = {0.6f * float(i), 0, 0};
            d.userData = uint64_t(i + 1);
            d.layer = sides[i]->layer;
            d.isTrigger = sides[i]->trigger;
            d.triggerListener = sides[i]->listener;
            ids[i] = world.CreateCollider(d);
            if (sides[i]->dynamic) {
                BodyDef body = DefaultBodyDef();
                body.useGravity = false;
                world.AttachBody(ids[i], body);
            }
        }
        EXPECT_EQ(StepEvents(), c.events) << c.what;
        EXPECT_EQ(world.BroadphasePairCount(), c.events.empty() ? 0 : 1) << c.what;
        world.DestroyCollider(ids[1]);  // last first: the next case gets the same slots in order
        world.DestroyCollider(ids[0]);
        StepEvents();
    }
}

// A listener coming or going re-files the collider: a pair that was never made enters at the next
// step, one kept for the other side's listener stays, the last listener leaving exits.
TEST_F(PhysicsEvents, AListenerChangeDecidesTheTriggersPairsAfresh) {
    ColliderDef d = DefaultColliderDef();
    d.isTrigger = true;
    d.triggerListener = false;
    d.userData = 1;
    ColliderId zone = world.CreateCollider(d);
    d.isTrigger = false;
    d.position = {0.6f, 0, 0};
    d.userData = 2;
    ColliderId walker = world.CreateCollider(d);
    EXPECT_FALSE(world.HasTriggerListener(walker));
    EXPECT_EQ(StepEvents(), Lines{});

    struct Change {
        ColliderId id;
        bool listener;
        Lines events;
    };
    const Change changes[] = {
        {walker, true, {"TriggerEnter 1 2"}},
        {zone, true, {"TriggerStay 1 2"}},
        {walker, false, {"TriggerStay 1 2"}},
        {zone, false, {"TriggerExit 1 2"}},
    };
    for (const Change& c : changes) {
        world.SetTriggerListener(c.id, c.listener);
        EXPECT_EQ(world.HasTriggerListener(c.id), c.listener);
        EXPECT_EQ(StepEvents(), c.events) << "user " << world.GetUserData(c.id) << " listening " << c.listener;
    }
    EXPECT_EQ(world.BroadphasePairCount(), 0);

    // Set while the collider is off, the listener is there when it comes back.
    world.SetEnabled(zone, false);
    world.SetTriggerListener(zone, true);
    EXPECT_EQ(StepEvents(), Lines{});
    world.SetEnabled(zone, true);
    EXPECT_EQ(StepEvents(), Lines{"TriggerEnter 1 2"});
}

// Whatever way a collider came to overlap a listening zone (created there, moved in one go or
// through several poses, the zone moved onto it after both stood still, filed again under a layer
// that meets the zone's), the step that follows reports it, and a collider that went in and out
// again between two steps reports nothing, however the broadphase finds and keeps its pairs. A
// crowd far away fills the tree, as the level's does.
TEST_F(PhysicsEvents, PairsAppearInTheStepAfterAnyWayOfComingTogether) {
    for (int i = 0; i < 60; ++i) Sphere(world, {30.0f + float(i % 8), 0, float(i / 8)}, 0.5f, uint64_t(100 + i));
    world.SetLayerCollision(3, 4, false);
    struct Case {
        const char* what;
        std::function<void(ColliderId zone, ColliderId& walker)> change;
        Lines events;
    };
    const Case cases[] = {
        {"nothing moves", [](ColliderId, ColliderId&) {}, {}},
        {"the walker moves in", [&](ColliderId, ColliderId& w) { world.SetPosition(w, {1.2f, 0, 0}); }, {"TriggerEnter 1 2"}},
        {"the walker comes in through several poses",
         [&](ColliderId, ColliderId& w) {
             for (float x : {4.0f, 3.0f, 2.0f, 1.2f}) world.SetPosition(w, {x, 0, 0});
         },
         {"TriggerEnter 1 2"}},
        {"the walker jumps in from far away",
         [&](ColliderId, ColliderId& w) {
             world.SetPosition(w, {-200, 0, 0});
             world.SetPosition(w, {0.5f, 0, 0});
         },
         {"TriggerEnter 1 2"}},
        {"the walker goes in and out again",
         [&](ColliderId, ColliderId& w) {
             world.SetPosition(w, {0.5f, 0, 0});
             world.SetPosition(w, {5, 0, 0});
         },
         {}},
        {"the zone moves onto the walker", [&](ColliderId z, ColliderId&) { world.SetPosition(z, {4.5f, 0, 0}); },
         {"TriggerEnter 1 2"}},
        {"a walker is made inside the zone",
         [&](ColliderId, ColliderId& w) {
             world.DestroyCollider(w);
             w = Sphere(world, {0.2f, 0, 0}, 0.5f, 2);
         },
         {"TriggerEnter 1 2"}},
        {"the walker, inside on a layer the zone's does not meet, is filed under one that meets it",
         [&](ColliderId, ColliderId& w) {
             world.SetLayer(w, 4);
             world.SetPosition(w, {0.5f, 0, 0});
             EXPECT_EQ(StepEvents(), Lines{});
             world.SetLayer(w, 0);
         },
         {"TriggerEnter 1 2"}},
    };
    for (const Case& c : cases) {
        ColliderId zone = Sphere(world, {0, 0, 0}, 1, 1, 3, true);
        ColliderId walker = Sphere(world, {5, 0, 0}, 0.5f, 2);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(StepEvents(), Lines{}) << c.what;  // both standing still
        c.change(zone, walker);
        EXPECT_EQ(StepEvents(), c.events) << c.what;
        world.DestroyCollider(walker);
        world.DestroyCollider(zone);
        StepEvents();
    }
}

TEST_F(PhysicsEvents, CollisionEnterIsReportedOnceWhenABodyLands) {
    Floor(world);
    ColliderId ball = Sphere(world, {0, 1, 0}, 0.5f, 1);
    world.AttachBody(ball, DefaultBodyDef());
    Sphere(world, {3, 0.5f, 0}, 0.5f, 2);  // two plain colliders touching the floor: no event
    std::vector<std::string> all;
    for (int i = 0; i < 100; ++i)
        for (const std::string& line : StepEvents()) all.push_back(line);
    EXPECT_EQ(all, Lines{"CollisionEnter 99 1"});
}

}  // namespace

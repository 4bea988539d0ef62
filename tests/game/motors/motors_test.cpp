#include <gmock/gmock.h>

#include <cmath>

#include "combat/health/Healthy.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/nav/Navigation.h"
#include "engine/scene/SceneManager.h"
#include "kit/ui/input/Joystick.h"
#include "tests/kit/core/KitFixture.h"

using engine::Vector3;
using NorvoKit::CharacterMotor;
using NorvoKit::NavCharacterMotor;
using NorvoKit::PlayerMotor;
using LookType = CharacterMotor::LookType;

namespace {

// A 30 x 30 outer floor with a 10 x 10 inner area, a walker on the mesh, and the hero on a ground
// box under a camera that looks down along +x (so the stick's up is +x).
const char* kArena = R"({"objects": [
  {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [30, 0, 30]}]},
  {"name": "Inner", "components": [{"type": "Engine.NavSurface", "area": 3, "size": [10, 0, 10]}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Engine.BoxCollider", "size": [60, 1, 60]}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [-5, 20, 0], "rotation": [60, 90, 0],
   "components": [{"type": "Engine.Camera"}]},
  {"name": "Stick", "components": [{"type": "NorvoKit.Joystick"}]},
  {"name": "Walker", "position": [-8, 0, -8], "components": [
    {"type": "Engine.NavMeshAgent", "acceleration": 100},
    {"type": "NorvoKit.Healthy"}, {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 4}]},
  {"name": "Hero", "position": [0, 1, 0], "components": [
    {"type": "Engine.Rigidbody", "freezeRotation": true}, {"type": "Engine.CapsuleCollider"},
    {"type": "NorvoKit.Healthy"},
    {"type": "NorvoKit.PlayerMotor", "movementSpeed": 6, "movementSpeedMultiplierSF": "Speed"}]}
]})";

class Motors : public kittest::KitTest {
protected:
    void SetUp() override {
        rt.WriteResource("Speed.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": 1.5})");
        rt.WriteData("build.json", R"({"scenes": ["scenes/Arena.scene.json"]})");
        rt.WriteData("scenes/Arena.scene.json", kArena);
        ASSERT_TRUE(engine::SceneManager::LoadBuildList(rt.DataDir().string()));
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0));
        rt.Frames(2);
        walker = Find<NavCharacterMotor>("Walker");
        hero = Find<PlayerMotor>("Hero");
        ASSERT_TRUE(walker && hero);
    }
    template <class T>
    static T* Find(const char* name) {
        engine::GameObject* o = engine::World::Current()->Find(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
    static Vector3 Pos(CharacterMotor* m) { return m->GetTransform()->Position(); }
    NavCharacterMotor* walker = nullptr;
    PlayerMotor* hero = nullptr;
};

}  // namespace

TEST_F(Motors, FacingAPointOrDirectionTurnsAtOnceAndReturningToTheMovementRampsTheTurningSpeed) {
    walker->lookAtTargetDirSpeed = 7;
    walker->lookAtMovementDirSpeed = 10;
    walker->SetLookType(LookType::MovementDirection);
    EXPECT_EQ(walker->curLookSpeed, 10) << "already facing the movement: no ramp";
    walker->SetLookType(LookType::TargetPoint);
    EXPECT_EQ(walker->curLookSpeed, 7);
    walker->SetLookType(LookType::MovementDirection);
    EXPECT_EQ(walker->curLookSpeed, 0);
    rt.Frames(15);
    EXPECT_NEAR(walker->curLookSpeed, 5, 0.5f) << "half way through the 0.5 s ramp";
    rt.Frames(16);
    EXPECT_EQ(walker->curLookSpeed, 10);

    // Facing a fixed direction keeps it horizontal and turns the character toward it.
    walker->LookAtFixedDirection({0, 5, -1});
    EXPECT_EQ(walker->GetTargetLookDirection(), Vector3(0, 0, -1));
    walker->Stop(true);
    walker->SetLookType(LookType::TargetDirection);
    rt.Frames(120);
    EXPECT_NEAR(walker->GetTransform()->Forward().z, -1, 0.02f);
}

TEST_F(Motors, KnockBacksGoAwayFromThePusherHorizontallyByTheUnresistedShareAndStopAtTheMeshEdge) {
    struct Case {
        const char* name;
        Vector3 start;
        Vector3 pusher;
        float resistance;
        bool ignoreResistance;
        bool insideOnly;
        Vector3 end;
    } cases[] = {
        {"resisted by a quarter", {0, 0, 0}, {-1, 0, 0}, 0.25f, false, false, {4.5f, 0, 0}},
        {"resistance ignored", {0, 0, 0}, {-1, 0, 0}, 0.25f, true, false, {6, 0, 0}},
        {"a pusher above pushes horizontally", {0, 0, 0}, {0, 9, -2}, 0, false, false, {0, 0, 6}},
        {"full resistance", {0, 0, 0}, {-1, 0, 0}, 1, false, false, {0, 0, 0}},
        {"a pusher on the spot moves nothing", {2, 0, 2}, {2, 3, 2}, 0, false, false, {2, 0, 2}},
        {"the outer edge (less the agent radius) stops it", {12, 0, 0}, {11, 0, 0}, 0, false, false, {14.2f, 0, 0}},
        {"inside only stops at the inner edge", {3, 0, 0}, {2, 0, 0}, 0, false, true, {5, 0, 0}},
    };
    walker->Stop(true);
    for (const Case& c : cases) {
        walker->pushBackResistance = c.resistance;
        walker->pushInsideOnly = c.insideOnly;
        walker->navMeshAreaMask = c.insideOnly ? walker->innerNavMeshAreaMask : walker->bothNavMeshAreaMask;
        walker->Agent()->Warp(c.start);
        const Vector3 end = walker->PushBackTarget(c.pusher, 6, c.ignoreResistance);
        EXPECT_FALSE(std::isnan(end.x) || std::isnan(end.z)) << c.name;
        EXPECT_NEAR(end.x, c.end.x, 0.1f) << c.name;
        EXPECT_NEAR(end.z, c.end.z, 0.1f) << c.name;
    }

    // The hero's pivot is at its middle: stopped by the mesh's edge it keeps its height, not the
    // mesh surface's at its feet (which sank it half into the floor).
    hero->GetTransform()->SetPosition({12, 1, 0});
    const Vector3 heroEnd = hero->PushBackTarget({11, 1, 0}, 6, false);
    EXPECT_NEAR(heroEnd.x, 14.2f, 0.1f);
    EXPECT_FLOAT_EQ(heroEnd.y, 1.0f);

    // Over time the tween carries the character there, and the agent stays seated on it.
    walker->pushBackResistance = 0;
    walker->navMeshAreaMask = walker->bothNavMeshAreaMask;
    walker->Agent()->Warp({0, 0, 0});
    walker->PushBack({0, 0, -1}, 3, 0.3f, false);
    rt.Frames(30);
    EXPECT_NEAR(Pos(walker).z, 3, 0.1f);
    EXPECT_NEAR(walker->Agent()->GetTransform()->Position().z, 3, 0.1f);
    walker->PushBackImmediate({0, 0, 0}, 2, false);
    EXPECT_NEAR(Pos(walker).z, 5, 0.1f);

    // The motor keeps its knock-back's host; with that host taken off the character, the next
    // knock-back runs on a new one instead of on a dead component.
    engine::World::Current()->Destroy(walker->GetComponent<NorvoKit::QTweeners::QTweenPlayer>());
    rt.Frames(1);
    ASSERT_EQ(walker->GetComponent<NorvoKit::QTweeners::QTweenPlayer>(), nullptr);
    walker->PushBack({0, 0, 0}, 3, 0.3f, false);
    rt.Frames(30);
    EXPECT_NEAR(Pos(walker).z, 8, 0.1f);
    EXPECT_NE(walker->GetComponent<NorvoKit::QTweeners::QTweenPlayer>(), nullptr);
}

TEST_F(Motors, AKnockBackOverOneStillRunningRestartsFromWhereTheCharacterIs) {
    walker->Stop(true);
    walker->pushBackResistance = 0;
    walker->navMeshAreaMask = walker->bothNavMeshAreaMask;
    walker->Agent()->Warp({0, 0, 0});
    walker->PushBack({0, 0, -1}, 4, 0.5f, false);
    rt.Frames(10);
    const Vector3 mid = Pos(walker);
    ASSERT_GT(mid.z, 0.5f);
    ASSERT_LT(mid.z, 3.5f);
    // A second push sideways, from the point the first had reached.
    walker->PushBack(mid - Vector3(1, 0, 0), 2, 0.3f, false);
    rt.Frames(30);
    EXPECT_NEAR(Pos(walker).x, 2, 0.1f);
    EXPECT_NEAR(Pos(walker).z, mid.z, 0.1f);
    EXPECT_NEAR(walker->Agent()->GetTransform()->Position().x, 2, 0.1f) << "the agent stays seated on it";
    // The push's first step writes the start and leaves the agent as it was: a character standing
    // off the mesh is not snapped onto it by the push itself, only by the steps that move it.
    walker->GetTransform()->SetPosition(Pos(walker) + Vector3(0, 0.3f, 0));
    const float raised = Pos(walker).y;
    walker->PushBack(Pos(walker) + Vector3(0, 0, -1), 2, 0.3f, false);
    EXPECT_NEAR(Pos(walker).y, raised, 1e-4f);
    rt.Frames(30);
    EXPECT_NEAR(Pos(walker).z, mid.z + 2, 0.1f);
}

TEST_F(Motors, NavigationCommandsDriveTheMovingStateAndAFrozenMotorWaits) {
    std::vector<std::string> moving;
    walker->OnStartedMoving.AddListener([&] { moving.push_back("started"); });
    walker->OnStoppedMoving.AddListener([&] { moving.push_back("stopped"); });

    walker->SetIsFrozen(true);
    walker->GoToPoint({5, 0, 5});
    EXPECT_FALSE(walker->IsMoving()) << "a frozen motor ignores GoToPoint";
    walker->ChaseTarget(hero->GetTransform());
    EXPECT_FALSE(walker->IsChasing()) << "the target is kept without moving";
    EXPECT_EQ(walker->chaseTarget.Get(), hero->GetTransform());
    walker->SetIsFrozen(false);
    walker->setAsMovingOnRestart = true;
    walker->Restart();
    EXPECT_TRUE(walker->IsChasing());

    const float before = Vector3::Distance(Pos(walker), Pos(hero));
    rt.Frames(60);
    EXPECT_LT(Vector3::Distance(Pos(walker), Pos(hero)), before - 2) << "it walks after the hero";

    walker->StopChasing();
    walker->GoToPoint({-5, 0, 5});
    EXPECT_TRUE(walker->IsMoving());
    walker->Stop(true);
    EXPECT_FALSE(walker->IsMoving());
    EXPECT_THAT(moving, ::testing::ElementsAre("started", "stopped", "started", "stopped"));

    // Death stops the walker and takes control; a revive gives it back.
    walker->ChaseTarget(hero->GetTransform());
    auto* health = walker->GetComponent<NorvoKit::Healthy>();
    health->TakeDamage(1000, false, false);
    EXPECT_FALSE(walker->IsMoving());
    EXPECT_FALSE(walker->IsControllable());
    health->Respawn();
    EXPECT_TRUE(walker->IsControllable());

    walker->SetMovementSpeed(2.5f);
    EXPECT_EQ(walker->Agent()->speed, 2.5f) << "the agent takes the speed, without the multiplier";
}

TEST_F(Motors, TheStickMovesTheHeroInTheCameraFrameAtTheDeflectedSpeed) {
    auto* stick = Find<NorvoKit::Joystick>("Stick");
    ASSERT_EQ(hero->joystick.Get(), stick);
    EXPECT_FLOAT_EQ(hero->movementSpeedMultiplier, 1.5f);

    stick->OnValueChange.Invoke({0, 0.5f, 0});
    rt.Frames(30);
    const Vector3 v = hero->GetRigidbody()->Velocity();
    EXPECT_NEAR(v.x, 4.5f, 0.05f) << "up on the stick is away from the camera; half of 6 x 1.5";
    EXPECT_NEAR(v.z, 0, 0.05f);
    EXPECT_NEAR(hero->GetCurrentNormalizedSpeed(), 0.75f, 0.05f) << "the multiplier is not divided out";
    EXPECT_GT(hero->GetTransform()->Forward().x, 0.9f) << "the hero faces where it goes";

    stick->OnValueChange.Invoke({1, 0, 0});
    rt.Frames(30);
    EXPECT_NEAR(hero->GetRigidbody()->Velocity().z, -9, 0.05f) << "right on the stick is the camera's right";

    stick->OnValueChange.Invoke(Vector3::Zero());
    rt.Frames(2);
    const Vector3 facing = hero->GetTransform()->Forward();
    rt.Frames(10);
    EXPECT_NEAR(hero->GetRigidbody()->Velocity().x, 0, 0.01f);
    EXPECT_NEAR(hero->GetRigidbody()->Velocity().z, 0, 0.01f);
    EXPECT_NEAR(Vector3::Dot(hero->GetTransform()->Forward(), facing), 1, 1e-4f) << "a zero stick keeps the facing";

    // A new multiplier value reaches the hero at once.
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Speed")->Set(2);
    EXPECT_FLOAT_EQ(hero->GetCurrentMovementSpeed(), 12);
    hero->SetMovementSpeed(0);
    EXPECT_EQ(hero->GetCurrentNormalizedSpeed(), 0) << "no speed is standing still, not a division by zero";
}

// A hero pressed off the navigation mesh (the mesh ends 14.2 out, the ground goes on) is put back
// on its edge at its own height; within the tolerance, in the jetpack's flight (gravity off) or
// with the switch off it is left where it is.
TEST_F(Motors, AHeroPressedOffTheMeshIsPutBackOnItsEdge) {
    struct Case {
        const char* name;
        bool on;
        bool gravity;
        float x;
        float endX;
    } cases[] = {
        {"pressed past the edge", true, true, 16.5f, 14.2f},
        {"within the tolerance", true, true, 14.4f, 14.4f},
        {"flying, gravity off", true, false, 16.5f, 16.5f},
        {"the switch off", false, true, 16.5f, 16.5f},
    };
    for (const Case& c : cases) {
        hero->stayOnNavMesh = c.on;
        hero->GetRigidbody()->SetUseGravity(c.gravity);
        hero->GetRigidbody()->SetFreezePositionY(true);
        hero->GetTransform()->SetPosition({c.x, 1, 3});
        rt.Frames(1);
        EXPECT_NEAR(Pos(hero).x, c.endX, 0.05f) << c.name;
        EXPECT_NEAR(Pos(hero).z, 3, 0.05f) << c.name;
        EXPECT_FLOAT_EQ(Pos(hero).y, 1) << c.name;
    }
}

TEST_F(Motors, ADeadHeroStopsHorizontallyButKeepsFalling) {
    auto* stick = Find<NorvoKit::Joystick>("Stick");
    stick->OnValueChange.Invoke({0, 1, 0});
    rt.Frames(10);
    hero->GetComponent<engine::Rigidbody>()->SetVelocity({9, -3, 0});
    hero->GetComponent<NorvoKit::Healthy>()->TakeDamage(1000, false, false);
    const Vector3 v = hero->GetRigidbody()->Velocity();
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.z, 0);
    EXPECT_EQ(v.y, -3);
    rt.Frames(5);
    EXPECT_NEAR(hero->GetRigidbody()->Velocity().x, 0, 1e-4f) << "the stick no longer drives a dead hero";
}

TEST_F(Motors, EachKnockBackFollowsTheEasingTheCharacterHasWhenItStarts) {
    // The tween keeps its own copy of the easing and takes the curve only when the easing is the
    // curve: a character switched to a curve, off it and onto another curve follows each in turn.
    walker->Stop(true);
    walker->pushBackResistance = 0;
    walker->navMeshAreaMask = walker->bothNavMeshAreaMask;
    using NorvoKit::MotionType;
    struct Case {
        const char* name;
        MotionType easing;
        engine::AnimationCurve curve;
        float shareAtHalfTime;
    } cases[] = {
        {"a curve at 0.8 from the start", MotionType::Custom, engine::AnimationCurve::Linear(0, 0.8f, 1, 0.8f), 0.8f},
        {"linear", MotionType::Linear, engine::AnimationCurve::Linear(0, 0.8f, 1, 0.8f), 0.5f},
        {"another curve, at 0.2", MotionType::Custom, engine::AnimationCurve::Linear(0, 0.2f, 1, 0.2f), 0.2f},
    };
    float x = -6;
    for (const Case& c : cases) {
        walker->Agent()->Warp({x, 0, 0});
        walker->pushBackEasing.Easing = c.easing;
        walker->pushBackEasing.Parameters.Custom.Curve = c.curve;
        walker->PushBack({x - 1, 0, 0}, 4, 1.0f, false);
        // Half the knock-back's time on the fixed 1/60 s frames.
        rt.Frames(30);
        EXPECT_NEAR(Pos(walker).x, x + 4 * c.shareAtHalfTime, 0.15f) << c.name;
        rt.Frames(40);
        EXPECT_NEAR(Pos(walker).x, x + 4, 0.05f) << c.name;
        x += 5;
    }
}

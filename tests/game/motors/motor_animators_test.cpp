/*
 * Drives the two motor animators inside a small arena built from JSON and checks what arrives in
 * the engine Animator: parameters, the current state and the look-at. SetUp writes the assets,
 * loads the scene and caches the hero, while navigation walkers are spawned on demand from
 * templates that a test extends with its own fields. A test then commands the motor or the health,
 * steps frames and reads the Animator back. Frames last a fixed 1/60 s, so frame counts stand for
 * time: 60 of them are one second of fading or turning. Checks made with no frame in between
 * require the animator to react inside the call itself.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <set>

#include "combat/health/Healthy.h"
#include "combat/motors/CharacterMotor.h"
#include "combat/motors/NavCharacterMotorAnimator.h"
#include "combat/motors/RigidCharacterMotorAnimator.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "tests/kit/core/KitFixture.h"

using engine::Animator;
using engine::Vector3;
using NorvoKit::CharacterMotor;
using NorvoKit::NavCharacterMotor;
using NorvoKit::NavCharacterMotorAnimator;
using NorvoKit::RigidCharacterMotor;
using NorvoKit::RigidCharacterMotorAnimator;
using LookType = CharacterMotor::LookType;

namespace {

// Every parameter both animators set, a death state taken on "Die", and a starting speed
// multiplier of 0.8 so the hero's product is visible.
const char* kController = R"({"type": "Engine.AnimatorController",
  "parameters": [
    {"name": "MoveX", "type": "float"}, {"name": "MoveZ", "type": "float"},
    {"name": "MovementSpeedMultiplier", "type": "float", "default": 0.8}, {"name": "IsHovering", "type": "bool"},
    {"name": "IsMoving", "type": "bool"}, {"name": "Die", "type": "trigger"},
    {"name": "Death Index", "type": "int", "default": -1}, {"name": "MoveAnimationSpeed", "type": "float"},
    {"name": "Death1AnimationSpeed", "type": "float"}, {"name": "Death2AnimationSpeed", "type": "float"},
    {"name": "Death3AnimationSpeed", "type": "float"}],
  "clips": [{"name": "idle", "length": 1, "loop": true}, {"name": "die", "length": 1, "loop": false}],
  "layers": [{"name": "Base Layer", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "idle"}, {"name": "Dying", "clip": "die"}],
    "transitions": [{"any": true, "to": "Dying", "duration": 0, "conditions": [{"parameter": "Die", "mode": "if"}]}]}]})";

// A navigation floor, and the hero on a ground box facing +z with an aim point, and two targets.
const char* kArena = R"({"objects": [
  {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [30, 0, 30]}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Engine.BoxCollider", "size": [60, 1, 60]}]},
  {"name": "TargetA", "position": [5, 1, 5]},
  {"name": "TargetB", "position": [-6, 1, 2]},
  {"name": "Hero", "position": [0, 1, 0], "components": [
    {"type": "Engine.Rigidbody", "freezeRotation": true, "useGravity": false},
    {"type": "NorvoKit.Healthy"},
    {"type": "NorvoKit.RigidCharacterMotor", "movementSpeed": 6, "lookAtTargetDirSpeed": 30}],
   "children": [
    {"name": "Model", "components": [
      {"type": "Engine.Animator", "controller": "AnimatorTest"},
      {"type": "NorvoKit.RigidCharacterMotorAnimator", "motor": "Hero", "healthy": "Hero", "myRigidbody": "Hero",
       "aimPoint": "Hero/Model/Aim", "movementMultiplierSF": "HeroSpeed"}],
     "children": [{"name": "Aim", "position": [0, 1.5, 1]}]}]}
]})";

// Loads the arena anew for each test, so one test's changes to the hero or its animator do not
// reach the next. The hero comes from the scene with its animator on the Model child; walkers have
// the same split between root and model and use the same controller.
class MotorAnimators : public kittest::KitTest {
protected:
    // The controller and the HeroSpeed number are written before the scene loads, because the
    // scene's components refer to them by name. The build list must be loaded before
    // LoadSceneNow(0), since the 0 is an index into that list.
    void SetUp() override {
        rt.WriteResource("AnimatorTest.asset.json", kController);
        rt.WriteResource("HeroSpeed.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": 1})");
        rt.WriteData("build.json", R"({"scenes": ["scenes/Arena.scene.json"]})");
        rt.WriteData("scenes/Arena.scene.json", kArena);
        ASSERT_TRUE(engine::SceneManager::LoadBuildList(rt.DataDir().string()));
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0));
        rt.Frames(2);
        engine::GameObject* h = engine::World::Current()->Find("Hero");
        ASSERT_TRUE(h);
        hero = h->GetComponent<RigidCharacterMotor>();
        heroHealth = h->GetComponent<NorvoKit::Healthy>();
        heroAnimator = h->GetComponentInChildren<RigidCharacterMotorAnimator>();
        ASSERT_TRUE(hero && heroAnimator && heroAnimator->GetAnimator());
    }

    // A walker whose model carries the navigation animator with `fields` (JSON members); the
    // model holds a mesh and the critical-death object, which starts hidden.
    NavCharacterMotorAnimator* SpawnWalker(const std::string& fields) {
        // A fresh number gives every walker its own template file, so one test can spawn several
        // walkers with different fields without overwriting an earlier template.
        const std::string name = "Walker" + std::to_string(++walkers_);
        // The extra fields are spliced in as the last members of the animator component. The comma
        // is added just when there are some, because a trailing comma would break the JSON.
        // Callers therefore pass members with no comma at either end, such as "animateDeath":
        // true.
        rt.WriteResource(name + ".template.json", R"({"root": {"name": ")" + name + R"(", "components": [
            {"type": "Engine.NavMeshAgent", "acceleration": 100}, {"type": "NorvoKit.Healthy", "maxHealth": 10},
            {"type": "NorvoKit.NavCharacterMotor", "movementSpeed": 4}],
          "children": [{"name": "Model", "components": [
            {"type": "Engine.Animator", "controller": "AnimatorTest"},
            {"type": "NorvoKit.NavCharacterMotorAnimator", "motor": "", "criticalDeathTemplate": "Model/Gore")" +
                                                  (fields.empty() ? "" : ", " + fields) + R"(}],
            "children": [{"name": "Mesh"}, {"name": "Gore", "active": false}]}]}})");
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(name));
        // This spot lies on the navigation floor and away from the hero, who stands at the origin.
        o->GetTransform()->SetPosition({-4, 0, -4});
        rt.Frames(2);
        return o->GetComponentInChildren<NavCharacterMotorAnimator>();
    }
    // Searches the direct children of the model, including inactive ones, since the hidden Gore
    // object has to be found too. It returns null for an unknown name, and the tests use the
    // result unchecked, so the name must match the template.
    static engine::GameObject* Child(NavCharacterMotorAnimator* a, const char* name) {
        for (engine::Transform* c : a->GetTransform()->Children())
            if (c->GetGameObject()->Name() == name) return c->GetGameObject();
        return nullptr;
    }
    // The health sits beside the motor on the walker's root, not on the model that holds the
    // animator, so it is reached through the motor.
    static NorvoKit::Healthy* HealthOf(NavCharacterMotorAnimator* a) {
        return a->Motor()->GetComponent<NorvoKit::Healthy>();
    }
    // Layer 0 is the controller's one layer. No transition leads out of Dying, so this stays true
    // after the clip has ended, until the Animator is rebound.
    static bool Dying(Animator* a) { return a->GetCurrentAnimatorStateInfo(0).name == "Dying"; }

    // These three point into the loaded scene, which owns the components; the fixture does not
    // delete them.
    RigidCharacterMotor* hero = nullptr;
    NorvoKit::Healthy* heroHealth = nullptr;
    RigidCharacterMotorAnimator* heroAnimator = nullptr;

private:
    int walkers_ = 0;
};

}  // namespace

// No frame runs between a motor command and its check, so the flag has to change within GoToPoint
// or Stop; an animator that polled the motor once a frame would fail here.
TEST_F(MotorAnimators, TheWalkingFlagFollowsTheMotorsMovingStateWhileEnabled) {
    NavCharacterMotorAnimator* a = SpawnWalker("");
    Animator* anim = a->GetAnimator();
    a->Motor()->GoToPoint({5, 0, 5});
    EXPECT_TRUE(anim->GetBool("IsMoving"));
    a->Motor()->Stop(true);
    EXPECT_FALSE(anim->GetBool("IsMoving"));

    a->SetEnabled(false);
    a->Motor()->GoToPoint({5, 0, 5});
    EXPECT_FALSE(anim->GetBool("IsMoving")) << "a disabled animator no longer listens";
    a->SetEnabled(true);
    // The motor was left moving while the animator was disabled. Stopping it first makes the next
    // GoToPoint a real change from standing to moving, which the enabled animator can then pick
    // up.
    a->Motor()->Stop(true);
    a->Motor()->GoToPoint({5, 0, 5});
    EXPECT_TRUE(anim->GetBool("IsMoving"));
}

// A death speed is applied when its index is below both the variant count and the array's length.
// With a count of 2 and speeds 1.5, 2 and 2.5, the first two arrive and the third parameter reads
// 0; with a count of 3 and one speed, just the first arrives.
TEST_F(MotorAnimators, EnablingSetsTheMovementAndDeathSpeedsTheVariantCountAndArrayAllow) {
    struct Case {
        const char* fields;
        float death1, death2, death3;
    } cases[] = {
        {R"("deathAnimationsCount": 3, "deathAnimationSpeed": [1.5, 2, 2.5])", 1.5f, 2, 2.5f},
        {R"("deathAnimationsCount": 2, "deathAnimationSpeed": [1.5, 2, 2.5])", 1.5f, 2, 0},
        {R"("deathAnimationsCount": 3, "deathAnimationSpeed": [1.5])", 1.5f, 0, 0},
        {R"("deathAnimationsCount": 0, "deathAnimationSpeed": [1.5, 2, 2.5])", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The movement speed is appended after the case's own fields with a leading comma, so a
        // case must not have empty fields.
        NavCharacterMotorAnimator* a = SpawnWalker(std::string(c.fields) + R"(, "moveAnimationSpeed": 1.25)");
        Animator* anim = a->GetAnimator();
        EXPECT_EQ(anim->GetFloat("MoveAnimationSpeed"), 1.25f) << c.fields;
        EXPECT_EQ(anim->GetFloat("Death1AnimationSpeed"), c.death1) << c.fields;
        EXPECT_EQ(anim->GetFloat("Death2AnimationSpeed"), c.death2) << c.fields;
        EXPECT_EQ(anim->GetFloat("Death3AnimationSpeed"), c.death3) << c.fields;
    }
}

TEST_F(MotorAnimators, AnOrdinaryDeathPicksEachVariantAndFiresDieAndNoVariantsStillFireDie) {
    NavCharacterMotorAnimator* three = SpawnWalker(R"("animateDeath": true, "deathAnimationsCount": 3)");
    Animator* anim = three->GetAnimator();
    std::set<int> picked;
    // The variant is expected to vary from death to death, so the loop needs enough rounds to meet
    // all three. If the picks are uniform and independent, the chance that 60 rounds miss one is
    // about 3 x (2/3)^60, below one in a billion.
    for (int i = 0; i < 60; ++i) {
        // 100 damage is far above the walker's 10 health, so one hit kills. The last argument
        // makes the death critical or, as here, ordinary.
        HealthOf(three)->TakeDamage(100, true, false);
        rt.Frames(1);
        ASSERT_TRUE(Dying(anim));
        picked.insert(anim->GetInteger("Death Index"));
        HealthOf(three)->Respawn();
        // Respawning revives the health but the controller has no way back from Dying. Without the
        // rebind the next round would find the state already Dying and pass even if Die had not
        // fired.
        anim->Rebind();
        rt.Frames(1);
    }
    // Comparing the whole set also rules out an index outside the range, such as 3 or the default
    // -1.
    EXPECT_EQ(picked, (std::set<int>{0, 1, 2}));

    NavCharacterMotorAnimator* none = SpawnWalker(R"("animateDeath": true, "deathAnimationsCount": 0)");
    HealthOf(none)->TakeDamage(100, true, false);
    rt.Frames(1);
    EXPECT_TRUE(Dying(none->GetAnimator()));
    EXPECT_EQ(none->GetAnimator()->GetInteger("Death Index"), -1) << "no variants: the index is left alone";

    NavCharacterMotorAnimator* off = SpawnWalker(R"("deathAnimationsCount": 3)");
    HealthOf(off)->TakeDamage(100, true, false);
    rt.Frames(1);
    EXPECT_FALSE(Dying(off->GetAnimator())) << "without animateDeath the health is not even looked up";
}

TEST_F(MotorAnimators, ACriticalDeathShowsItsReplacementAndMayHideTheModelUntilTheRevive) {
    NavCharacterMotorAnimator* hidden = SpawnWalker(R"("animateDeath": true, "disableMesh": true)");
    HealthOf(hidden)->TakeDamage(100, true, true);
    rt.Frames(1);
    EXPECT_FALSE(Child(hidden, "Mesh")->ActiveSelf());
    EXPECT_TRUE(Child(hidden, "Gore")->ActiveSelf()) << "the replacement, a child of the model, stays shown";
    EXPECT_FALSE(Dying(hidden->GetAnimator())) << "no death animation in its place";
    HealthOf(hidden)->Respawn();
    // Checked without stepping a frame: the mesh must be back and the replacement hidden by the
    // time Respawn returns.
    EXPECT_TRUE(Child(hidden, "Mesh")->ActiveSelf());
    EXPECT_FALSE(Child(hidden, "Gore")->ActiveSelf()) << "and the revive hides it again";

    NavCharacterMotorAnimator* beside = SpawnWalker(R"("animateDeath": true)");
    HealthOf(beside)->TakeDamage(100, true, true);
    rt.Frames(1);
    EXPECT_TRUE(Child(beside, "Mesh")->ActiveSelf());
    EXPECT_TRUE(Child(beside, "Gore")->ActiveSelf());
    EXPECT_TRUE(Dying(beside->GetAnimator())) << "beside the body the death still plays";

    // disableMesh applies to critical deaths; an ordinary one leaves the mesh shown and the
    // replacement hidden.
    NavCharacterMotorAnimator* ordinary = SpawnWalker(R"("animateDeath": true, "disableMesh": true)");
    HealthOf(ordinary)->TakeDamage(100, true, false);
    rt.Frames(1);
    EXPECT_TRUE(Child(ordinary, "Mesh")->ActiveSelf());
    EXPECT_FALSE(Child(ordinary, "Gore")->ActiveSelf());
}

// MoveX and MoveZ are the hero's velocity along its own right and forward axes, divided by the
// movement speed. Facing +x, its right is -z, so moving along +z gives MoveX -1. Backing off with
// input -0.5 is 3 of 6 units a second, which gives MoveZ -0.5.
TEST_F(MotorAnimators, TheHerosBlendIsInItsOwnFrameWhateverItsWorldDirection) {
    struct Case {
        const char* name;
        Vector3 facing;
        Vector3 input;
        float moveX, moveZ;
    } cases[] = {
        {"running forward along +x", {1, 0, 0}, {1, 0, 0}, 0, 1},
        {"running forward along -z", {0, 0, -1}, {0, 0, -1}, 0, 1},
        {"strafing right while facing +z", {0, 0, 1}, {1, 0, 0}, 1, 0},
        {"strafing left while facing +x", {1, 0, 0}, {0, 0, 1}, -1, 0},
        {"backing off at half speed", {0, 0, 1}, {0, 0, -0.5f}, 0, -0.5f},
    };
    Animator* anim = heroAnimator->GetAnimator();
    for (const Case& c : cases) {
        hero->LookAtFixedDirection(c.facing);
        hero->SetLookType(LookType::TargetDirection);
        hero->ApplyInput(c.input);
        // One second lets the hero finish turning and the blend settle within the 0.05 tolerance
        // before it is read.
        rt.Frames(60);
        EXPECT_NEAR(anim->GetFloat("MoveX"), c.moveX, 0.05f) << c.name;
        EXPECT_NEAR(anim->GetFloat("MoveZ"), c.moveZ, 0.05f) << c.name;
    }

    // A hero whose speed is 0 stands: its blends fall to 0 instead of going to infinity.
    heroAnimator->movementSpeed = 0;
    rt.Frames(60);
    // The last case left MoveZ near -0.5, so there is a value that has to fall. An infinite or NaN
    // blend would fail these checks as well.
    EXPECT_NEAR(anim->GetFloat("MoveX"), 0, 0.05f);
    EXPECT_NEAR(anim->GetFloat("MoveZ"), 0, 0.05f);
}

TEST_F(MotorAnimators, TheSpeedMultiplierIsTheAnimatorsOwnTimesTheSavedNumber) {
    Animator* anim = heroAnimator->GetAnimator();
    EXPECT_FLOAT_EQ(heroAnimator->originalMovementSpeedMultiplier, 0.8f);
    EXPECT_FLOAT_EQ(anim->GetFloat("MovementSpeedMultiplier"), 0.8f);
    // The controller starts at 0.8 and the saved number at 1, giving 0.8 above; raising the number
    // to 1.5 gives 0.8 x 1.5 = 1.2.
    engine::Resources::Load<NorvoKit::ScriptableFloat>("HeroSpeed")->Set(1.5f);
    rt.Frames(2);
    EXPECT_FLOAT_EQ(anim->GetFloat("MovementSpeedMultiplier"), 1.2f);
}

TEST_F(MotorAnimators, TheLookAtFadesInWhileAimingOutAfterAndTheNextAimStartsAtItsTarget) {
    Animator* anim = heroAnimator->GetAnimator();
    engine::World* world = engine::World::Current();
    engine::Transform* aim = heroAnimator->aimPoint.Get();
    ASSERT_EQ(aim->Parent(), nullptr) << "the aim point is detached at creation";
    engine::Transform* a = world->Find("TargetA")->GetTransform();
    engine::Transform* b = world->Find("TargetB")->GetTransform();
    EXPECT_EQ(anim->GetLookAt().weight, 0);

    hero->LookAtFixedPoint(a);
    hero->SetLookType(LookType::TargetPoint);
    rt.Frames(1);
    EXPECT_LT(Vector3::Distance(aim->Position(), a->Position()), 0.01f) << "the first aim snaps to its target";
    // With the frame already run this makes 60, one second at 0.5 a second, so the weight should
    // be near 0.5.
    rt.Frames(59);
    EXPECT_NEAR(anim->GetLookAt().weight, 0.5f, 0.03f) << "0.5 a second";
    EXPECT_EQ(anim->GetLookAt().bodyWeight, anim->GetLookAt().weight);
    EXPECT_EQ(anim->GetLookAt().headWeight, anim->GetLookAt().weight);
    // 122 frames in total, two more than the 120 a full fade needs. The exact comparison with 1
    // shows that the weight is clamped there.
    rt.Frames(62);
    EXPECT_EQ(anim->GetLookAt().weight, 1);
    EXPECT_TRUE(heroAnimator->reachedFullWeight);
    EXPECT_LT(Vector3::Distance(anim->GetLookAt().position, a->Position()), 0.01f);

    // Moving the target: the aim point follows at its speed, not at once.
    a->SetPosition({5, 1, -5});
    // The target has jumped 10 units along z, so after one frame a following aim point is still
    // more than 5 away, while a snapped one would be on it.
    rt.Frames(1);
    EXPECT_GT(Vector3::Distance(aim->Position(), a->Position()), 5) << "followed, not snapped";

    hero->SetLookType(LookType::MovementDirection);
    rt.Frames(30);
    EXPECT_NEAR(anim->GetLookAt().weight, 0.5f, 0.03f) << "1 a second down";
    EXPECT_FALSE(heroAnimator->reachedFullWeight);
    // 62 frames down in total, where 60 are enough from full weight. Reaching 0 sets
    // resetIKDirection, and with it the next aim starts at its target instead of travelling from
    // the old one.
    rt.Frames(32);
    EXPECT_EQ(anim->GetLookAt().weight, 0);
    EXPECT_TRUE(heroAnimator->resetIKDirection);

    hero->LookAtFixedPoint(b);
    hero->SetLookType(LookType::TargetPoint);
    rt.Frames(1);
    EXPECT_LT(Vector3::Distance(aim->Position(), b->Position()), 0.01f) << "the next aim starts at the new target";

    // A fixed direction aims 1.75 above the hero, one unit out.
    hero->LookAtFixedDirection({1, 0, 0});
    hero->SetLookType(LookType::TargetDirection);
    rt.Frames(1);
    const Vector3 expected = heroAnimator->GetTransform()->Position() + Vector3{1, 1.75f, 0};
    EXPECT_LT(Vector3::Distance(heroAnimator->lastLookAtPos, expected), 0.01f);
}

TEST_F(MotorAnimators, ADeadHerosParametersAndLookAtStayAsTheyWere) {
    Animator* anim = heroAnimator->GetAnimator();
    hero->LookAtFixedPoint(engine::World::Current()->Find("TargetA")->GetTransform());
    hero->SetLookType(LookType::TargetPoint);
    hero->ApplyInput({0, 0, 1});
    // After one second the look-at weight is about half way, a value that would visibly go on
    // changing if the animator kept running.
    rt.Frames(60);
    heroHealth->TakeDamage(1000, false, false);
    ASSERT_TRUE(heroHealth->IsDead());
    // The values are captured after the death, so the checks below cover what happens from then
    // on.
    const float moveX = anim->GetFloat("MoveX"), moveZ = anim->GetFloat("MoveZ");
    const auto look = anim->GetLookAt();
    // Both changes would show on a living hero: the sideways velocity would shift the blend, and
    // the new look type would fade the weight from about 0.5 to 0 within these 30 frames. Exact
    // equality afterwards means the animator wrote nothing new.
    hero->GetRigidbody()->SetVelocity({6, 0, 0});
    hero->SetLookType(LookType::MovementDirection);
    rt.Frames(30);
    EXPECT_EQ(anim->GetFloat("MoveX"), moveX);
    EXPECT_EQ(anim->GetFloat("MoveZ"), moveZ);
    EXPECT_EQ(anim->GetLookAt().weight, look.weight);
    EXPECT_EQ(anim->GetLookAt().position, look.position);
}

// The character showcase's components in a small scene: a floor, the controller with two models,
// two dummies, the camera and a motor to watch the character, driven by scripted keys.

#include <cmath>
#include <string>

#include "combat/demo/DemoController.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "tests/kit/core/KitFixture.h"

namespace {

// Builds a small showcase scene from inline JSON, drives it with scripted keys and checks how the
// demo controller and the components around it react. SetUp writes the assets, loads the scene
// through a one-entry build list and hooks the key script into the input phase, so a test begins
// two frames into a running scene. The tests press keys or call components directly, let frames
// run, then read positions, animator parameters and fields. Frame counts stand for time at 60
// frames a second, so the order and length of the waits matter as much as the keys.
constexpr const char* kModelControls = R"({"type": "Engine.AnimatorController",
    "parameters": [{"name": "Speed", "type": "float"}, {"name": "Attack", "type": "trigger"}, {"name": "Kick", "type": "trigger"},
                   {"name": "Wave", "type": "trigger"}, {"name": "isAttacking", "type": "bool"}, {"name": "isDead", "type": "trigger"},
                   {"name": "Lean", "type": "float"}],
    "clips": [{"name": "idle", "length": 1, "loop": true}],
    "layers": [{"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "idle"}]}]})";

constexpr const char* kScene = R"({"objects": [
  {"name": "Cam", "position": [0, 10, -7]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "Engine.BoxCollider", "size": [60, 1, 60]}]},
  {"name": "Demo", "position": [0, 1, 0], "components": [
    {"type": "Engine.Rigidbody", "freezeRotation": true}, {"type": "Engine.CapsuleCollider", "radius": 0.5, "height": 2},
    {"type": "DemoController", "walkspeed": 5, "gamecam": "Cam", "camPosition": [10, 7], "characters": ["Demo/First", "Demo/Second"],
     "targets": ["Near", "Far"], "minAttackDistance": 2.5, "nameText": "Name",
     "keyTriggerList": [{"key": "Q", "triggerName": "Wave"}, {"key": "E", "triggerName": "Kick", "isAttack": true},
                        {"key": "Nope", "triggerName": "Wave"}]},
    {"type": "CharacterLookAtTest", "motor": "Watcher", "lookAtDistance": 5}],
   "children": [
    {"name": "First", "components": [{"type": "Engine.Animator", "controller": "Test/ModelControls"},
                                     {"type": "DealDamageComponent", "hitFX": "Test/Spark"}]},
    {"name": "Second", "active": false, "components": [{"type": "Engine.Animator", "controller": "Test/ModelControls"},
                                                       {"type": "DealDamageComponent", "hitFX": "Test/Spark"}]}]},
  {"name": "Near", "position": [1.5, 0, 1.5], "components": [
    {"type": "Engine.CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
    {"type": "Engine.Animator", "controller": "Test/DummyControls"}]},
  {"name": "Far", "position": [0, 0, -6], "components": [{"type": "Engine.Animator", "controller": "Test/DummyControls"}]},
  {"name": "Watcher", "position": [8, 1, 0], "components": [
    {"type": "Engine.Rigidbody", "freezeRotation": true}, {"type": "Engine.CapsuleCollider"},
    {"type": "NorvoKit.RigidCharacterMotor", "movementSpeed": 0, "lookAtTargetDirSpeed": 30}]},
  {"name": "Name", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
  {"name": "Button", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Button"},
    {"type": "AnimationButton", "_animator": "Demo/First", "_name": "Lean", "_type": "Float", "_value": 0.7}]},
  {"name": "TriggerButton", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Button"},
    {"type": "AnimationButton", "_animator": "Demo/First", "_name": "Wave", "_type": "Trigger"}]}
]})";

class DemoScene : public kittest::KitTest {
protected:
    // The assets are written before the scene loads because the scene names them by path. A failed
    // ASSERT here keeps the test body from running, so the bodies can use the cached pointers
    // without checking them.
    void SetUp() override {
        rt.WriteResource("Test/ModelControls.asset.json", kModelControls);
        rt.WriteResource("Test/DummyControls.asset.json", R"({"type": "Engine.AnimatorController",
            "parameters": [{"name": "Hit", "type": "trigger"}], "clips": [{"name": "stand", "length": 1, "loop": true}],
            "layers": [{"name": "Base", "defaultState": "Stand", "states": [{"name": "Stand", "clip": "stand"}]}]})");
        rt.WriteResource("Test/Spark.template.json", R"({"root": {"name": "Spark", "components": [{"type": "Engine.ParticleSystem",
            "main": {"duration": 0.1, "looping": false, "playOnAwake": true, "startLifetime": 0.1, "rateOverTime": 0,
                     "bursts": [{"time": 0, "count": 3}]}}]}})");
        rt.WriteData("build.json", R"({"scenes": ["scenes/Showcase.scene.json"]})");
        rt.WriteData("scenes/Showcase.scene.json", kScene);
        ASSERT_TRUE(engine::SceneManager::LoadBuildList(rt.DataDir().string()));
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0));
        // The script is keyed by the same frame counter that Hold passes to PressKey, so a press
        // set now takes effect on the next frame that runs. The hook goes in before the first
        // Frames call and therefore covers all frames of a test.
        rt.Rt().AddFrameHook(engine::FramePhase::Input, [this] { script.ApplyFrame(rt.Rt().FramesRun(), rt.Rt().GetInput()); });
        demo = engine::World::Current()->Find("Demo")->GetComponent<DemoController>();
        first = demo->GetTransform()->Find("First")->GetGameObject()->GetComponent<engine::Animator>();
        second = demo->GetTransform()->Find("Second")->GetGameObject()->GetComponent<engine::Animator>();
        rt.Frames(2);
    }
    // Holds the key for `frames` frames, then lets it go.
    void Hold(engine::Key key, int frames) {
        // Runs one frame more than the press lasts, so the game also sees the key come up: Hold(W,
        // 60) takes 61 frames. Later waits count on this extra frame.
        script.PressKey(rt.Rt().FramesRun(), key, frames);
        rt.Frames(frames + 1);
    }
    // A name other than "First" gives the second model. The answer comes from the cached pointers,
    // which belong to the scene loaded in SetUp and must not be used once that scene has been
    // loaded again.
    engine::Animator* Model(const char* name) const { return std::string(name) == "First" ? first : second; }
    // Looks the object up afresh on each call and uses the result at once, so the name must exist
    // in the current scene.
    engine::Transform* Object(const char* name) const { return engine::World::Current()->Find(name)->GetTransform(); }

    engine::ScriptedInput script;
    DemoController* demo = nullptr;
    engine::Animator* first = nullptr;
    engine::Animator* second = nullptr;
};

TEST_F(DemoScene, TheKeysWalkTheShownModelAndTheCameraFollowsAtItsPlacement) {
    // This was logged during SetUp, by the third entry of keyTriggerList, before the test pressed
    // anything.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "key \"Nope\" of trigger \"Wave\""));
    ASSERT_EQ(demo->animator.Get(), Model("First"));
    Hold(engine::Key::W, 60);
    const engine::Vector3 at = demo->GetTransform()->Position();
    // 60 frames at walkspeed 5 make 5 units. The release frame could add at most about 0.08, well
    // within the tolerance.
    EXPECT_NEAR(at.z, 5, 0.6f) << "about a second at 5 units a second";
    EXPECT_NEAR(at.x, 0, 0.05f);
    EXPECT_GT(demo->GetTransform()->Forward().z, 0.99f) << "turned to walk forward";
    const engine::Vector3 cam = Object("Cam")->Position();
    // In camPosition [10, 7] the first number is the height above the character and the second the
    // distance behind it along z. The character stands at y 1, so the camera has to rise from its
    // placed height of 10 to about 11 to pass.
    EXPECT_NEAR(cam.y - at.y, 10, 0.05f);
    EXPECT_NEAR(at.z - cam.z, 7, 0.15f);
    rt.Frames(30);
    EXPECT_FLOAT_EQ(Model("First")->GetFloat("Speed"), 0) << "no key: standing";

    // A diagonal is no faster than a straight line.
    const engine::Vector3 from = demo->GetTransform()->Position();
    // PressKey only schedules the key. The Hold that follows starts D on the same frame and runs
    // both, which gives the diagonal.
    script.PressKey(rt.Rt().FramesRun(), engine::Key::W, 60);
    Hold(engine::Key::D, 60);
    // Adding the two directions without normalizing would cover about 7.07 units in the second,
    // outside 5 plus or minus 0.7.
    EXPECT_NEAR((demo->GetTransform()->Position() - from).Magnitude(), 5, 0.7f);
}

TEST_F(DemoScene, AStrikeStopsTheCharacterFacesTheNearestDummyInReachAndResumesASecondLater) {
    // A one-frame press runs two frames, so the stop, the choice of target and the turn must all
    // have happened by then.
    Hold(engine::Key::LeftControl, 1);
    EXPECT_TRUE(demo->bStopMoving);
    EXPECT_TRUE(Model("First")->GetBool("isAttacking"));
    ASSERT_EQ(demo->target.Get(), Object("Near")->GetGameObject()) << "the far one is out of reach";
    const engine::Vector3 f = demo->GetTransform()->Forward();
    // Near lies equally far along x and z, so the unit direction to it is (0.707, 0.707). The
    // character faced elsewhere before, which makes this a check of the turn.
    EXPECT_NEAR(f.x, std::sqrt(0.5f), 0.01f);
    EXPECT_NEAR(f.z, std::sqrt(0.5f), 0.01f);
    // Walking is held while the strike plays.
    Hold(engine::Key::W, 30);
    // Half a second of walking would have moved it about 2.5 units.
    EXPECT_NEAR(demo->GetTransform()->Position().z, 0, 0.05f);
    // The strike's press took 2 frames and the walk 31. These 30 bring the total to 63, just past
    // the 60 that make a second.
    rt.Frames(30);
    EXPECT_FALSE(demo->bStopMoving) << "free again a second after the strike";

    // The model's hit cue reaches the chosen dummy through the controller.
    Model("First")->GetGameObject()->GetComponent<DealDamageComponent>()->DealDamage();
    // No scene object has a particle system, so the one found must be the spark.
    engine::ParticleSystem* spark = engine::World::Current()->FindObjectOfType<engine::ParticleSystem>();
    ASSERT_NE(spark, nullptr);
    // Near stands at y 0 and its capsule is centred 0.9 above that, so the effect is placed by the
    // collider and not by the object's origin.
    EXPECT_NEAR(spark->GetTransform()->Position().y, 0.9f, 1e-4f) << "at the middle of the dummy";
    // The spark lasts 0.1 seconds and its particles another 0.1 at most, so half a second is ample
    // for it to be removed.
    rt.Frames(30);
    EXPECT_EQ(engine::World::Current()->FindObjectOfType<engine::ParticleSystem>(), nullptr) << "gone once played out";

    // A key trigger that is not an attack strikes nothing; one that is picks a dummy again.
    demo->target.Reset();
    Hold(engine::Key::Q, 1);
    EXPECT_TRUE(demo->bStopMoving);
    EXPECT_FALSE(demo->target);
    // Waits out the second of held movement begun by Q before the next key is pressed.
    rt.Frames(61);
    Hold(engine::Key::E, 1);
    EXPECT_TRUE(demo->target);
}

TEST_F(DemoScene, TheArrowKeysStepThroughTheModelsWrappingAtBothEnds) {
    engine::Text* name = engine::World::Current()->Find("Name")->GetComponent<engine::Text>();
    EXPECT_EQ(name->text, "First");
    // The index starts at 0 and there are two models, so one step left must come out as 1 and not
    // -1.
    Hold(engine::Key::Left, 1);
    EXPECT_EQ(demo->currentChar, 1) << "back from the first wraps to the last";
    EXPECT_EQ(name->text, "Second");
    EXPECT_FALSE(Model("First")->GetGameObject()->ActiveSelf());
    EXPECT_EQ(demo->animator.Get(), second);
    EXPECT_TRUE(demo->bStopMoving);
    rt.Frames(61);
    Hold(engine::Key::Right, 1);
    EXPECT_EQ(demo->currentChar, 0) << "on from the last wraps to the first";
    // Both results fit a step from the current index wrapped by the model count: 0 + 5 = 5 wraps
    // to 1, and 1 - 7 = -6 wraps to 0.
    demo->setCharacter(5);
    EXPECT_EQ(demo->currentChar, 1);
    demo->setCharacter(-7);
    EXPECT_EQ(demo->currentChar, 0);
}

TEST_F(DemoScene, CameraMovesGoOutFromThePlacementAndComeBackToIt) {
    const float frame = 1.0f / 60;
    // The text holds the two placement numbers and the duration in seconds, divided by bars. 15
    // frames are 0.25 seconds, half of the move, so the midpoint (7, 5) is due.
    demo->TweenCamera("4|3|0.5");
    rt.Frames(15);
    // Halfway from (10, 7) to (4, 3).
    EXPECT_NEAR(demo->CurCamPosition().x, 7, 0.3f);
    EXPECT_NEAR(demo->CurCamPosition().y, 5, 0.2f);
    // 35 frames in all exceed the 30 the move needs. tempCamPosition then keeps the end point, so
    // the camera stays out until it is told to return.
    rt.Frames(20);
    EXPECT_NEAR(demo->tempCamPosition.x, 4, 1e-4f);
    EXPECT_NEAR(demo->tempCamPosition.y, 3, 1e-4f);
    // A single number means the way back, and gives its duration.
    demo->TweenCamera("0.25");
    // The quotient is about 15, but float rounding can leave it a shade below and the cast then
    // drops it to 14. The extra 2 cover that and the closing frame.
    rt.Frames(static_cast<int>(0.25f / frame) + 2);
    // A zero tempCamPosition stands for no move in force, and CurCamPosition then gives the
    // configured placement of 10 and 7 again.
    EXPECT_EQ(demo->tempCamPosition.Magnitude(), 0) << "back and cleared";
    EXPECT_NEAR(demo->CurCamPosition().x, 10, 1e-4f);

    // These cover too few fields, text that is not a number, a negative duration and a trailing
    // bar. Each must leave the camera at rest and log an error quoting its own text, so an error
    // from an earlier pass cannot satisfy a later one.
    for (const char* bad : {"", "1|2", "a|b|c", "3|4|-1", "0.5|"}) {
        SCOPED_TRACE(bad);
        demo->TweenCamera(bad);
        rt.Frames(2);
        EXPECT_EQ(demo->tempCamPosition.Magnitude(), 0);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("camera move \"") + bad + "\""));
    }
    // A cue on the model goes to the controller.
    Model("First")->GetGameObject()->GetComponent<DealDamageComponent>()->TweenCamera("2|2|0");
    rt.Frames(1);
    EXPECT_NEAR(demo->tempCamPosition.x, 2, 1e-4f);
}

TEST_F(DemoScene, AnAnimationButtonClearsTheFloatsAndTriggersThenSetsItsOwn) {
    engine::Animator* a = Model("First");
    // Gives a float and a trigger values the press has to clear. No frame runs in this test, so
    // the values read afterwards are those the button left, with no controller update in between.
    a->SetFloat("Speed", 0.8f);
    a->SetTrigger("Attack");
    engine::World::Current()->Find("Button")->GetComponent<engine::Button>()->Press();
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0);
    EXPECT_FLOAT_EQ(a->GetFloat("Lean"), 0.7f);
    EXPECT_FALSE(a->GetBool("Attack")) << "the trigger was put down";
    engine::World::Current()->Find("TriggerButton")->GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(a->GetBool("Wave"));
    // Lean was set to 0.7 by the first button. The trigger button clears floats too, even though
    // its own parameter is of another type.
    EXPECT_FLOAT_EQ(a->GetFloat("Lean"), 0);
}

TEST_F(DemoScene, TheWatcherLooksAtTheCharacterOnlyWhileItIsNear) {
    auto* watcher = engine::World::Current()->Find("Watcher")->GetComponent<NorvoKit::RigidCharacterMotor>();
    auto* look = demo->GetComponent<CharacterLookAtTest>();
    rt.Frames(5);
    EXPECT_FALSE(look->isLooking) << "8 units away";
    // The Watcher stands at x 8, so x 4 is 4 units away, inside the look distance of 5, and x -4
    // below is 12 away, outside it.
    demo->GetTransform()->SetPosition({4, 1, 0});
    rt.Frames(30);
    EXPECT_TRUE(look->isLooking);
    EXPECT_EQ(watcher->GetTargetLookPoint(), demo->GetTransform());
    // The character lies toward negative x from the Watcher. The 30 frames above give the motor
    // time to turn.
    EXPECT_LT(watcher->GetTransform()->Forward().x, -0.95f) << "turned toward the character";
    demo->GetTransform()->SetPosition({-4, 1, 0});
    rt.Frames(2);
    EXPECT_FALSE(look->isLooking);
}

TEST_F(DemoScene, AfterTheFallAFreshKeyAfterThreeSecondsStartsTheSceneAgain) {
    Hold(engine::Key::M, 1);
    EXPECT_TRUE(demo->dead);
    EXPECT_TRUE(Model("First")->GetBool("isDead"));
    Hold(engine::Key::W, 30);
    EXPECT_NEAR(demo->GetTransform()->Position().z, 0, 0.05f) << "no walking once fallen";
    // Counting loads before the keys lets the test show that the early press caused none and the
    // late one exactly one.
    const int before = engine::SceneManager::ScenesLoaded();
    // Some 33 frames have passed since the fall, a little over half a second, so this press comes
    // too early.
    Hold(engine::Key::Space, 1);
    rt.Frames(2);
    EXPECT_EQ(engine::SceneManager::ScenesLoaded(), before) << "not before 3 seconds";
    // With these frames about 187 have passed since the fall, just over the 180 that make 3
    // seconds. The early press is long released, so the next one is a new key press.
    rt.Frames(150);
    Hold(engine::Key::Space, 1);
    rt.Frames(3);
    EXPECT_EQ(engine::SceneManager::ScenesLoaded(), before + 1);
    // The controller is looked up again because the cached pointer belongs to the scene that was
    // replaced.
    auto* fresh = engine::World::Current()->Find("Demo")->GetComponent<DemoController>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->dead);
}

}  // namespace

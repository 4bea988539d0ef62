/*
 * Checks camera shake, the camera height lock, the cinematic fade and the sliding of spawn points
 * on small objects built from inline JSON. Each test spawns its objects through the fixture,
 * starts an action, steps a number of frames and reads the component's state. The frame counts
 * carry the timing: 15 frames are a quarter second, so one frame is 1/60 s. Changing a duration or
 * a frame count in a test therefore means working out the other again.
 */
#include <gmock/gmock.h>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "kit/core/TimeMachine.h"
#include "level/run/CameraHeightLock.h"
#include "level/run/CameraShaker.h"
#include "level/run/CinematicManager.h"
#include "level/run/SpawnPointTranslater.h"
#include "tests/kit/core/KitFixture.h"

using engine::GameObject;

namespace {

// Clears the process-wide CinematicManager reference on both sides of a test. A manager that finds
// the reference taken stays passive, so a leftover one would keep the next test's manager from
// working.
class Staging : public kittest::KitTest {
protected:
    Staging() { CinematicManager::Instance.Reset(); }
    ~Staging() override { CinematicManager::Instance.Reset(); }
    // Writes the JSON root as a template resource, loads it back and instantiates it, then runs
    // one frame so the components have started before the caller looks at them. The name is also
    // the resource's file name, so two different objects in a test take different names.
    GameObject* Spawn(const std::string& name, const std::string& root) {
        rt.WriteResource(name + ".template.json", R"({"root": )" + root + "}");
        GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(name));
        rt.Frames(1);
        return o;
    }
    // The gains 1.5 and 2 are what a shake applies when the caller passes only a duration.
    CameraShaker* Shaker() {
        GameObject* o = Spawn("Rig", R"({"name": "Rig", "components": [{"type": "Engine.VirtualCamera"},
          {"type": "CameraShaker", "defaultAmplitudeGain": 1.5, "defaultFrequencyGain": 2}]})");
        return o->GetComponent<CameraShaker>();
    }
};

// Lists each point's own active flag in spawnPoints order, so position i in the result is point i.
std::vector<bool> Active(SpawnPointTranslater* t) {
    std::vector<bool> out;
    for (auto& p : t->spawnPoints) out.push_back(p->GetGameObject()->ActiveSelf());
    return out;
}

}  // namespace

TEST_F(Staging, AShakeRaisesTheNoiseGainsForItsDurationAndANewOneReplacesIt) {
    CameraShaker* shaker = Shaker();
    auto* cam = shaker->GetComponent<engine::VirtualCamera>();
    ASSERT_TRUE(cam->HasNoise());
    EXPECT_EQ(cam->AmplitudeGain(), 0) << "no shake at rest";
    EXPECT_EQ(cam->FrequencyGain(), 0);

    shaker->ShakeCam(0.5f);
    EXPECT_FLOAT_EQ(cam->AmplitudeGain(), 1.5f);
    EXPECT_FLOAT_EQ(cam->FrequencyGain(), 2);
    rt.Frames(15);
    // The second shake starts at 0.25 s and is due to end at 0.75 s, while the first would have
    // ended at 0.5 s. After 24 more frames the time is 39/60 = 0.65 s, past the first end but
    // before the second; 8 more give 47/60, about 0.78 s, when both gains must be zero.
    shaker->ShakeCam(0.5f, 4, 3);
    EXPECT_FLOAT_EQ(cam->AmplitudeGain(), 4) << "the second shake's gains apply at once";
    rt.Frames(24);
    EXPECT_FLOAT_EQ(cam->AmplitudeGain(), 4) << "the first shake's end does not stop the second";
    rt.Frames(8);
    EXPECT_EQ(cam->AmplitudeGain(), 0);
    EXPECT_EQ(cam->FrequencyGain(), 0);

    // Reactivating the camera must not start the shake that was asked for while it was off.
    shaker->GetGameObject()->SetActive(false);
    shaker->ShakeCam(1);
    shaker->GetGameObject()->SetActive(true);
    EXPECT_EQ(cam->AmplitudeGain(), 0) << "a shake asked of an inactive camera is ignored";
}

TEST_F(Staging, TheHeightLockKeepsTheCameraHeightAfterTheBody) {
    GameObject* stage = Spawn("Stage", R"({"name": "Stage", "children": [
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Engine.Camera"}, {"type": "Engine.CameraBrain"}]},
      {"name": "Target", "position": [3, 5, 2]},
      {"name": "Follow", "components": [
        {"type": "Engine.VirtualCamera", "follow": "Target", "followOffset": [0, 10, -4], "damping": [0, 0, 0]},
        {"type": "CameraHeightLock", "m_YPosition": 14}]}]})");
    rt.Frames(1);
    // The target at (3, 5, 2) plus the offset (0, 10, -4) gives (3, 15, -2). Only the height
    // differs from that, 14 instead of 15, which shows the lock acts after the follow. Zero
    // damping lets the camera arrive without easing.
    const engine::Vector3 p = stage->GetTransform()->Find("Main Camera")->Position();
    EXPECT_NEAR(p.x, 3, 1e-3f);
    EXPECT_NEAR(p.z, -2, 1e-3f);
    EXPECT_NEAR(p.y, 14, 1e-3f) << "whatever height the target is at";
}

TEST_F(Staging, TheCinematicFadeRunsOnRealTimeAndEndsAtTheExactAlpha) {
    GameObject* hud = Spawn("Hud", R"({"name": "Hud", "tag": "MainCanvas", "components": [{"type": "UI.CanvasGroup"}]})");
    GameObject* cine = Spawn("Cine", R"({"name": "Cine", "components": [{"type": "CinematicManager"}]})");
    auto* manager = cine->GetComponent<CinematicManager>();
    ASSERT_EQ(CinematicManager::Instance.Get(), manager);
    GameObject* second = Spawn("Cine2", R"({"name": "Cine2", "components": [{"type": "CinematicManager"}]})");
    EXPECT_EQ(CinematicManager::Instance.Get(), manager) << "a later manager stays passive";
    // The passive manager also gathers no canvas groups, so two managers do not fade the same
    // canvas.
    EXPECT_TRUE(second->GetComponent<CinematicManager>()->mainCanvasGroups.empty());

    auto* group = hud->GetComponent<engine::CanvasGroup>();
    // With time scaled to 0.1, a fade on game time would have covered only 0.025 of its 0.5 s
    // after 15 frames, leaving the alpha near 0.95 instead of 0.5.
    NorvoKit::TimeMachine::SetTimeScale("enemiesHandlerSlowMo", 0.1f);
    manager->Activate();
    rt.Frames(15);
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f) << "half way after a quarter second of real time";
    rt.Frames(16);
    // 31 frames are about 0.52 s, just past the end. The comparison is exact, so the fade has to
    // finish on the target value itself and not merely close to it.
    EXPECT_EQ(group->alpha, 0) << "done in 0.5 real seconds despite the slow motion";
    manager->Deactivate();
    rt.Frames(31);
    EXPECT_EQ(group->alpha, 1);
    // The slow motion was set through a static call and not on a spawned object, so the test takes
    // it off itself.
    NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
}

TEST_F(Staging, SlidesBringTheChosenPointToTheMiddleAndSwitchOffThePassedOnes) {
    GameObject* o = Spawn("Points", R"({"name": "Points", "position": [0, 0, 0],
      "components": [{"type": "SpawnPointTranslater", "spawnPoints": ["P0", "P1", "P2", "P3"]}],
      "children": [{"name": "P0", "position": [0, 0, 0]}, {"name": "P1", "position": [10, 0, 0]},
                   {"name": "P2", "position": [0, 0, 10]}, {"name": "P3", "position": [-10, 0, 0]}]})");
    auto* t = o->GetComponent<SpawnPointTranslater>();
    // P0 lies at the middle, which makes it the current point and the only active one from the
    // start.
    EXPECT_EQ(t->CurrentPointIndex(), 0);
    EXPECT_THAT(Active(t), ::testing::ElementsAre(true, false, false, false));

    // The current point is both the one left and the one chosen here, so the switching off at the
    // end must spare it.
    t->TranslateToPoint(0);
    rt.Frames(40);
    EXPECT_THAT(Active(t), ::testing::ElementsAre(true, false, false, false)) << "sliding to the current point keeps it on";

    t->TranslateToPoint(1);
    rt.Frames(40);
    EXPECT_EQ(t->CurrentPointIndex(), 1);
    EXPECT_EQ(t->spawnPoints[1]->Position(), engine::Vector3(0, 0, 0)) << "the chosen point is in the middle";
    EXPECT_EQ(o->GetTransform()->Position(), engine::Vector3(0, 0, 0));
    EXPECT_THAT(Active(t), ::testing::ElementsAre(false, true, false, false));

    t->TranslateToPoint(2);
    rt.Frames(10);
    EXPECT_THAT(Active(t), ::testing::ElementsAre(false, true, true, false)) << "both on while sliding";
    // This slide starts 10 frames into the previous one, while points 1 and 2 are both still on.
    // Its end therefore has to switch off every point but the chosen one, not just the last
    // current point.
    t->TranslateToPoint(3);
    rt.Frames(40);
    EXPECT_THAT(Active(t), ::testing::ElementsAre(false, false, false, true)) << "1 and 2 both go off at the end";
    EXPECT_NEAR(t->spawnPoints[3]->Position().x, 0, 1e-4f);
    EXPECT_NEAR(t->spawnPoints[3]->Position().z, 0, 1e-4f);
}

TEST_F(Staging, WithoutAPointAtTheMiddleTheNearestIsCurrentAndASharedPositionKeepsTheFirst) {
    GameObject* o = Spawn("Off", R"({"name": "Off", "position": [0, 0, 0],
      "components": [{"type": "SpawnPointTranslater", "spawnPoints": ["A", "B", "C"]}],
      "children": [{"name": "A", "position": [8, 0, 0]}, {"name": "B", "position": [2, 0, 1]},
                   {"name": "C", "position": [2, 0, 1]}]})");
    auto* t = o->GetComponent<SpawnPointTranslater>();
    // B and C lie at (2, 0, 1), about 2.24 from the middle, against 8 for A. The tie goes to the
    // lower index, so point 1 is current and point 2 goes off.
    EXPECT_EQ(t->CurrentPointIndex(), 1);
    EXPECT_THAT(Active(t), ::testing::ElementsAre(false, true, false));
    EXPECT_THAT(Messages(), ::testing::Contains("Off: spawn points 1 and 2 share a position; point 1 keeps it"));
}

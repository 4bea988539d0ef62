/*
 * Builds small scenes from JSON templates, runs frames and checks what detectors, the field of
 * view, event helpers and the particle handler report. Spawn writes a template, loads it and
 * returns the new instance; Ball fills in the JSON for a sphere collider and goes through Spawn.
 * Listeners are attached between spawning and the first rt.Frames call, so the events under test
 * must come from the frames and not from the spawning. Layers are given as numbers but masks as
 * bits, layer n being 1 << n.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "kit/core/SceneSensors.h"
#include "kit/core/SmallBehaviours.h"
#include "tests/kit/core/KitFixture.h"

using engine::GameObject;
using engine::Vector3;
using NorvoKit::AreaDetector;
using NorvoKit::QFieldOfView;

namespace {

class Sensors : public kittest::KitTest {
protected:
    // The name serves as both file name and load name, and root must be a complete JSON object
    // because it is inserted as it stands.
    GameObject* Spawn(const std::string& name, const std::string& root) {
        rt.WriteResource(name + ".template.json", R"({"root": )" + root + "}");
        return engine::Instantiate(engine::Resources::LoadTemplate(name));
    }
    // A sphere collider on `layer` at a position.
    GameObject* Ball(const std::string& name, Vector3 at, int layer, float radius = 0.5f) {
        // snprintf cuts off what does not fit, which would leave broken JSON, so names have to
        // stay short.
        char root[512];
        std::snprintf(root, sizeof root,
                      R"({"name": "%s", "layer": %d, "position": [%g, %g, %g], "components": [{"type": "Engine.SphereCollider", "radius": %g}]})",
                      name.c_str(), layer, at.x, at.y, at.z, radius);
        return Spawn(name, root);
    }
};

}  // namespace

TEST_F(Sensors, TheAreaDetectorQueriesAtItsRateIntoItsBufferAndCanBeForcedOrStopped) {
    // The balls stand from x = 0 to x = 2.95, all within the radius of 5, which gives ten more
    // hits than the buffer holds.
    for (int i = 0; i < 60; ++i) Ball("B" + std::to_string(i), {0.05f * static_cast<float>(i), 0, 0}, 9);
    Ball("Other", {0, 0, 1}, 3);
    // 512 is 1 << 9, the layer of the balls. The ball named Other is in range too, but on layer 3
    // (mask 8).
    GameObject* o = Spawn("Detector", R"({"name": "Detector", "components": [{"type": "NorvoKit.AreaDetector",
      "detectionRadius": 5, "detectionLayers": 512}]})");
    auto* d = o->GetComponent<AreaDetector>();
    int updates = 0;
    int lastCount = -1;
    d->OnUpdate.AddListener([&](const std::vector<engine::ColliderId>& buffer, int count) {
        ++updates;
        lastCount = count;
        // The whole buffer is handed over whatever was found; only the first count entries belong
        // to the detection.
        EXPECT_EQ(buffer.size(), 50u);
    });
    rt.Frames(25);
    EXPECT_EQ(updates, 0) << "the first detection waits for the rate";
    rt.Frames(10);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(lastCount, 50) << "60 in range, a buffer of 50";
    EXPECT_EQ(d->GetDetectedCollidersCount(), 50);
    ASSERT_NE(d->GetDetectedCollider(0), nullptr);
    EXPECT_EQ(d->GetDetectedCollider(0)->GetGameObject()->Layer(), 9) << "only the detection layers count";
    EXPECT_EQ(d->GetDetectedCollider(50), nullptr);

    d->ForceDetect();
    rt.Frames(1);
    EXPECT_EQ(updates, 2) << "forced: the next frame detects whatever the rate";

    d->Deactivate();
    // The first detection came within 35 frames, so 120 would show several more if the detector
    // were still running.
    rt.Frames(120);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(d->GetDetectedCollidersCount(), 50) << "the last results stay";
    EXPECT_FALSE(d->IsActive());
}

TEST_F(Sensors, TheFieldOfViewSweepsItsRaysBuildsTheFanAndReportsSightOnce) {
    // Looking along +z: a detectable enemy ahead on the right, a wall ahead on the left.
    GameObject* eye = Spawn("Eye", R"({"name": "Eye", "components": [{"type": "Engine.MeshDisplay"},
      {"type": "NorvoKit.QFieldOfView", "fov": 90, "rays": 20, "distance": 10, "blocksVision": 2, "detectables": 4}]})");
    GameObject* enemy = Ball("Enemy", {2, 0, 6}, 2);  // layer 2: mask 4
    // Layer 1 is mask 2, the blocking one. The wall covers x from -3 to -1 around z = 4, so rays
    // that meet it end after 4 to 5 units.
    Spawn("Wall", R"({"name": "Wall", "layer": 1, "position": [-2, 0, 4],
      "components": [{"type": "Engine.BoxCollider", "size": [2, 2, 0.2]}]})");
    auto* fov = eye->GetComponent<QFieldOfView>();
    std::vector<std::string> sight;
    fov->OnSightEnter.AddListener([&](GameObject* o) { sight.push_back("enter " + o->Name()); });
    fov->OnSightExit.AddListener([&](GameObject* o) { sight.push_back("exit " + o->Name()); });
    rt.Frames(5);

    const engine::DynamicMesh& mesh = eye->GetComponent<engine::MeshDisplay>()->mesh;
    // 20 steps need 21 rays. Each neighbouring pair forms a triangle with the origin, hence 20 * 3
    // = 60 indices, and a step is 90 / 20 = 4.5 degrees.
    ASSERT_EQ(mesh.Vertices().size(), 22u) << "the origin and 21 ray ends";
    EXPECT_EQ(mesh.Triangles().size(), 60u);
    EXPECT_FLOAT_EQ(fov->angleStep, 4.5f);
    // Vertex 0 is the origin. The ray at -45 degrees passes x = -4 at the wall's depth, outside
    // its edge at -3, and so keeps its full length.
    const Vector3 first = mesh.Vertices()[1];
    const Vector3 last = mesh.Vertices()[21];
    EXPECT_NEAR(first.x, -10 * std::sin(45 * 3.14159265f / 180), 1e-3f) << "the first ray at -45 degrees, unblocked";
    EXPECT_NEAR(last.x, 10 * std::sin(45 * 3.14159265f / 180), 1e-3f);
    float shortest = 10;
    // Starts at 1, since the origin has length 0 and would always be the shortest.
    for (size_t i = 1; i < 22; ++i) shortest = std::min(shortest, mesh.Vertices()[i].Magnitude());
    EXPECT_LT(shortest, 5) << "the wall cuts rays short";
    EXPECT_THAT(sight, ::testing::ElementsAre("enter Enemy")) << "several frames in sight: entered once";

    enemy->GetTransform()->SetPosition({2, 0, 30});
    // At z = 30 the enemy is beyond the distance of 10, which counts as leaving sight.
    rt.Frames(5);
    EXPECT_THAT(sight, ::testing::ElementsAre("enter Enemy", "exit Enemy"));

    // Behind the wall the enemy is not seen.
    enemy->GetTransform()->SetPosition({-2.5f, 0, 8});
    // The line from the eye to (-2.5, 0, 8) crosses z = 4 at x = -1.25, which is inside the wall,
    // so no second enter may follow.
    rt.Frames(3);
    EXPECT_EQ(sight.size(), 2u);

    // The step is recomputed in the call itself, 60 / 20 = 3, with no frame in between.
    fov->SetFOV(60);
    EXPECT_FLOAT_EQ(fov->angleStep, 3);
}

TEST_F(Sensors, SmallBehavioursRedirectAnimationEventsTriggerOnceAndSpin) {
    GameObject* o = Spawn("Small", R"({"name": "Small", "components": [{"type": "NorvoKit.AnimationClipEventRedirector"},
      {"type": "AutoRotate", "rotationDirection": [0, 90, 0]}]})");
    auto* redirector = o->GetComponent<NorvoKit::AnimationClipEventRedirector>();
    int third = 0;
    redirector->OnEvent3.AddListener([&] { ++third; });
    redirector->Event3();
    ASSERT_NE(redirector->GetEvent("Event3"), nullptr);
    // Calling the method and invoking the event found by name reach the same listener, hence a
    // count of 2.
    redirector->GetEvent("Event3")->Invoke();
    EXPECT_EQ(third, 2);
    EXPECT_EQ(redirector->GetEvent("Event11"), nullptr);

    NorvoKit::TriggerBool flag;
    flag.Trigger(true);
    EXPECT_TRUE(flag.Trigger());
    EXPECT_FALSE(flag.Trigger()) << "a read returns true once per set";

    // No frame has run since the spawn, so these 60 make the whole turn: 90 degrees about y takes
    // forward from +z to +x.
    rt.Frames(60);
    EXPECT_NEAR(o->GetTransform()->Forward().x, 1, 0.02f) << "a quarter turn in one second";
}

TEST_F(Sensors, TheParticleHandlerReportsItsEffectStartingAndStoppingOnce) {
    GameObject* o = Spawn("Sparks", R"({"name": "Sparks", "components": [
      {"type": "Engine.ParticleSystem", "main": {"duration": 0.2, "looping": false, "playOnAwake": true, "startLifetime": 0.1,
        "rateOverTime": 0, "bursts": [{"time": 0, "count": 3}]}},
      {"type": "ParticleSystemEventsHandler"}]})");
    auto* handler = o->GetComponent<ParticleSystemEventsHandler>();
    std::vector<std::string> seen;
    handler->OnStarted.AddListener([&] { seen.push_back("started"); });
    handler->OnStopped.AddListener([&] { seen.push_back("stopped"); });
    // Emission lasts 0.2 s and a particle 0.1 s, so the effect is over after about 18 frames; the
    // rest would reveal a repeated report.
    rt.Frames(60);
    EXPECT_THAT(seen, ::testing::ElementsAre("started", "stopped"));
    EXPECT_FALSE(handler->isStarted);
}

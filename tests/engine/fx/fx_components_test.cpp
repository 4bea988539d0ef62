#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/data/Resources.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/FxService.h"
#include "engine/fx/MaterialColors.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/RenderSettings.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldDrawer.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// Counts what the particle system on its object tells it.
class EffectWatcher : public Component, public ParticleSystemListener {
public:
    int stops = 0;
    int triggers = 0;
    std::vector<std::string> hits;
    void OnParticleSystemStopped() override { ++stops; }
    void OnParticleTrigger() override { ++triggers; }
    void OnParticleCollision(GameObject* other) override { hits.push_back(other->Name()); }
};

// A listener by inheritance from one, and a component that hears nothing.
class LateWatcher : public EffectWatcher {};
class Bystander : public Component {
public:
    int calls = 0;
};

class FxScene : public ::testing::Test {
protected:
    GameObject* Make(const std::string& name, const std::string& rootJson) {
        rt.WriteResource(name + ".template.json", R"({"root": )" + rootJson + "}");
        GameObject* o = Instantiate(Resources::LoadTemplate(name));
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // A one-shot puff: five particles at once that live 0.3 s, in a cycle of 0.5 s.
    GameObject* MakePuff(const std::string& extra = "") {
        return Make("Puff", R"({"name": "Puff", "components": [
            {"type": "Engine.ParticleSystem", "main": {"duration": 0.5, "looping": false, "rateOverTime": 0,
             "startLifetime": 0.3, "startSpeed": 0, "shape": "sphere", "radius": 0, "simulationSpace": "world",
             "bursts": [{"time": 0, "count": 5}]})" + extra + R"(},
            {"type": "Tests.EffectWatcher"}]})");
    }

    test::TestRuntime rt;
    LogCapture log;
};

template <class T>
std::vector<T> CommandsOf(const DrawList& list) {
    std::vector<T> out;
    for (const DrawCommand& c : list.Commands())
        if (auto* t = std::get_if<T>(&c)) out.push_back(*t);
    return out;
}

// A camera 20 units above the origin looking straight down over 20 x 20 units: on a 200 x 200
// screen, 10 pixels a unit with the origin at the centre and world +x to the right.
const char* kCamera = R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 20, 0], "rotation": [90, 0, 0],
    "components": [{"type": "Engine.Camera", "orthographic": true, "orthographicSize": 10}]})";

}  // namespace

ENGINE_REGISTER(EffectWatcher) { type.Name("Tests.EffectWatcher").Base<Component>(); }
ENGINE_REGISTER(LateWatcher) { type.Name("Tests.LateWatcher").Base<EffectWatcher>(); }
ENGINE_REGISTER(Bystander) { type.Name("Tests.Bystander").Base<Component>(); }

TEST_F(FxScene, AOneShotEffectStopsOnceItsLastParticleIsGoneAndNotifies) {
    GameObject* puff = MakePuff();
    auto* ps = puff->GetComponent<ParticleSystem>();
    auto* watcher = puff->GetComponent<EffectWatcher>();
    int events = 0;
    ps->stopped.AddListener([&] { ++events; });
    EXPECT_TRUE(ps->IsPlaying()) << "plays on awake";
    rt.Frames(1);
    EXPECT_EQ(ps->ParticleCount(), 5);
    rt.Frames(25);  // 0.43 s: the particles are gone but the cycle still runs
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(watcher->stops, 0);
    rt.Frames(10);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(watcher->stops, 1);
    EXPECT_EQ(events, 1);
    rt.Frames(30);
    EXPECT_EQ(watcher->stops, 1) << "stopped is told once";

    // Played again: stop-and-clear notifies with the next step; switching off does not notify.
    ps->Play();
    rt.Frames(1);
    ps->StopAndClear();
    rt.Frames(1);
    EXPECT_EQ(watcher->stops, 2);
    ps->Play();
    rt.Frames(1);
    puff->SetActive(false);
    rt.Frames(1);
    EXPECT_EQ(watcher->stops, 2);
    EXPECT_EQ(ps->ParticleCount(), 0);
    puff->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying()) << "enabled again, it plays on awake again";
}

TEST_F(FxScene, TheLoopSwitchEndsALoopingEffectAfterItsCycle) {
    GameObject* puff = MakePuff();
    auto* ps = puff->GetComponent<ParticleSystem>();
    ps->SetLooping(true);
    rt.Frames(120);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(puff->GetComponent<EffectWatcher>()->stops, 0);
    ps->SetLooping(false);
    rt.Frames(31);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(puff->GetComponent<EffectWatcher>()->stops, 1);
}

TEST_F(FxScene, ParticlesFollowTheirObjectAndReportZonesAndHits) {
    // Layer 3 holds a trigger zone, layer 4 a crate; the effect has a solid collider of its own.
    Make("Zone", R"({"name": "Zone", "layer": 3, "position": [10, 0, 0],
        "components": [{"type": "Engine.SphereCollider", "radius": 1, "isTrigger": true}]})");
    Make("Crate", R"({"name": "Crate", "layer": 4, "position": [-10, 0, 0],
        "components": [{"type": "Engine.BoxCollider", "size": [2, 2, 2]}]})");
    GameObject* puff = MakePuff(R"(, "triggerLayers": 8, "collisionLayers": 16)");
    puff->AddComponent<SphereCollider>();
    auto* ps = puff->GetComponent<ParticleSystem>();
    auto* watcher = puff->GetComponent<EffectWatcher>();
    std::vector<GameObject*> collided;
    ps->collided.AddListener([&](GameObject* o) { collided.push_back(o); });
    rt.Frames(2);
    EXPECT_EQ(watcher->triggers, 0);
    EXPECT_TRUE(watcher->hits.empty()) << "its own collider is not a hit";
    rt.Frames(18);  // the burst has died out

    puff->GetTransform()->SetPosition({10, 0, 0});
    ps->Emit(3);
    ASSERT_EQ(ps->ParticleCount(), 3);
    EXPECT_NEAR(ps->Emitter()->WorldPosition(ps->Emitter()->Particles()[0]).x, 10, 1e-4f) << "emitted at the pose";
    rt.Frames(1);
    EXPECT_EQ(watcher->triggers, 1);

    puff->GetTransform()->SetPosition({-10, 0, 0});
    ps->Emit(2);
    rt.Frames(1);
    ASSERT_EQ(watcher->hits.size(), 1u) << "one call per object hit in a frame";
    EXPECT_EQ(watcher->hits[0], "Crate");
    ASSERT_EQ(collided.size(), 1u);
    EXPECT_EQ(collided[0]->Name(), "Crate");
    EXPECT_EQ(ps->ParticleCount(), 3) << "the two that hit die; the three in the zone live on";

    // A later frame's hits are told too, once each.
    ps->Emit(2);
    rt.Frames(1);
    ASSERT_EQ(collided.size(), 2u);
    EXPECT_EQ(watcher->hits.size(), 2u);
}

TEST_F(FxScene, DrawWorldDrawsLinesTrailsParticlesAndMaterialOverlays) {
    Make("Stage", std::string(R"({"name": "Stage", "children": [)") + kCamera + R"(,
        {"name": "Laser", "position": [0, 0, 5], "components": [{"type": "Engine.LineRenderer", "line": {
            "useWorldSpace": false, "points": [[-5, 0, 0], [5, 0, 0], [5, 0, -5]],
            "startWidth": 1, "endWidth": 0, "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 1]}}]},
        {"name": "Hidden", "components": [{"type": "Engine.LineRenderer", "enabled": false,
            "line": {"points": [[0, 0, 0], [1, 0, 0]]}}]},
        {"name": "Dart", "position": [-8, 0, -8], "components": [{"type": "Engine.TrailRenderer",
            "trail": {"time": 1, "minVertexDistance": 0.1, "startWidth": 0.4, "endWidth": 0}}]},
        {"name": "Enemy", "position": [0, 0, -3], "components": [
            {"type": "Engine.ShapeRenderer", "shape": "Disc", "radius": 1, "color": [0, 1, 0, 1]},
            {"type": "Engine.MaterialColors", "materials": [{"baseColor": [0.5, 0.5, 0.5, 1]}]}]}]})");
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
    GameObject* dart = World::Current()->Find("Stage/Dart");
    for (int i = 0; i < 5; ++i) {
        dart->GetTransform()->Translate({1, 0, 0});
        rt.Frames(1);
    }
    GameObject* sparks = MakePuff();
    sparks->GetTransform()->SetPosition({4, 0, -4});
    rt.Frames(1);

    DrawList list;
    EXPECT_EQ(DrawWorld(rt.World(), Camera::Main(), 200, 200, list), 1) << "the count is of shapes only";

    // The laser: two segments in the object's space, from (-5, 5) to (5, 5) then to (5, 0).
    auto lines = CommandsOf<draw::Line>(list);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NEAR(lines[0].from.x, 50, 0.5f);
    EXPECT_NEAR(lines[0].from.y, 150, 0.5f);
    EXPECT_NEAR(lines[0].to.x, 150, 0.5f);
    EXPECT_NEAR(lines[1].to.y, 100, 0.5f);
    EXPECT_NEAR(lines[0].width, 7.5f, 0.01f) << "a quarter of the way from 1 unit to 0";
    EXPECT_NEAR(lines[0].color.r, 0.75f, 1e-4f);
    EXPECT_NEAR(lines[1].color.b, 0.75f, 1e-4f);
    // The dart's trail: the segments after the laser's, oldest first along +x.
    ASSERT_EQ(lines.size(), 2u + 4u) << "five recorded points make four segments; the hidden line is not drawn";
    EXPECT_NEAR(lines[2].from.x, 30, 0.5f);
    EXPECT_NEAR(lines[5].to.x, 70, 0.5f);
    EXPECT_LT(lines[2].width, lines[5].width) << "older is thinner";

    auto points = CommandsOf<draw::Points>(list);
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(points[0].count, 5u);
    EXPECT_NEAR(list.PointPool()[points[0].first].position.x, 140, 0.5f);
    EXPECT_NEAR(list.PointPool()[points[0].first].position.y, 60, 0.5f);

    // The enemy's disc: its colour times the base colour; then the hit flash overlay blends in.
    auto discs = CommandsOf<draw::Disc>(list);
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_FLOAT_EQ(discs[0].color.g, 0.5f);
    auto* colors = World::Current()->Find("Stage/Enemy")->GetComponent<MaterialColors>();
    colors->materials.SetColor("_OverlayColor", Color{1, 0, 0, 0.5f});
    colors->materials.SetColor("_OverlayColor2", Color{0, 0, 1, 1});
    list.Reset();
    DrawWorld(rt.World(), Camera::Main(), 200, 200, list);
    discs = CommandsOf<draw::Disc>(list);
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_FLOAT_EQ(discs[0].color.b, 1) << "the freeze tint at full alpha covers the rest";
    colors->materials.SetColor("_OverlayColor2", Color{0, 0, 1, 0});
    list.Reset();
    DrawWorld(rt.World(), Camera::Main(), 200, 200, list);
    discs = CommandsOf<draw::Disc>(list);
    EXPECT_FLOAT_EQ(discs[0].color.r, 0.5f);
    EXPECT_FLOAT_EQ(discs[0].color.g, 0.25f);
}

TEST_F(FxScene, TrailsAreToggledWithTheirObjectAndCopiesKeepTheirData) {
    GameObject* dart = Make("Dart", R"({"name": "Dart", "components": [
        {"type": "Engine.TrailRenderer", "trail": {"time": 1, "minVertexDistance": 0.5}},
        {"type": "Engine.MaterialColors", "materials": [{"colors": {"_OverlayColor": [1, 0, 0, 0.25]}}]}]})");
    auto* trail = dart->GetComponent<TrailRenderer>();
    for (int i = 0; i < 3; ++i) {
        dart->GetTransform()->Translate({1, 0, 0});
        rt.Frames(1);
    }
    EXPECT_EQ(trail->trail.Points().size(), 3u);
    dart->SetActive(false);
    EXPECT_TRUE(trail->trail.Points().empty());
    EXPECT_FALSE(trail->trail.Emitting());
    dart->GetTransform()->SetPosition({50, 0, 0});
    dart->SetActive(true);
    rt.Frames(1);
    ASSERT_EQ(trail->trail.Points().size(), 1u) << "no streak from the old place";
    EXPECT_FLOAT_EQ(trail->trail.Points()[0].position.x, 50);

    GameObject* copy = Instantiate(dart);
    EXPECT_FLOAT_EQ(copy->GetComponent<TrailRenderer>()->trail.minVertexDistance, 0.5f);
    Color overlay = copy->GetComponent<MaterialColors>()->materials.GetColor("_OverlayColor");
    EXPECT_FLOAT_EQ(overlay.a, 0.25f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(FxScene, TheSceneFogIsHeldForTheRun) {
    Make("Look", R"({"name": "Look", "components": [{"type": "Engine.FogSettings", "fog": true,
        "fogColor": "#336699"}]})");
    EXPECT_TRUE(RenderSettings::Fog());
    EXPECT_NEAR(RenderSettings::FogColor().g, 0.4f, 1e-3f);
    RenderSettings::SetFogColor(Color::Red());
    EXPECT_EQ(RenderSettings::FogColor(), Color::Red());
}

TEST_F(FxScene, EffectsSwitchedOnOffAndReplacedAreEachSteppedOncePerFrame) {
    // Pooled effects join and leave the frame's list by the dozen; destroyed ones free their
    // object slots for new effects. Every enabled effect must advance exactly one step a frame.
    std::vector<GameObject*> puffs;
    for (int i = 0; i < 12; ++i) puffs.push_back(MakePuff());
    rt.Frames(1);
    for (int i = 0; i < 12; i += 3) puffs[static_cast<size_t>(i)]->SetActive(false);
    for (int i = 1; i < 12; i += 3) World::Current()->Destroy(puffs[static_cast<size_t>(i)]);
    rt.Frames(1);
    for (int i = 1; i < 12; i += 3) puffs[static_cast<size_t>(i)] = MakePuff();  // may reuse the freed slots
    for (int i = 0; i < 12; i += 3) puffs[static_cast<size_t>(i)]->SetActive(true);  // back, cycle restarted
    puffs[6]->SetActive(false);
    puffs[6]->SetActive(true);  // off and on within one frame: still listed once
    rt.Frames(1);
    for (size_t i = 0; i < puffs.size(); ++i) {
        const ParticleEmitter* e = puffs[i]->GetComponent<ParticleSystem>()->Emitter();
        const float expected = i % 3 == 2 ? 3.0f : 1.0f;  // untouched ones have run three frames
        EXPECT_NEAR(e->Time() / (1.0f / 60.0f), expected, 0.1f) << "effect " << i;
    }
}

TEST_F(FxScene, EachComponentHearsItsEffectByItsOwnType) {
    // Which components hear an effect is settled once per type: a type that does not hear must
    // not hide a later one that does, on the same object or another, nor a derived listener.
    auto make = [&](const std::string& name, const std::string& components) {
        return Make(name, R"({"name": ")" + name + R"(", "components": [
            {"type": "Engine.ParticleSystem", "main": {"duration": 0.1, "looping": false, "rateOverTime": 0,
             "startLifetime": 0.05, "bursts": [{"time": 0, "count": 1}]}})" + components + "]}");
    };
    GameObject* mixed = make("Mixed", R"(, {"type": "Tests.Bystander"}, {"type": "Tests.EffectWatcher"})");
    GameObject* derived = make("Derived", R"(, {"type": "Tests.Bystander"}, {"type": "Tests.LateWatcher"})");
    rt.Frames(30);
    EXPECT_EQ(mixed->GetComponent<EffectWatcher>()->stops, 1);
    EXPECT_EQ(derived->GetComponent<LateWatcher>()->stops, 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(FxService, EachRunStepsItsEffectsWithItsOwnService) {
    // Runs follow one another in one process (tests, benchmarks): every run's effects join that
    // run's service, never a service of a run that has ended.
    for (int run = 0; run < 3; ++run) {
        test::TestRuntime rt;
        EXPECT_EQ(FxService::Find(), nullptr) << "run " << run << ": none made yet";
        rt.WriteResource("Puff.template.json", R"({"root": {"name": "Puff", "components": [{"type": "Engine.ParticleSystem",
            "main": {"duration": 0.5, "looping": false, "rateOverTime": 0, "bursts": [{"time": 0, "count": 4}]}}]}})");
        GameObject* puff = Instantiate(Resources::LoadTemplate("Puff"));
        ASSERT_NE(puff, nullptr);
        ASSERT_NE(FxService::Find(), nullptr);
        EXPECT_EQ(FxService::Find(), rt.Rt().FindService<FxService>()) << "run " << run;
        EXPECT_EQ(FxService::Get(), FxService::Find());
        rt.Frames(1);
        EXPECT_EQ(puff->GetComponent<ParticleSystem>()->ParticleCount(), 4) << "run " << run;
        puff->SetActive(false);
        EXPECT_EQ(puff->GetComponent<ParticleSystem>()->ParticleCount(), 0);
    }
}

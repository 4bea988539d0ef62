/*
 * Drives particle emitters by hand, without a scene or runtime, and checks particle counts, play
 * state, handler calls and positions. Most tests fill in a definition, build an emitter from it,
 * call Play and then advance time with Update, either in frames of 1/60 s or in one long step.
 * Handlers and the contact probe are set before Play, so they see everything from the first step.
 * Fixed lifetimes and speeds, given as ranges with equal ends, make the expected numbers exact.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/FieldCodecs.h"
#include "engine/fx/ParticleEmitter.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60;

// Rounds to the nearest whole frame, so a product that falls just short of a whole number does not
// lose one: 0.75 s runs 45 frames.
void RunFor(ParticleEmitter& e, float seconds) {
    int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) e.Update(kFrame);
}

// Ten seconds outlast each run that uses this definition, so unless a collision kills particles,
// the count equals the number emitted. The zero rate leaves bursts as the only source until a test
// sets one.
ParticleEmitterDef LongLived() {
    ParticleEmitterDef d = ParticleEmitterDef::Defaults();
    d.startLifetime = {10, 10};
    d.rateOverTime = 0;
    return d;
}
}  // namespace

TEST(ParticleEmitter, RateOverTimeEmitsThatManyPerSecond) {
    ParticleEmitterDef d = LongLived();
    d.rateOverTime = 10;
    ParticleEmitter e(d);
    e.Play();
    RunFor(e, 1);
    EXPECT_EQ(e.ParticleCount(), 10);
    RunFor(e, 1.5f);
    EXPECT_EQ(e.ParticleCount(), 25);
    ParticleEmitter big(d);  // one long step emits the same count
    big.Play();
    big.Update(2.5f);
    EXPECT_EQ(big.ParticleCount(), 25);
}

TEST(ParticleEmitter, BurstsFireAtTheirTimesEveryCycleUpToMaxParticles) {
    ParticleEmitterDef d = LongLived();
    d.duration = 2;
    // The second burst fires 5 particles twice, 0.5 s apart. In a 2 s cycle the total is 30 at 0
    // s, 35 at 1 s, 40 at 1.5 s and 70 when the next cycle begins at 2 s.
    d.bursts = {{0, 30, 1, 0.01f}, {1, 5, 2, 0.5f}};
    ParticleEmitter e(d);
    e.Play();
    // This extra frame keeps the later checks one frame past each burst time, not right on it.
    e.Update(kFrame);
    EXPECT_EQ(e.ParticleCount(), 30);
    RunFor(e, 1);
    EXPECT_EQ(e.ParticleCount(), 35);
    RunFor(e, 0.5f);
    EXPECT_EQ(e.ParticleCount(), 40);
    RunFor(e, 0.5f);  // the second cycle starts with the first burst again
    EXPECT_EQ(e.ParticleCount(), 70);

    d.maxParticles = 12;
    ParticleEmitter capped(d);
    capped.Play();
    capped.Update(3);
    EXPECT_EQ(capped.ParticleCount(), 12);
}

TEST(ParticleEmitter, StopLetsParticlesFinishThenNotifiesOnce) {
    ParticleEmitterDef d = ParticleEmitterDef::Defaults();
    d.startLifetime = {0.5f, 0.5f};
    d.rateOverTime = 20;
    ParticleEmitter e(d);
    int stopped = 0;
    e.SetStoppedHandler([&] { ++stopped; });
    e.Play();
    RunFor(e, 0.2f);
    ASSERT_GT(e.ParticleCount(), 0);
    e.Stop();
    EXPECT_TRUE(e.IsPlaying());
    EXPECT_FALSE(e.IsEmitting());
    EXPECT_TRUE(e.IsAlive());
    // Emission ended at 0.2 s and particles live 0.5 s, so some remain at 0.65 s and none can at
    // 0.75 s. The handler waits for the last one, not for Stop.
    RunFor(e, 0.45f);
    EXPECT_GT(e.ParticleCount(), 0);  // the newest ones are still flying
    EXPECT_EQ(stopped, 0);
    RunFor(e, 0.1f);
    EXPECT_EQ(e.ParticleCount(), 0);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(e.IsPlaying());
    EXPECT_FALSE(e.IsAlive());
    RunFor(e, 1);
    EXPECT_EQ(stopped, 1);

    e.Play();
    RunFor(e, 0.2f);
    e.Stop(true);  // stop and clear: at once
    EXPECT_EQ(e.ParticleCount(), 0);
    EXPECT_EQ(stopped, 2);
}

TEST(ParticleEmitter, NonLoopingAndLoopSwitchedOffEndAfterTheCycle) {
    ParticleEmitterDef d = ParticleEmitterDef::Defaults();
    d.duration = 1;
    d.looping = true;
    d.startLifetime = {0.25f, 0.25f};
    ParticleEmitter e(d);
    int stopped = 0;
    e.SetStoppedHandler([&] { ++stopped; });
    e.Play();
    RunFor(e, 2.5f);
    EXPECT_TRUE(e.IsEmitting());
    e.SetLooping(false);  // ends at 3 s, last particles gone by 3.25 s
    // This reaches 3.1 s: emission is over, but particles born just before 3 s are still alive, so
    // the handler must stay silent.
    RunFor(e, 0.6f);
    EXPECT_FALSE(e.IsEmitting());
    EXPECT_EQ(stopped, 0);
    RunFor(e, 0.3f);
    EXPECT_EQ(stopped, 1);
}

TEST(ParticleEmitter, ContactProbeReportsTriggerEntriesAndCollisions) {
    ParticleEmitterDef d = LongLived();
    d.shape = ParticleShape::Cone;
    d.radius = 0;
    d.coneAngle = 0;  // straight along +z at 2 units per second
    d.startSpeed = {2, 2};
    d.looping = false;
    d.bursts = {{0, 3, 1, 0.01f}};
    ParticleEmitter e(d);
    e.SetPose({10, 0, 0}, Quaternion::Identity());
    e.SetContactProbe([](Vector3 p, float radius) {
        EXPECT_FLOAT_EQ(radius, 0.5f);
        EXPECT_FLOAT_EQ(p.x, 10);
        // The farther zone is tested first, since z >= 2 also satisfies the trigger's condition.
        // At 2 units per second the particles reach the trigger at 0.5 s and the obstacle at 1 s.
        if (p.z >= 2) return ParticleEmitter::Contact{ParticleEmitter::ContactKind::Collision, 42};
        if (p.z >= 1) return ParticleEmitter::Contact{ParticleEmitter::ContactKind::Trigger, 0};
        return ParticleEmitter::Contact{};
    });
    std::vector<int> entered;
    std::vector<uint64_t> hits;
    e.SetTriggerHandler([&](int n) { entered.push_back(n); });
    e.SetCollisionHandler([&](uint64_t other) { hits.push_back(other); });
    e.Play();
    e.Update(0);
    RunFor(e, 0.75f);  // inside the trigger from 0.5 s: entered once
    // All three enter in the same step and are reported as one call with the number 3; the frames
    // they then spend inside add no call.
    EXPECT_EQ(entered, std::vector<int>{3});
    RunFor(e, 0.5f);  // past z = 2: one collision report for the object, particles die
    EXPECT_EQ(hits, std::vector<uint64_t>{42});
    EXPECT_EQ(e.ParticleCount(), 0);
}

TEST(ParticleEmitter, LocalParticlesFollowTheEmitterWorldOnesStay) {
    ParticleEmitterDef d = LongLived();
    d.startSpeed = {0, 0};
    d.radius = 0;
    d.bursts = {{0, 1, 1, 0.01f}};
    d.gravityModifier = 1;
    ParticleEmitter local(d);
    // The first emitter was built before this change and must keep its own copy of the definition,
    // or both would simulate in world space.
    d.simulationSpace = ParticleSpace::World;
    ParticleEmitter world(d);
    for (ParticleEmitter* e : {&local, &world}) {
        e->SetPose({1, 5, 0}, Quaternion::Euler(0, 90, 0));
        e->Play();
        // A step of zero length fires the burst at the first pose without moving anything, so the
        // particle exists before the emitter is moved to x = 4.
        e->Update(0);
        e->SetPose({4, 5, 0}, Quaternion::Identity());
        e->Update(1);
    }
    Vector3 pl = local.WorldPosition(local.Particles()[0]);
    Vector3 pw = world.WorldPosition(world.Particles()[0]);
    EXPECT_NEAR(pl.x, 4, 1e-4f);
    EXPECT_NEAR(pw.x, 1, 1e-4f);
    // In the single 1 s step the velocity changes before the position, so the fall is 9.81 * 1 * 1
    // and not the 4.905 of the exact formula.
    EXPECT_NEAR(pl.y, 5 - 9.81f, 1e-3f);  // gravity pulls down in the world either way
    EXPECT_NEAR(pw.y, 5 - 9.81f, 1e-3f);
}

TEST(ParticleEmitter, LoadsFromJsonAndChecksTheDefinition) {
    LogCapture log;
    auto j = nlohmann::json::parse(R"({"duration": 0, "startLifetime": [2, 1], "startColor": {"min": [1, 0, 0], "max": [0, 0, 1]},
        "shape": "sphere", "simulationSpace": "world", "bursts": [{"time": 0.5, "count": 4}], "rateOverTime": "lots"})");
    ParticleEmitterDef d;
    LoadContext ctx("spark.json");
    // A value of the wrong kind is logged with the file and field name, and the remaining fields
    // are still read.
    FieldCodec<ParticleEmitterDef>::Read(j, d, ctx);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "spark.json: rateOverTime: expected a number, found text \"lots\""));
    EXPECT_EQ(d.shape, ParticleShape::Sphere);
    EXPECT_EQ(d.simulationSpace, ParticleSpace::World);
    EXPECT_EQ(d.startColor.max, Color::Blue());
    // The constructor repairs the definition: duration 0 becomes 1 s with a warning, and the
    // reversed lifetime [2, 1] becomes 1 to 2. The random source fixed at 0.5 then gives a
    // lifetime of 1 + 0.5 * (2 - 1) = 1.5 and a red halfway between 1 and 0.
    ParticleEmitter e(d, [] { return 0.5f; }, "Spark");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Particle effect 'Spark': duration must be above 0 s; using 1 s"));
    EXPECT_FLOAT_EQ(e.Def().startLifetime.min, 1);
    e.Emit(1);
    EXPECT_FLOAT_EQ(e.Particles()[0].lifetime, 1.5f);
    EXPECT_FLOAT_EQ(e.Particles()[0].color.r, 0.5f);
}

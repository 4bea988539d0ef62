// Physics world costs in an arena-sized scene: 1 000 colliders (enemy capsules, loot spheres,
// crate boxes) spread over a 100 x 100 floor, queried the way weapons, loot magnets and area
// attacks do. Target: 1 000 sphere overlaps of radius 3 within 1 ms in total.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr int kColliders = 1000;
constexpr int kQueries = 1000;

struct Arena {
    PhysicsWorld world;
    std::vector<ColliderId> colliders;
    std::vector<Vector3> queryCentres;
    std::mt19937 random{12345};

    Arena() {
        std::uniform_real_distribution<float> across(-50.0f, 50.0f);
        for (int i = 0; i < kColliders; ++i) {
            ColliderDef d = DefaultColliderDef();
            switch (i % 3) {
                case 0:  // an enemy
                    d.shape = ColliderShape::Capsule;
                    d.radius = 0.5f;
                    d.height = 2.0f;
                    d.center = {0, 1, 0};
                    d.layer = 9;
                    break;
                case 1:  // loot lying on the floor
                    d.shape = ColliderShape::Sphere;
                    d.radius = 0.3f;
                    d.layer = 7;
                    break;
                default:  // a crate
                    d.shape = ColliderShape::Box;
                    d.halfExtents = {0.5f, 0.5f, 0.5f};
                    d.center = {0, 0.5f, 0};
                    d.layer = 0;
                    break;
            }
            d.position = {across(random), 0, across(random)};
            d.userData = uint64_t(i);
            colliders.push_back(world.CreateCollider(d));
        }
        for (int i = 0; i < kQueries; ++i) queryCentres.push_back({across(random), 1, across(random)});
    }
};

// 1 000 overlap spheres of radius 3 on every layer into a 50-entry buffer; the time shown
// is for all 1 000.
void BM_OverlapSphere1000(benchmark::State& state) {
    Arena arena;
    ColliderId buffer[50];
    int64_t found = 0;
    for (auto _ : state) {
        for (const Vector3& c : arena.queryCentres)
            found += arena.world.OverlapSphere(c, 3.0f, buffer, 50);
        benchmark::DoNotOptimize(buffer);
    }
    state.counters["hits_per_query"] =
        double(found) / double(state.iterations()) / double(kQueries);
}
BENCHMARK(BM_OverlapSphere1000)->Unit(benchmark::kMicrosecond);

// The same after every collider moved (enemies walking on navigation), so the queries run
// against a freshly updated broadphase: the pose updates are inside the timing.
void BM_MoveAllThenOverlapSphere1000(benchmark::State& state) {
    Arena arena;
    ColliderId buffer[50];
    std::vector<Vector3> positions;
    for (ColliderId id : arena.colliders) positions.push_back(arena.world.GetPose(id).position);
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        float dx = 0.1f * std::sin(t);
        for (size_t i = 0; i < arena.colliders.size(); ++i)
            arena.world.SetPosition(arena.colliders[i], positions[i] + Vector3{dx, 0, 0});
        for (const Vector3& c : arena.queryCentres) arena.world.OverlapSphere(c, 3.0f, buffer, 50);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_MoveAllThenOverlapSphere1000)->Unit(benchmark::kMicrosecond);

// 1 000 box overlaps of a melee attack area (half size 1.5 x 1 x 1, turned).
void BM_OverlapBox1000(benchmark::State& state) {
    Arena arena;
    ColliderId buffer[50];
    Quaternion turn = Quaternion::Euler(0, 30, 0);
    for (auto _ : state) {
        for (const Vector3& c : arena.queryCentres)
            arena.world.OverlapBox(c, {1.5f, 1, 1}, turn, buffer, 50);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_OverlapBox1000)->Unit(benchmark::kMicrosecond);

// The same boxes asking for the enemies' layer only (a flame or a blade ring): two leaves in
// three the box meets are on other layers.
void BM_OverlapBoxEnemies1000(benchmark::State& state) {
    Arena arena;
    ColliderId buffer[50];
    Quaternion turn = Quaternion::Euler(0, 30, 0);
    int64_t found = 0;
    for (auto _ : state) {
        for (const Vector3& c : arena.queryCentres)
            found += arena.world.OverlapBox(c, {1.5f, 1, 1}, turn, buffer, 50, 1u << 9);
        benchmark::DoNotOptimize(buffer);
    }
    state.counters["hits_per_query"] = double(found) / double(state.iterations()) / double(kQueries);
}
BENCHMARK(BM_OverlapBoxEnemies1000)->Unit(benchmark::kMicrosecond);

// Sphere casts of a boss's beam along the enemies' layer only.
void BM_SphereCastEnemies1000(benchmark::State& state) {
    Arena arena;
    RaycastHit hit;
    for (auto _ : state) {
        for (const Vector3& c : arena.queryCentres)
            arena.world.SphereCast(c, 0.5f, {1, 0, 0}, 10.0f, &hit, 1u << 9);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_SphereCastEnemies1000)->Unit(benchmark::kMicrosecond);

// 1 000 rays and 1 000 sphere casts of 10 units across the arena.
void BM_Raycast1000(benchmark::State& state) {
    Arena arena;
    RaycastHit hit;
    for (auto _ : state) {
        for (const Vector3& c : arena.queryCentres) arena.world.Raycast(c, {1, 0, 0}, 10.0f, &hit);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_Raycast1000)->Unit(benchmark::kMicrosecond);

void BM_SphereCast1000(benchmark::State& state) {
    Arena arena;
    RaycastHit hit;
    for (auto _ : state) {
        for (const Vector3& c : arena.queryCentres) arena.world.SphereCast(c, 0.5f, {1, 0, 0}, 10.0f, &hit);
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_SphereCast1000)->Unit(benchmark::kMicrosecond);

// One fixed step with the 1 000 colliders moved by game code, 20 dynamic bodies and 20 trigger
// zones, events drained.
void BM_Step(benchmark::State& state) {
    Arena arena;
    std::uniform_real_distribution<float> across(-50.0f, 50.0f);
    for (int i = 0; i < 20; ++i) {
        ColliderDef d = DefaultColliderDef();
        d.radius = 0.5f;
        d.position = {across(arena.random), 1, across(arena.random)};
        ColliderId body = arena.world.CreateCollider(d);
        arena.world.AttachBody(body, DefaultBodyDef());
        d = DefaultColliderDef();
        d.radius = 3.0f;
        d.isTrigger = true;
        d.position = {across(arena.random), 0, across(arena.random)};
        arena.world.CreateCollider(d);
    }
    ColliderDef floor = DefaultColliderDef();
    floor.shape = ColliderShape::Box;
    floor.halfExtents = {60, 0.5f, 60};
    floor.position = {0, -0.5f, 0};
    floor.isStatic = true;
    arena.world.CreateCollider(floor);
    std::vector<Vector3> positions;
    for (ColliderId id : arena.colliders) positions.push_back(arena.world.GetPose(id).position);
    std::vector<PhysicsEvent> events;
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        float dx = 2.0f * std::sin(t);
        for (size_t i = 0; i < arena.colliders.size(); ++i)
            arena.world.SetPosition(arena.colliders[i], positions[i] + Vector3{dx, 0, 0});
        arena.world.Step(0.02f);
        arena.world.DrainEvents(events);
        benchmark::DoNotOptimize(events.data());
    }
}
BENCHMARK(BM_Step)->Unit(benchmark::kMicrosecond);

// A level's crowd round a held hero: 500 enemy capsules packed on a disc of radius 12 (their
// boxes overlap all the time), 40 loot spheres lying among them (triggers nobody hears), 10
// dynamic bodies, a floor.
struct Crowd {
    PhysicsWorld world;
    std::vector<ColliderId> enemies;
    std::vector<Vector3> spots;
    std::mt19937 random{777};

    Crowd() {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto onDisc = [&](float radius) {
            const float r = radius * std::sqrt(unit(random)), a = 6.2831853f * unit(random);
            return Vector3{r * std::cos(a), 0, r * std::sin(a)};
        };
        ColliderDef floor = DefaultColliderDef();
        floor.shape = ColliderShape::Box;
        floor.halfExtents = {20, 0.5f, 20};
        floor.position = {0, -0.5f, 0};
        floor.isStatic = true;
        world.CreateCollider(floor);
        for (int i = 0; i < 500; ++i) {
            ColliderDef d = DefaultColliderDef();
            d.shape = ColliderShape::Capsule;
            d.radius = 0.5f;
            d.height = 1.8f;
            d.center = {0, 0.9f, 0};
            d.layer = 9;
            d.position = onDisc(12);
            spots.push_back(d.position);
            enemies.push_back(world.CreateCollider(d));
        }
        for (int i = 0; i < 40; ++i) {
            ColliderDef d = DefaultColliderDef();
            d.radius = 0.3f;
            d.layer = 7;
            d.isTrigger = true;
            d.triggerListener = false;
            d.position = onDisc(12);
            world.CreateCollider(d);
        }
        for (int i = 0; i < 10; ++i) {
            ColliderDef d = DefaultColliderDef();
            d.radius = 0.3f;
            d.position = onDisc(12) + Vector3{0, 1.5f, 0};
            BodyDef body = DefaultBodyDef();
            body.useGravity = false;
            world.AttachBody(world.CreateCollider(d), body);
        }
    }

    // Every enemy takes a small step (navigation moving the crowd).
    void Walk(float t) {
        for (size_t i = 0; i < enemies.size(); ++i) {
            const float phase = t + 0.37f * float(i);
            world.SetPosition(enemies[i], spots[i] + Vector3{0.3f * std::sin(phase), 0, 0.3f * std::cos(phase)});
        }
    }
};

// The crowd moved and one fixed step, as each physics step of a level with 500 enemies.
void BM_CrowdWalkAndStep500(benchmark::State& state) {
    Crowd crowd;
    std::vector<PhysicsEvent> events;
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        crowd.Walk(t);
        crowd.world.Step(0.02f);
        crowd.world.DrainEvents(events);
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["pairs"] = double(crowd.world.BroadphasePairCount());
}
BENCHMARK(BM_CrowdWalkAndStep500)->Unit(benchmark::kMicrosecond);

// 100 sphere overlaps of radius 4 on the enemies' layer into a 100-entry buffer inside the crowd
// (a freezing missile's burst); the time shown is for all 100.
void BM_OverlapSphereCrowd500(benchmark::State& state) {
    Crowd crowd;
    std::vector<Vector3> centres;
    std::uniform_real_distribution<float> across(-8.0f, 8.0f);
    for (int i = 0; i < 100; ++i) centres.push_back({across(crowd.random), 0.5f, across(crowd.random)});
    ColliderId buffer[100];
    int64_t found = 0;
    for (auto _ : state) {
        for (const Vector3& c : centres) found += crowd.world.OverlapSphere(c, 4.0f, buffer, 100, 1u << 9);
        benchmark::DoNotOptimize(buffer);
    }
    state.counters["hits_per_query"] = double(found) / double(state.iterations()) / 100.0;
}
BENCHMARK(BM_OverlapSphereCrowd500)->Unit(benchmark::kMicrosecond);

// A burst in the crowd while its data is cold: the 500 enemies take a step (navigation) and the
// physics step runs, then the rest of a frame's work pushes the world out of the caches (a 48 MB
// sweep), then 6 sphere overlaps of radius 3 to 6 on the enemies' layer into a 128-entry buffer
// (freezing bursts, meteors, a spider's blast). Only the overlaps are timed; the time shown is
// per overlap.
void BM_ColdBurstsInCrowd500(benchmark::State& state) {
    Crowd crowd;
    std::vector<PhysicsEvent> events;
    std::vector<uint64_t> sweep(size_t(48) << 17);  // 48 MB
    const Vector3 centres[] = {{0, 0.5f, 0}, {5, 0.5f, -3}, {-6, 0.5f, 4}, {2, 0.5f, 7}, {-4, 0.5f, -6}, {8, 0.5f, 2}};
    const float radii[] = {3.0f, 4.0f, 5.0f, 6.0f, 3.5f, 4.5f};
    ColliderId buffer[128];
    int64_t found = 0;
    float t = 0;
    uint64_t sum = 0;
    for (auto _ : state) {
        t += 0.02f;
        crowd.Walk(t);
        crowd.world.Step(0.02f);
        crowd.world.DrainEvents(events);
        for (size_t i = 0; i < sweep.size(); i += 8) sum += ++sweep[i];
        const auto start = std::chrono::steady_clock::now();
        for (int q = 0; q < 6; ++q) found += crowd.world.OverlapSphere(centres[q], radii[q], buffer, 128, 1u << 9);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(buffer);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count() / 6.0);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["hits_per_query"] = double(found) / double(state.iterations()) / 6.0;
}
BENCHMARK(BM_ColdBurstsInCrowd500)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();

// Physics world costs in an arena-sized scene: 1 000 colliders (enemy capsules, loot spheres,
// crate boxes) spread over a 100 x 100 floor, queried the way weapons, loot magnets and area
// attacks do. Target: 1 000 sphere overlaps of radius 3 within 1 ms in total.

#include <benchmark/benchmark.h>

#include <cmath>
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

}  // namespace

BENCHMARK_MAIN();

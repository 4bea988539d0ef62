// The hero's weapons of the crossbow, staff, knife, shuriken, boomerang, melee and wolf kinds, each
// held in turn in the shipped weapon test scene with 300 standing enemies registered around the
// hero and the weapon's cooldown cut to 0.1 s. A frame of each is timed against the same scene
// with the hero's weapon switched off (BM_NoWeapon); the difference is what the weapon, its
// projectiles and its wolves cost. Targets: under 0.1 ms a frame on average, and no heap
// allocation in a frame after the first 2 s, counted by a replaced operator new: the counters give
// the allocations per frame from 2 s on, and from 6 s on, once the projectile pools have grown
// to what a 0.1 s cooldown keeps out (shots linger `destroyAfter` seconds after their contact).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "combat/hero/CharacterAttacker.h"
#include "combat/weapons/Weapon.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "level/dps/DpsTestBench.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"
#include "level/run/LevelManager.h"
#include "bench/support/ShippedArena.h"
#include "bench/support/Allocations.h"
#include "bench/support/ShippedRuntime.h"

using namespace engine;

namespace {

constexpr int kEnemies = 300;
constexpr float kCooldown = 0.1f;

// Opens the weapon test scene around the roster's hero `hero` holding its template `rank`, with
// the standing enemies round it; the held weapon, or null when the scene did not open.
Weapon* OpenScene(Runtime& rt, int hero, int rank) {
    SceneManager::LoadBuildList(ARENA_SOURCE_DATA_DIR);
    DpsTestBench::shownHero = -1;
    if (!rt.Launch("scenes/DpsTest.scene.json") ||
        !bench::RunUntil(rt, [] { return World::Current()->FindObjectOfType<DpsTestBench>() != nullptr; }, 600))
        return nullptr;
    rt.RunFrames(2);
    const int loads = SceneManager::ScenesLoaded();
    World::Current()->FindObjectOfType<DpsTestBench>()->ShowHero(hero);
    if (!bench::RunUntil(rt, [loads] { return SceneManager::ScenesLoaded() > loads && LevelManager::PlayerAttacker(); }, 600))
        return nullptr;
    rt.RunFrames(3);
    World::Current()->FindObjectOfType<DpsTestBench>()->ShowWeapon(rank);
    rt.RunFrames(3);
    CharacterAttacker* attacker = LevelManager::PlayerAttacker();
    Weapon* weapon = attacker ? attacker->GetHeldWeapon() : nullptr;
    if (!weapon) return nullptr;
    // The enemies stand on rings 2 to 24 units out, spread by the golden angle.
    const Template* dummy = Resources::LoadTemplate("Level/Dummies/TargetDummy");
    const Vector3 at = LevelManager::PlayerHealthy()->GetTransform()->Position();
    for (int i = 0; i < kEnemies; ++i) {
        const float angle = static_cast<float>(i) * 2.39996f;
        const float radius = 2 + 22 * std::sqrt(static_cast<float>(i + 1) / kEnemies);
        GameObject* o = Instantiate(dummy, Vector3{at.x + radius * std::cos(angle), 0, at.z + radius * std::sin(angle)},
                                    Quaternion::Identity());
        if (Enemy* e = o ? o->GetComponent<Enemy>() : nullptr) e->SetIsTargetable(true);
    }
    weapon->baseAttackCooldown = kCooldown;
    weapon->UpdateCooldown();
    return weapon;
}

// Times frames of the scene; `armed` false switches the weapon off for the baseline.
void Measure(benchmark::State& state, Runtime& rt, Weapon* weapon, bool armed) {
    if (!armed) weapon->Deactivate();
    long attacks = 0;
    weapon->OnAttacked.AddListener([&attacks] { ++attacks; });
    // The first 2 s: pools fill, the wolves spawn, the registry sorts.
    rt.RunFrames(120);
    const long attacksBefore = attacks;
    constexpr long kSettledFrame = 240;  // 6 s in: 2 s of warm-up and 4 more
    long frames = 0, allocations = 0, settledFrames = 0, settledAllocations = 0;
    // The hero is meant to stand where the scene put it, among the dummies: how far it strayed.
    engine::Transform* hero = LevelManager::PlayerHealthy()->GetTransform();
    const Vector3 start = hero->Position();
    float strayed = 0, rose = 0;
    for (auto _ : state) {
        const long before = bench::Allocations();
        rt.RunFrames(1);
        const Vector3 p = hero->Position();
        strayed = std::max(strayed, std::hypot(p.x - start.x, p.z - start.z));
        rose = std::max(rose, std::abs(p.y - start.y));
        const long made = bench::Allocations() - before;
        allocations += made;
        if (++frames > kSettledFrame) {
            ++settledFrames;
            settledAllocations += made;
        }
    }
    state.counters["allocs_per_frame_2s"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["allocs_per_frame_6s"] =
        settledFrames ? static_cast<double>(settledAllocations) / static_cast<double>(settledFrames) : 0;
    state.counters["hero_strayed"] = strayed;
    state.counters["hero_height_change"] = rose;
    state.counters["attacks_per_s"] = static_cast<double>(attacks - attacksBefore) / (static_cast<double>(frames) / 60.0);
    EnemiesTracker::UnregisterAllLiveEnemy();
}

void RunWeapon(benchmark::State& state, int hero, int rank, bool armed) {
    const bench::ScratchFolder save("hero-weapons");
    bench::StartFreshInstall();
    Runtime rt(bench::ShippedOptions(save.Path()));
    if (Weapon* weapon = OpenScene(rt, hero, rank)) Measure(state, rt, weapon, armed);
    else state.SkipWithError("the weapon test scene did not open");
}

}  // namespace

// Roster order: Ranger 0, Hunter 1, Mage 2, Ninja 3, Warrior 4, Beastmaster 5.
static void BM_NoWeapon(benchmark::State& s) { RunWeapon(s, 0, 0, false); }
static void BM_Crossbow(benchmark::State& s) { RunWeapon(s, 1, 3, true); }
static void BM_StaffOrbs(benchmark::State& s) { RunWeapon(s, 2, 1, true); }
static void BM_StaffMeteors(benchmark::State& s) { RunWeapon(s, 2, 3, true); }
static void BM_Knife(benchmark::State& s) { RunWeapon(s, 3, 1, true); }
static void BM_Shuriken(benchmark::State& s) { RunWeapon(s, 3, 3, true); }
static void BM_MeleeCombo(benchmark::State& s) { RunWeapon(s, 4, 1, true); }
static void BM_Boomerang(benchmark::State& s) { RunWeapon(s, 4, 3, true); }
static void BM_Wolves(benchmark::State& s) { RunWeapon(s, 5, 3, true); }
BENCHMARK(BM_NoWeapon)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Crossbow)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_StaffOrbs)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_StaffMeteors)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Knife)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Shuriken)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_MeleeCombo)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Boomerang)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Wolves)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();

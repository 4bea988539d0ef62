#pragma once
// The shipped first arena set up as a steady fight for the benchmarks that time a level frame:
// the hero kept alive, no card offer (nobody picks cards), waves without end, the wave director's
// pools free to grow, and a top-up that keeps N enemies alive round the hero through those pools
// and the director's registry, so deaths, loot drops and pool returns all happen.

#include <cmath>
#include <functional>

#include "combat/health/Healthy.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "level/enemies/Enemy.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "rewards/awards/AwardsOnLevelUpGiver.h"

namespace bench {

inline bool RunUntil(engine::Runtime& rt, const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) rt.RunFrames(1);
    return done();
}

// Launches Level1 as the first scene and readies the fight for up to `enemies` live units; false
// when the arena did not open.
inline bool OpenFightArena(engine::Runtime& rt, int enemies, const char* immunityId) {
    engine::SceneManager::LoadBuildList(ARENA_SOURCE_DATA_DIR);
    if (!rt.Launch("scenes/Level1.scene.json") ||
        !RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Level1" && LevelManager::PlayerHealthy(); },
                  30 * 60))
        return false;
    rt.RunFrames(30);
    LevelManager::PlayerHealthy()->SetImmune(immunityId, false);
    for (AwardsOnLevelUpGiver* giver : rt.GetWorld().FindObjectsOfType<AwardsOnLevelUpGiver>()) giver->SetEnabled(false);
    WavesHandler* waves = WavesHandler::Instance.Get();
    waves->wavesCount = 0;  // the kills never complete the arena
    for (auto& pool : waves->pools) {
        pool.flexibleSize = true;
        pool.sizeLimit = enemies + 64;
    }
    return true;
}

// Puts the hero back where the fight started, at rest. Hundreds of enemies pressing a hero that
// never moves and never dies squeeze it out of any room it has (up onto their heads, down into the
// floor, out through a corner of the arena's walls), and a hero out of its weapon's reach ends the
// fight; held here, it stays in the middle of the crowd the top-up keeps round that spot.
inline void HoldHero(engine::Vector3 at) {
    NorvoKit::RigidCharacterMotor* motor = LevelManager::PlayerMotor();
    if (!motor) return;
    motor->GetTransform()->SetPosition(at);
    if (engine::Rigidbody* body = motor->GetRigidbody()) body->SetVelocity({});
}

// Spawns units of the director's pools round the hero, from `innerRadius` out, until `count` of
// them are alive. The wave never completes (no last-kill slow motion, no next wave).
inline void TopUp(WavesHandler* waves, engine::Vector3 hero, int count, int& next, float innerRadius) {
    waves->spawnedCounter = 1 << 20;
    int alive = 0;
    for (auto& [unit, data] : waves->spawnedPools)
        if (unit.Get() && !unit->IsDead()) ++alive;
    const int pools = static_cast<int>(waves->pools.size());
    for (; alive < count; ++alive, ++next) {
        const int pool = next % pools;
        Enemy* e = waves->pools[static_cast<size_t>(pool)].RequestUnit(nullptr, true, false).Get();
        if (!e) break;
        const float angle = static_cast<float>(next) * 2.39996f;  // the golden angle spreads them
        const float radius = innerRadius + static_cast<float>(next % 9);
        waves->RegisterSpawnedUnit(e, hero + engine::Vector3{radius * std::cos(angle), 0, radius * std::sin(angle)}, pool, 0, 0);
    }
}

}  // namespace bench

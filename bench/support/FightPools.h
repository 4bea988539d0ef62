#pragma once
// Every pool a level fight hands units out of: the wave director's enemy pools, the shared and the
// scene's pools (props, loot, damage numbers, info bubbles, effects, projectiles), the weapons'
// projectiles, the telegraphs, the off-screen indicators and the sound sources.
//
// A pool grows by cloning when a request finds it empty: one object tree copy per unit, hundreds of
// allocations and a slow frame. A bench timing steady play grows them ahead (a harness step, like
// holding the hero): a pool grown only on demand holds what the fight has had out at once so far,
// and a fight's peaks (a burst of kills dropping loot and effects, a breeder's throw into a pool
// whose units are all out) go past it now and then long after the fight has settled. `GrowAhead`
// makes each pool that much larger by a factor and a minimum. Pools only grow, and requests take
// the front while releases go to the back, so the units made here are handed out in turn as play
// goes on (their first use wakes what is left of them: run the fight a while before timing it).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "combat/weapons/Weapon.h"
#include "engine/core/World.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/pools/DynamicPool.h"
#include "kit/pools/GlobalPools.h"
#include "kit/pools/LocalPools.h"
#include "kit/pools/game/BulletPools.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "level/hud/PositionIndicators.h"
#include "level/modes/WavesHandler.h"

namespace bench {

class FightPools {
public:
    // Units a pool holds (out and waiting) and out now.
    struct Size {
        std::string name;
        int units = 0;
        int out = 0;
    };

    // How much a pool grows: to `factor` times the units it holds, and by at least `minExtra`.
    struct Growth {
        double factor = 1;
        int minExtra = 0;
    };

    // Grows every flexible pool of the fight by `others` (within its size limit), the enemy pools,
    // which hold the crowd itself, by `enemies`; a pool that never made a unit is left as it is.
    // The enemy pools of a crowd the bench sizes need only room for what comes on top of it (a
    // breeder throws up to eight units), unless the crowd's mix gives breeders a big share.
    // With `grownSince` (the sizes before some frames of play), only the pools that grew since.
    static void GrowAhead(engine::World& world, Growth others, Growth enemies, const std::vector<Size>* grownSince = nullptr) {
        size_t index = 0;
        Visit(world, [&](const char* name, auto& pool) {
            const size_t i = index++;
            if (grownSince && i < grownSince->size() && pool.curPoolMaxSize <= (*grownSince)[i].units) return;
            if (!pool.initialized || !pool.flexibleSize || pool.curPoolMaxSize <= 0) return;
            const Growth g = std::string_view(name).starts_with(kEnemies) ? enemies : others;
            const int held = pool.curPoolMaxSize;
            pool.Warm(std::max(static_cast<int>(std::ceil(held * g.factor)), held + g.minExtra));
        });
        // Each sound playing holds a source: the list of playing sounds gets room for all of them.
        NorvoKit::SFXPlayer::Reserve(NorvoKit::SFXPlayer::audioSourcePool.curPoolMaxSize);
    }

    // What each pool holds now, for a census of what grew.
    static std::vector<Size> Sizes(engine::World& world) {
        std::vector<Size> out;
        Visit(world, [&](const char* name, auto& pool) {
            out.push_back({name, pool.curPoolMaxSize, static_cast<int>(pool.takenUnits.size())});
        });
        return out;
    }

    // True when a pool holds more units than in `before` (same world, same order).
    static bool Grew(const std::vector<Size>& before, const std::vector<Size>& after) {
        for (size_t i = 0; i < after.size() && i < before.size(); ++i)
            if (after[i].units > before[i].units) return true;
        return after.size() != before.size();
    }

    // Prints the pools that hold more units than in `before` (same world, same order).
    static void PrintGrowth(const std::vector<Size>& before, const std::vector<Size>& after, std::FILE* out) {
        for (size_t i = 0; i < after.size() && i < before.size(); ++i)
            if (after[i].units != before[i].units)
                std::fprintf(out, "pool %s: %d -> %d units (%d out)\n", after[i].name.c_str(), before[i].units, after[i].units,
                             after[i].out);
    }

private:
    static constexpr const char* kEnemies = "enemies/";

    template <class T, class F>
    static void Kind(GlobalPools::PoolData<T>& data, const char* kind, F& f, std::string& name) {
        for (auto& holder : data.poolHolders) {
            name = std::string(kind) + "/" + holder.id;
            f(name.c_str(), holder.pool);
        }
    }

    // Calls `f(name, pool)` for every pool of the fight.
    template <class F>
    static void Visit(engine::World& world, F&& f) {
        std::string name;
        if (WavesHandler* waves = WavesHandler::Instance.Get())
            for (size_t p = 0; p < waves->pools.size(); ++p) {
                name = kEnemies + std::to_string(p);
                f(name.c_str(), waves->pools[p]);
            }
        for (GlobalPools* g : world.FindObjectsOfType<GlobalPools>(true)) {
            Kind(g->sceneObjectPool, "objects", f, name);
            Kind(g->lootsPool, "loot", f, name);
            Kind(g->DamageTxtPool, "damage texts", f, name);
            Kind(g->infoBubblePool, "info bubbles", f, name);
            Kind(g->particleSystemPool, "effects", f, name);
        }
        for (LocalPools* l : world.FindObjectsOfType<LocalPools>(true)) Kind(l->sceneObjectPool, "scene objects", f, name);
        for (GlobalBulletPools* b : world.FindObjectsOfType<GlobalBulletPools>(true)) Kind(b->bulletsPool, "shared projectiles", f, name);
        for (LocalBulletPools* b : world.FindObjectsOfType<LocalBulletPools>(true)) Kind(b->bulletsPool, "scene projectiles", f, name);
        for (Gun* g : world.FindObjectsOfType<Gun>(true)) {
            name = "gun " + g->GetGameObject()->Name();
            f(name.c_str(), g->bulletsPool);
        }
        for (AttackIndicatorsHandler* a : world.FindObjectsOfType<AttackIndicatorsHandler>(true)) {
            f("telegraphs/circle", a->circularAttackIndicatorPool);
            f("telegraphs/line", a->linearAttackIndicatorPool);
        }
        for (PositionIndicatiorManager* m : world.FindObjectsOfType<PositionIndicatiorManager>(true)) {
            f("indicators/square", m->indicatorSquarePool);
            f("indicators/circle", m->indicatorCirclePool);
        }
        f("sound sources", NorvoKit::SFXPlayer::audioSourcePool);
    }
};

}  // namespace bench

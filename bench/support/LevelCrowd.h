#pragma once
// The crowd of a real level kept round the bench's hero: N live enemies of the level's own mix.
// Each of the wave director's pools gets the share of the crowd that the level's authored waves
// give it (their quantities summed over every wave), and a boss (a pool the whole level spawns
// once) is alive at most one at a time, as in the level. Units are spawned through the director's
// pools and registry, so deaths, loot drops and pool returns all happen as in play.
//
// Each top-up spawns into the pool furthest below its share (ties: the first pool), so the pools'
// live counts hold steady at their shares and so does what each pool must hold (its share plus the
// dead waiting to sink): `Prewarm` grows every pool to that ahead of the timed frames.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/Vector.h"
#include "level/enemies/Enemy.h"
#include "level/modes/WavesHandler.h"

namespace bench {

class LevelCrowd {
public:
    // The mix of `waves`' authored waves for `count` live enemies. A director whose waves spawn
    // nothing gets an even mix.
    LevelCrowd(WavesHandler& waves, int count) : waves_(waves), count_(count) {
        const size_t pools = waves.pools.size();
        std::vector<double> authored(pools, 0);
        for (const WavesHandler::SpawnWave& wave : waves.spawnWaves)
            for (const WavesHandler::SpawnGroup& group : wave.SpawnGroups)
                for (const WavesHandler::SpawnBurst& burst : group.SpawnBursts)
                    for (const EnemiesHandler::SpawnedData& d : burst.Spawned)
                        if (d.PoolIndex >= 0 && static_cast<size_t>(d.PoolIndex) < pools && d.Qty > 0)
                            authored[static_cast<size_t>(d.PoolIndex)] += d.Qty;
        double ordinary = 0;
        int bosses = 0;
        boss_.assign(pools, false);
        for (size_t p = 0; p < pools; ++p) {
            boss_[p] = authored[p] == 1;
            if (boss_[p]) ++bosses;
            else ordinary += authored[p];
        }
        if (ordinary <= 0) {  // nothing authored: every pool alike
            std::fill(authored.begin(), authored.end(), 1.0);
            std::fill(boss_.begin(), boss_.end(), false);
            ordinary = static_cast<double>(pools);
            bosses = 0;
        }
        const double rest = std::max(0, count - bosses);
        target_.assign(pools, 0);
        for (size_t p = 0; p < pools; ++p) target_[p] = boss_[p] ? 1.0 : rest * authored[p] / ordinary;
        alive_.assign(pools, 0);
    }

    // Live units the mix gives pool `p` (a fraction: the top-up keeps the pools near it).
    double Target(size_t p) const { return target_[p]; }
    bool IsBoss(size_t p) const { return boss_[p]; }

    // Grows every pool to its share of the crowd and `headroom` more units (at least
    // `minHeadroom`) for the dead waiting to sink, and wakes them, so play clones nothing it need not.
    void Prewarm(double headroom, int minHeadroom) {
        for (size_t p = 0; p < target_.size(); ++p) {
            const double need = std::ceil(target_[p]);
            waves_.pools[p].Warm(static_cast<int>(need + std::max<double>(minHeadroom, std::ceil(need * headroom))));
        }
    }

    // Spawns units round `hero`, from `innerRadius` out, until `count` are alive; `next` numbers
    // the spawns (it spreads them round the hero and counts them). The wave never completes (no
    // last-kill slow motion, no next wave). Returns the units alive.
    int TopUp(engine::Vector3 hero, int& next, float innerRadius) {
        waves_.spawnedCounter = 1 << 20;
        std::fill(alive_.begin(), alive_.end(), 0);
        int alive = 0;
        for (auto& [unit, data] : waves_.spawnedPools)
            if (unit.Get() && !unit->IsDead()) {
                ++alive;
                if (data.PoolIndex >= 0 && static_cast<size_t>(data.PoolIndex) < alive_.size())
                    ++alive_[static_cast<size_t>(data.PoolIndex)];
            }
        for (; alive < count_; ++alive, ++next) {
            const int pool = Neediest();
            if (pool < 0) break;
            Enemy* e = waves_.pools[static_cast<size_t>(pool)].RequestUnit(nullptr, true, false).Get();
            if (!e) break;
            ++alive_[static_cast<size_t>(pool)];
            const float angle = static_cast<float>(next) * 2.39996f;  // the golden angle spreads them
            const float radius = innerRadius + static_cast<float>(next % 9);
            waves_.RegisterSpawnedUnit(e, hero + engine::Vector3{radius * std::cos(angle), 0, radius * std::sin(angle)},
                                       pool, 0, 0);
        }
        return alive;
    }

private:
    // The pool furthest below its share that may take another unit (a boss only while none of it
    // lives), or -1.
    int Neediest() const {
        int best = -1;
        double bestGap = 0;
        for (size_t p = 0; p < target_.size(); ++p) {
            if (boss_[p] && alive_[p] >= 1) continue;
            if (!waves_.pools[p].CanRequest()) continue;
            const double gap = target_[p] - alive_[p];
            if (best < 0 || gap > bestGap) {
                best = static_cast<int>(p);
                bestGap = gap;
            }
        }
        return best;
    }

    WavesHandler& waves_;
    int count_;
    std::vector<double> target_;
    std::vector<bool> boss_;
    std::vector<int> alive_;
};

}  // namespace bench

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "combat/health/Healthy.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/World.h"
#include "engine/runtime/Runtime.h"
#include "level/enemies/Enemy.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "rewards/awards/AwardsOnLevelUpGiver.h"
#include "bench/support/ShippedArena.h"
#include "support/ShippedGame.h"

// A hero that stands still in the middle of a timed arena's crowd (the jetpack's landing, a
// revive's or an ad break's immunity) is pressed on every side by enemies that never give way. It
// may be shoved about on the floor, but never off it: not up onto their heads, not launched, not
// down through the floor, not out through the arena's walls.

namespace {

constexpr int kCrowd = 230;  // what a timed arena keeps alive

struct Spot {
    const char* name;
    float x, z;
};

}  // namespace

TEST(ShippedCrowd, AStillImmuneHeroInADenseCrowdStaysOnTheFloorInsideTheWalls) {
    // From the middle the crowd shoves the hero across the arena into a wall and along it to a
    // corner; in a corner it has nowhere to go from the start.
    for (const Spot& spot : {Spot{"the middle", 0, 0}, Spot{"a corner", 16.5f, 16.5f}}) {
        SCOPED_TRACE(spot.name);
        test::ShippedGame game;
        engine::Runtime& rt = game.Rt();
        rt.Launch();
        ASSERT_TRUE(test::RunUntil(rt, [] { return test::ActiveScene() == "Level1" && LevelManager::PlayerHealthy(); }, 20 * 60));
        rt.RunFrames(30);
        LevelManager::PlayerHealthy()->SetImmune("crowdTest", true);
        for (AwardsOnLevelUpGiver* giver : rt.GetWorld().FindObjectsOfType<AwardsOnLevelUpGiver>()) giver->SetEnabled(false);
        WavesHandler* waves = WavesHandler::Instance.Get();
        ASSERT_NE(waves, nullptr);
        waves->wavesCount = 0;
        for (auto& pool : waves->pools) {
            pool.flexibleSize = true;
            pool.sizeLimit = kCrowd + 16;
        }
        engine::Transform* hero = LevelManager::PlayerMotor()->GetTransform();
        hero->SetPosition({spot.x, hero->Position().y, spot.z});
        const float standing = hero->Position().y;
        const engine::Vector3 at = hero->Position();
        int next = 0;
        float lowest = standing, highest = standing, widest = 0;
        for (int i = 0; i < 20 * 60; ++i) {
            bench::TopUp(waves, at, kCrowd, next, 2.0f);  // from 2 units out, as a timed director's crowd
            rt.RunFrames(1);
            const engine::Vector3 p = hero->Position();
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
            widest = std::max({widest, std::abs(p.x), std::abs(p.z)});
            if (std::getenv("CROWD_TRACE") && i % 30 == 0)
                std::printf("%s t=%.1f pos=(%.2f, %.2f, %.2f)\n", spot.name, i / 60.0, p.x, p.y, p.z);
        }
        EXPECT_NEAR(lowest, standing, 0.05f) << "not pressed into the floor";
        EXPECT_NEAR(highest, standing, 0.05f) << "not lifted onto the crowd or launched";
        // The walls' inner faces stand at 18 and the navigation mesh ends half a unit inside: a
        // hero pressed into a wall goes at most a quarter unit (and a step's push) past the mesh,
        // its middle never reaching the wall's face, let alone through.
        EXPECT_LT(widest, 18.0f) << "not pushed into or out through the walls";
    }
}

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "level/run/LevelManager.h"
#include "rewards/drops/LevelLootHandler.h"
#include "support/ShippedGame.h"

// The weapon pickups of a run (the first arena throws three, at waves 2, 5 and 8) start over with
// each run: the hero starts every run with its first weapon, and a next run that went on from the
// last one's pickups threw its first upgrade only at wave 8, leaving the hero with the pistol most
// of the run (the next runs of arena 1 took 4.1 minutes against the first runs' 3.7).
TEST(ShippedLevel, EachRunThrowsItsWeaponPickupsFromTheFirst) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    ASSERT_TRUE(test::RunUntil(rt, [] { return test::ActiveScene() == "Level1" && LevelManager::PlayerHealthy(); }, 20 * 60));
    rt.RunFrames(5);
    auto* loot = rt.GetWorld().FindObjectOfType<LevelLootHandler>();
    ASSERT_NE(loot, nullptr);
    // Two pickups taken in this run: the saved milestone is the third.
    loot->currIndex = 2;
    engine::PlayerPrefs::SetInt(LevelLootHandler::kLootIndexKey, 2);
    LevelManager::Instance->CompleteLevel();
    rt.RunFrames(2);
    EXPECT_EQ(loot->currIndex, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelLootHandler::kLootIndexKey, -1), 0) << "the next run starts from the first";
}

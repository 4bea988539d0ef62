// The shipped level modes played headless from the home screen: a timed arena entered through
// Play, its last boss fought at the time limit and the arena won; and the endless mode of the
// first arena entered through the nightmare button, a wave cleared and the best wave kept at the
// hero's death.

#include <gtest/gtest.h>

#include <functional>

#include <vector>

#include "combat/health/HealthyTarget.h"
#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/ProgressManager.h"
#include "level/modes/EndlessHandler.h"
#include "level/modes/ModeHandler.h"
#include "level/modes/TimedEnemiesManager.h"
#include "level/run/LevelManager.h"
#include "meta/home/HomeScreen.h"
#include "meta/home/NightmareModeActivator.h"
#include "support/ShippedGame.h"

namespace {

using test::RunUntil;
std::string Active() { return engine::SceneManager::GetActiveScene().name; }

// Launches the shipped game, lets it reach its first scene after the splash (the first arena on a
// fresh install; the home once an earlier run in this process has opened levels, since loaded
// progress assets outlive a runtime), then opens the home with every arena unlocked up to `latest`.
HomeScreen* OpenHome(engine::Runtime& rt, int latest) {
    return test::LaunchToHome(rt, latest) ? rt.GetWorld().FindObjectOfType<HomeScreen>() : nullptr;
}

// The hero takes no hits: the scripted run decides who dies.
void KeepHeroUp() {
    if (NorvoKit::Healthy* hero = LevelManager::PlayerHealthy()) hero->SetImmune("scriptedRun", false);
}

}  // namespace

TEST(ShippedLevelModes, TheNightmareButtonPlaysArenaOneEndlessUntilTheHeroFalls) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    HomeScreen* home = OpenHome(rt, 2);
    ASSERT_NE(home, nullptr);
    home->SelectLevel(0);
    auto* nightmare = rt.GetWorld().FindObjectOfType<NightmareModeActivator>();
    ASSERT_NE(nightmare, nullptr);
    nightmare->PlayMode();
    ASSERT_TRUE(RunUntil(rt, [] { return Active() == "Level1"; }, 20 * 60));
    rt.RunFrames(2);
    ASSERT_NE(ModeHandler::Instance.Get(), nullptr);
    EndlessHandler* endless = EndlessHandler::Instance.Get();
    ASSERT_NE(endless, nullptr);
    EXPECT_TRUE(endless->GetGameObject()->ActiveInHierarchy());
    EXPECT_FALSE(ModeHandler::Instance->wavesHandler->GetGameObject()->ActiveSelf()) << "the authored waves stay off";
    KeepHeroUp();

    // Clear the first wave as it spawns.
    ASSERT_TRUE(RunUntil(rt, [&] {
        std::vector<Enemy*> live;
        for (auto& [unit, data] : endless->spawnedPools)
            if (unit.Get() && !unit->IsDead()) live.push_back(unit.Get());
        for (Enemy* e : live) e->GetHealthyTarget()->TakeDamage(1000000, true, false);
        return endless->CurrentWaveNumber() >= 2;
    }, 120 * 60));

    // The hero falls: the wave reached is the arena's best.
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    ASSERT_NE(hero, nullptr);
    hero->RemoveImmunity("scriptedRun");
    hero->TakeDamage(1000000, false, false);
    EXPECT_EQ(engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/EndlessBestWave1")->GetValue(), 2);
    EXPECT_TRUE(endless->IsNewHighScoreAchieved());
}

TEST(ShippedLevelModes, ATimedArenaFromHomeIsWonAfterItsLastBossAtTheLimit) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    HomeScreen* home = OpenHome(rt, 6);
    ASSERT_NE(home, nullptr);
    home->SelectLevel(3);
    home->PlayWaves();
    ASSERT_TRUE(RunUntil(rt, [] { return Active() == "Level4"; }, 20 * 60));
    rt.RunFrames(2);
    TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get();
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/CurrentArenaIndex")->GetValue(), 4);
    EXPECT_EQ(engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/GameMode")->GetValue(), 0);
    KeepHeroUp();
    ASSERT_TRUE(RunUntil(rt, [&] { return timed->totalLiveEnemies > 0; }, 5 * 60)) << "the arena fills";

    // Past the first boss, just before the last one, due at the limit.
    const auto& bosses = timed->GetBossesProperties();
    ASSERT_GE(bosses.size(), 2u);
    EXPECT_EQ(static_cast<float>(bosses.back().ApperanceTime), timed->GetTimeLimit());
    timed->nextBossIndex = static_cast<int>(bosses.size()) - 1;
    timed->nextBossTime = bosses.back().ApperanceTime;
    timed->GetTimer()->SetTime(timed->GetTimeLimit() - 0.5);
    ASSERT_TRUE(RunUntil(rt, [&] { return timed->IsBossAlive(); }, 5 * 60));
    EXPECT_EQ(timed->totalLiveEnemies, 0) << "the arena is cleared for the boss";
    Enemy* boss = nullptr;
    for (auto& [unit, pool] : timed->spawnedPools)
        if (unit.Get() && !unit->IsDead()) boss = unit.Get();
    ASSERT_NE(boss, nullptr);
    boss->GetHealthyTarget()->TakeDamage(1000000, true, false);
    EXPECT_EQ(timed->GetNextBossIndex(), -1);
    ASSERT_TRUE(RunUntil(rt, [] { return LevelManager::Instance.Get() && LevelManager::Instance->GetRunState() == RunState::Won; }, 20 * 60));
}

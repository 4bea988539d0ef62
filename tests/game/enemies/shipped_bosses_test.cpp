// The shipped bosses in the shipped levels, headless: the last wave of each wave arena ends with its
// boss (the Watcher, the Ash Demon, the Star Caller), the second and third arenas play their endless
// mode too, and the timed arenas bring their scheduled bosses (the Ash Demon and the Stone Ogre in
// arena 4; the Star Caller, the Watcher and the Stone Ogre in arena 5). Each boss shows its
// name on its bar, hurts the hero with its skills (the ogre also roars for guards), dies, and the
// timed bosses' loot falls.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "combat/health/Healthbar.h"
#include "combat/health/HealthyTarget.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "kit/core/LocalizedString.h"
#include "kit/pools/GlobalPools.h"
#include "kit/progression/ProgressManager.h"
#include "level/bosses/BossSkills.h"
#include "kit/core/ScriptableFloat.h"
#include "level/modes/EndlessHandler.h"
#include "level/modes/ModeHandler.h"
#include "level/modes/TimedEnemiesManager.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "meta/home/HomeScreen.h"
#include "meta/home/NightmareModeActivator.h"
#include "support/ShippedGame.h"

namespace {

using test::RunUntil;
std::string Active() { return engine::SceneManager::GetActiveScene().name; }

template <class Director>
std::vector<Enemy*> Live(Director* d) {
    std::vector<Enemy*> live;
    if (d)
        for (auto& [unit, data] : d->spawnedPools)
            if (unit.Get() && !unit->IsDead()) live.push_back(unit.Get());
    return live;
}
BossEnemyData* BossData(Enemy* e) { return e ? e->GetComponent<BossEnemyData>() : nullptr; }

// Follows the hero's hits and keeps it standing: the scripted run decides who dies.
struct HeroWatch {
    HeroWatch() {
        hero = LevelManager::PlayerHealthy();
        if (hero) hero->OnHit.AddListener([this](float damage) { taken += damage; });
    }
    void TopUp() const {
        if (hero && hero->GetCurHealthNormalized() < 0.6f) hero->Heal(hero->GetMaxHealth(), true);
    }
    NorvoKit::Healthy* hero = nullptr;
    float taken = 0;
};

// The boss's bar names it in the player's language.
void ExpectNamed(Enemy* boss, const std::string& key) {
    BossEnemyData* data = BossData(boss);
    ASSERT_NE(data, nullptr);
    NorvoKit::BossHealthBar* bar = data->healthBar.Get();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->bossNameText.Get(), nullptr);
    const NorvoKit::LocalizedString name{"Bosses", key};
    EXPECT_EQ(bar->bossNameText->text, name.GetLocalizedString());
    EXPECT_FALSE(bar->bossNameText->text.empty());
}

// Lets the boss fight until the hero has lost `damage` to it (within `seconds`), killing any
// other unit `others` gives as it comes unless they are the boss's own guards.
void Fight(engine::Runtime& rt, Enemy* boss, HeroWatch& watch, float seconds, const std::function<void()>& each = {}) {
    const float before = watch.taken;
    const bool hurt = RunUntil(rt, [&] {
        watch.TopUp();
        if (each) each();
        return watch.taken - before >= 15;
    }, static_cast<int>(seconds * 60));
    EXPECT_TRUE(hurt) << boss->GetGameObject()->Name() << " hurt the hero by " << watch.taken - before;
    EXPECT_FALSE(boss->IsDead()) << "the boss lived through its fight";
}

}  // namespace

// Launches the shipped game and opens the home with the arenas up to `latest` unlocked (the first
// scene after the splash is the first arena on a fresh install).
HomeScreen* OpenHome(engine::Runtime& rt, int latest) {
    return test::LaunchToHome(rt, latest) ? rt.GetWorld().FindObjectOfType<HomeScreen>() : nullptr;
}

struct WaveArena {
    int level;  // 0-based
    int waves;
    const char* boss;
    const char* nameKey;
};

class ShippedWaveBosses : public testing::TestWithParam<WaveArena> {};

TEST_P(ShippedWaveBosses, TheLastWaveEndsWithTheArenasBoss) {
    const WaveArena arena = GetParam();
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    HomeScreen* home = OpenHome(rt, 3);
    ASSERT_NE(home, nullptr);
    home->SelectLevel(arena.level);
    home->PlayWaves();
    const std::string scene = "Level" + std::to_string(arena.level + 1);
    ASSERT_TRUE(RunUntil(rt, [&] { return Active() == scene; }, 20 * 60));
    rt.RunFrames(2);
    WavesHandler* waves = WavesHandler::Instance.Get();
    ASSERT_NE(waves, nullptr);
    ASSERT_TRUE(waves->GetGameObject()->ActiveInHierarchy()) << "Play chose the authored waves";
    EXPECT_EQ(waves->GetWavesCount(), arena.waves);
    HeroWatch watch;
    ASSERT_NE(watch.hero, nullptr);
    watch.hero->SetImmune("scriptedKills", false);

    // Every unit of the waves falls as it comes, until the boss stands.
    Enemy* boss = nullptr;
    ASSERT_TRUE(RunUntil(rt, [&] {
        for (Enemy* e : Live(waves)) {
            if (BossData(e)) boss = e;
            else e->GetHealthyTarget()->TakeDamage(100000, true, false);
        }
        return boss != nullptr;
    }, 240 * 60));
    EXPECT_EQ(waves->CurrentWaveIndex(), waves->GetWavesCount() - 1) << "the boss closes the last wave";
    EXPECT_EQ(boss->GetGameObject()->Name(), arena.boss);
    ExpectNamed(boss, arena.nameKey);
    watch.hero->RemoveImmunity("scriptedKills");
    Fight(rt, boss, watch, 25);

    boss->GetHealthyTarget()->TakeDamage(100000, true, false);
    // A unit of the last wave may still come after the boss (the random order of spawns shifts
    // with every earlier draw, such as the home's daily quest picks): it falls as it comes too.
    ASSERT_TRUE(RunUntil(rt, [&] {
        for (Enemy* e : Live(waves)) e->GetHealthyTarget()->TakeDamage(100000, true, false);
        return LevelManager::Instance.Get() && LevelManager::Instance->GetRunState() == RunState::Won;
    }, 20 * 60)) << "the level is won with the boss";
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedWaveBosses,
                         testing::Values(WaveArena{0, 10, "Watcher", "Laser"}, WaveArena{1, 12, "AshDemon", "Fire"},
                                         WaveArena{2, 14, "StarCaller", "Meteor"}),
                         [](const testing::TestParamInfo<WaveArena>& info) { return "Level" + std::to_string(info.param.level + 1); });

// The nightmare button plays the endless mode of the second and third arenas too; the wave reached
// is that arena's best.
class ShippedEndlessArenas : public testing::TestWithParam<int> {};

TEST_P(ShippedEndlessArenas, TheNightmareButtonPlaysTheArenasEndlessMode) {
    const int level = GetParam();
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    HomeScreen* home = OpenHome(rt, 4);  // the arena is completed: its nightmare button is open
    ASSERT_NE(home, nullptr);
    home->SelectLevel(level);
    auto* nightmare = rt.GetWorld().FindObjectOfType<NightmareModeActivator>();
    ASSERT_NE(nightmare, nullptr);
    nightmare->PlayMode();
    const std::string scene = "Level" + std::to_string(level + 1);
    ASSERT_TRUE(RunUntil(rt, [&] { return Active() == scene; }, 20 * 60));
    rt.RunFrames(2);
    EndlessHandler* endless = EndlessHandler::Instance.Get();
    ASSERT_NE(endless, nullptr);
    EXPECT_TRUE(endless->GetGameObject()->ActiveInHierarchy());
    ASSERT_NE(ModeHandler::Instance.Get(), nullptr);
    EXPECT_FALSE(ModeHandler::Instance->wavesHandler->GetGameObject()->ActiveSelf()) << "the authored waves stay off";
    HeroWatch watch;
    watch.hero->SetImmune("scriptedRun", false);
    ASSERT_TRUE(RunUntil(rt, [&] {
        for (Enemy* e : Live(endless)) e->GetHealthyTarget()->TakeDamage(1000000, true, false);
        return endless->CurrentWaveNumber() >= 2;
    }, 120 * 60));
    watch.hero->RemoveImmunity("scriptedRun");
    watch.hero->TakeDamage(1000000, false, false);
    EXPECT_EQ(engine::Resources::Load<NorvoKit::ScriptableFloat>("Stats/EndlessBestWave" + std::to_string(level + 1))->GetValue(), 2);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedEndlessArenas, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param + 1); });

class ShippedTimedBosses : public testing::TestWithParam<int> {};

TEST_P(ShippedTimedBosses, EachScheduledBossFightsAndDropsItsLoot) {
    const int level = GetParam();  // 0-based level index
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    HomeScreen* home = OpenHome(rt, 5);  // the sixth arena stays locked
    ASSERT_NE(home, nullptr);
    home->SelectLevel(level);
    home->PlayWaves();
    const std::string scene = "Level" + std::to_string(level + 1);
    ASSERT_TRUE(RunUntil(rt, [&] { return Active() == scene; }, 20 * 60));
    rt.RunFrames(2);
    TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get();
    ASSERT_NE(timed, nullptr);
    HeroWatch watch;
    ASSERT_NE(watch.hero, nullptr);
    GlobalPools* pools = GlobalPools::Instance.Get();
    ASSERT_NE(pools, nullptr);

    const auto& bosses = timed->GetBossesProperties();
    ASSERT_GE(bosses.size(), 2u);
    for (size_t i = 0; i < bosses.size(); ++i) {
        SCOPED_TRACE(bosses[i].Id);
        // The clock jumps to the boss's time.
        ASSERT_EQ(timed->GetNextBossIndex(), static_cast<int>(i));
        timed->GetTimer()->SetTime(bosses[i].ApperanceTime);
        ASSERT_TRUE(RunUntil(rt, [&] { return timed->IsBossAlive(); }, 5 * 60));
        std::vector<Enemy*> live = Live(timed);
        ASSERT_EQ(live.size(), 1u) << "the boss fights alone";
        Enemy* boss = live[0];
        const std::string name = boss->GetGameObject()->Name();
        const std::string key = name == "Watcher" ? "Laser" : name == "AshDemon" ? "Fire" : name == "StarCaller" ? "Meteor" : "Ogre";
        ExpectNamed(boss, key);

        int guards = 0;
        Fight(rt, boss, watch, 30, [&] {
            guards = std::max(guards, static_cast<int>(Live(timed).size()) - 1);
        });
        if (name == "StoneOgre") {
            // The roar comes after the first leap.
            RunUntil(rt, [&] {
                watch.TopUp();
                guards = std::max(guards, static_cast<int>(Live(timed).size()) - 1);
                return guards > 0;
            }, 20 * 60);
            EXPECT_GT(guards, 0) << "the ogre's roar called its guards";
        }

        const size_t keysBefore = pools->GetLootPool("arenaKey") ? pools->GetLootPool("arenaKey")->GetAllTakenUnits().size() : 0;
        boss->GetHealthyTarget()->TakeDamage(1000000, true, false);
        if (auto* keyPool = pools->GetLootPool("arenaKey")) {
            EXPECT_GT(keyPool->GetAllTakenUnits().size(), keysBefore) << "a locked arena is left: the boss drops a key";
        }
        for (Enemy* e : Live(timed)) e->GetHealthyTarget()->TakeDamage(1000000, true, false);
        // Past the pause after the boss.
        RunUntil(rt, [&] { return !timed->IsBossAlive(); }, 10 * 60);
    }
    EXPECT_EQ(timed->GetNextBossIndex(), -1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedTimedBosses, testing::Values(3, 4),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param + 1); });

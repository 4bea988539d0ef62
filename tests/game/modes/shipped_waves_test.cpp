// The shipped first arena played headless: its ten waves come from all four spawn points, the
// killed units drop loot that the hero's magnet takes when the hero walks over it, a run cut off
// in the middle of a wave resumes in that wave with its live units, and killing every unit as it
// appears wins the level.

#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"

#include <cstdlib>
#include <functional>
#include <vector>

#include "combat/health/HealthyTarget.h"
#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/physics/Physics.h"
#include "engine/render/Presenter.h"
#include "engine/time/Time.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/pools/GlobalPools.h"
#include "kit/progression/ProgressManager.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "rewards/loot/LootCollector.h"
#include "support/ShippedGame.h"

namespace {

// Kills every unit the director has out; returns how many.
int KillLiveUnits() {
    WavesHandler* d = WavesHandler::Instance.Get();
    if (!d) return 0;
    std::vector<Enemy*> live;
    for (auto& [unit, data] : d->spawnedPools)
        if (unit.Get() && !unit->IsDead()) live.push_back(unit.Get());
    for (Enemy* e : live) e->GetHealthyTarget()->TakeDamage(100000, true, false);
    return static_cast<int>(live.size());
}

using test::RunUntil;

}  // namespace

TEST(ShippedWaves, Level1ResumesACutOffWaveAndIsWonByClearingTenWaves) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    for (int i = 0; i < 20 * 60 && engine::SceneManager::GetActiveScene().name != "Level1"; ++i) rt.RunFrames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    WavesHandler* d = WavesHandler::Instance.Get();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetWavesCount(), 10);
    const auto keepHeroUp = [] {
        if (NorvoKit::Healthy* hero = LevelManager::PlayerHealthy()) hero->SetImmune("scriptedKills", false);
    };
    keepHeroUp();

    // Clear the first two waves, then lose focus with the third wave's units out.
    int kills = 0;
    for (int i = 0; i < 60 * 60 && d->CurrentWaveIndex() < 2; ++i) {
        kills += KillLiveUnits();
        rt.RunFrames(1);
    }
    ASSERT_EQ(d->CurrentWaveIndex(), 2);

    // The kills dropped loot where the units fell; the hero walks over every unit lying there.
    GlobalPools* pools = GlobalPools::Instance.Get();
    ASSERT_NE(pools, nullptr);
    size_t out = 0;
    const auto lyingUnits = [&] {
        std::vector<engine::Collider*> lying;
        out = 0;
        for (auto& holder : pools->lootsPool.poolHolders)
            for (auto& unit : holder.pool.GetAllTakenUnits()) {
                ++out;
                if (unit.Get() && unit->GetGameObject()->Layer() == engine::kLootLayer) lying.push_back(unit.Get());
            }
        return lying;
    };
    // The last throws land (slowed down by the last kill's shot).
    ASSERT_TRUE(RunUntil(rt, [&] { return lyingUnits().size() == out; }, 30 * 60));
    const auto coinUnits = [&] { return pools->GetLootPool("coin")->GetAllTakenUnits().size(); };
    auto* collector = engine::World::Current()->Find("Hero")->GetComponent<LootCollector>();
    ASSERT_NE(collector, nullptr);
    engine::Transform* hero = LevelManager::PlayerMotor()->GetTransform();
    {  // The loot lying on the floor, as a player sees it from a few steps away once the last
       // kill's shot is over (ARENA_SCREENSHOT_DIR keeps the picture).
        ASSERT_TRUE(RunUntil(rt, [] { return engine::Time::TimeScale() == 1; }, 10 * 60));
        ASSERT_FALSE(lyingUnits().empty());
        collector->SetDetectionState(false);
        const engine::Vector3 spot = lyingUnits().front()->GetTransform()->Position();
        for (int i = 0; i < 60; ++i) {
            hero->SetPosition(spot + engine::Vector3{0, 1, -4.5f});
            rt.RunFrames(1);
        }
        std::string reason, error;
        auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
        ASSERT_NE(presenter, nullptr) << reason;
        presenter->Draw(rt.GetWorld());
        test::TempDir shots;
        const char* dir = std::getenv("ARENA_SCREENSHOT_DIR");
        EXPECT_TRUE(presenter->SaveScreenshot(std::string(dir ? dir : shots.Path().string()) + "/loot.png", error)) << error;
        collector->SetDetectionState(true);
    }
    const std::vector<engine::Collider*> dropped = lyingUnits();
    ASSERT_GE(dropped.size(), static_cast<size_t>(kills)) << "every grunt drops a skull at least";
    auto* coins = engine::Resources::Load<NorvoKit::ScriptableFloat>("Currencies/Coins");
    ASSERT_NE(coins, nullptr);
    const float coinsBefore = coins->GetValue();
    const size_t coinsDropped = coinUnits();
    int collected = 0;
    collector->OnCollected.AddListener([&] { ++collected; });
    for (engine::Collider* unit : dropped)
        for (int i = 0; i < 30 && unit->GetGameObject()->Layer() == engine::kLootLayer; ++i) {
            hero->SetPosition(unit->GetTransform()->Position() + engine::Vector3{0, 1, 0});
            rt.RunFrames(1);
        }
    rt.RunFrames(60);
    EXPECT_EQ(collected, static_cast<int>(dropped.size()));
    EXPECT_EQ(coins->GetValue(), coinsBefore + static_cast<float>(coinsDropped));
    EXPECT_TRUE(lyingUnits().empty());
    hero->SetPosition({0, 1, 0});

    ASSERT_TRUE(RunUntil(rt, [&] { return d->spawnedPools.size() >= 3; }, 30 * 60));
    const size_t alive = d->spawnedPools.size();
    const int remaining = d->spawnedCounter;
    engine::Application::NotifyFocus(false);
    EXPECT_FALSE(engine::PlayerPrefs::GetString("Wave_s").empty());

    // The player comes back to the same wave with the same units out.
    const WavesHandler* before = d;
    NorvoKit::ProgressManager::LoadLevel(1);
    ASSERT_TRUE(RunUntil(rt, [&] { return WavesHandler::Instance.Get() && WavesHandler::Instance.Get() != before; }, 10 * 60));
    d = WavesHandler::Instance.Get();
    ASSERT_NE(d, nullptr);
    keepHeroUp();
    EXPECT_EQ(d->CurrentWaveIndex(), 2);
    ASSERT_TRUE(RunUntil(rt, [&] { return d->spawnedPools.size() >= alive; }, 10 * 60));
    EXPECT_EQ(d->spawnedPools.size(), alive);
    EXPECT_EQ(d->spawnedCounter, remaining) << "nothing counted twice on resume";

    for (int i = 0; i < 180 * 60 && !d->IsComplete(); ++i) {
        kills += KillLiveUnits();
        rt.RunFrames(1);
    }
    ASSERT_TRUE(d->IsComplete()) << "stuck in wave " << d->CurrentWaveNumber() << " with " << d->spawnedCounter << " left";
    ASSERT_TRUE(RunUntil(rt, [] { return LevelManager::Instance->GetRunState() == RunState::Won; }, 10 * 60))
        << "time scale " << engine::Time::TimeScale() << " under " << NorvoKit::TimeMachine::influenceReceiver().activeControllerId;
    EXPECT_GE(kills, 180 - remaining);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("CurrentWave")) << "the concluded run starts again at wave 1";
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("Wave_hs_0"), 10);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

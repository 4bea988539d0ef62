// The level's analytics hooks in the shipped game: arena 1 played headless, cards and chests
// numbered from the run's start, the minute from the director's survived time (0 without one),
// one record per drone hatched, the settings popup's switches reported while in the level and no
// longer once it is left, and the counters put back to 0 when the run is concluded.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "kit/progression/ProgressManager.h"
#include "level/run/LevelManager.h"
#include "rewards/drops/TreasureChestSpawner.h"
#include "secondary/drones/DroneSpawner.h"
#include "services/analytics/AnalyticsLevel.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/settings/SettingsPopup.h"
#include "support/ShippedGame.h"

namespace {

using test::RunUntil;

// The back end's records of one event, parameters by name.
std::vector<nlohmann::json> Records(const std::string& event) {
    std::vector<nlohmann::json> out;
    const auto file = std::filesystem::path(engine::Application::PersistentDataPath()) / "analytics.jsonl";
    for (const std::string& line : test::TestRuntime::Lines(file)) {
        nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_object() && record.value("event", "") == event) out.push_back(record);
    }
    return out;
}

int Param(const nlohmann::json& record, const std::string& name) { return record["parameters"].value(name, -1); }

}  // namespace

TEST(ShippedAnalyticsLevel, ArenaOneReportsItsCardsChestsDeathsAndSettings) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    ASSERT_TRUE(RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Level1"; }, 20 * 60));
    ASSERT_TRUE(RunUntil(rt, [] {
        AnalyticsManager* analytics = AnalyticsManager::Instance.Get();
        return analytics && analytics->IsBackEndInitialized();
    }, 10 * 60));
    rt.RunFrames(2);
    auto* hooks = rt.GetWorld().FindObjectOfType<AnalyticsLevel>();
    ASSERT_NE(hooks, nullptr) << "the level rig places the hooks";
    ASSERT_NE(hooks->awardsManager.Get(), nullptr);
    ASSERT_FALSE(hooks->currAwards.empty());
    EXPECT_EQ(hooks->playerHealthy.Get(), LevelManager::PlayerHealthy());
    EXPECT_EQ(hooks->gameSettings.Get(), SettingsPopupController::Get()) << "the kept popup, with no reference in data";

    // Three cards: numbered 1, 2, 3 from the run's start.
    for (int i = 0; i < 3; ++i) hooks->currAwards[static_cast<size_t>(i) % hooks->currAwards.size()]->OnRewardedId.Invoke("Card");
    std::vector<nlohmann::json> cards = Records("player_upgrade");
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(Param(cards[2], "Number"), 3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Analytics_upgrade"), 3);

    if (TreasureChestSpawner* chests = TreasureChestSpawner::Instance.Get()) {
        chests->OnChestCollected.Invoke();
        ASSERT_EQ(Records("chest_collected").size(), 1u);
        EXPECT_EQ(Param(Records("chest_collected")[0], "Number"), 1);
    }

    // A drone hatched: one record.
    auto* drones = rt.GetWorld().FindObjectOfType<DroneSpawner>(true);
    ASSERT_NE(drones, nullptr) << "arena 1 has its drone hatch";
    drones->OnDroneSpawned.Invoke();
    EXPECT_EQ(Records("drone_spawned").size(), 1u);

    // The minute: the director's survived time taken up to the next minute; 0 with no source.
    engine::GameObject* clock = rt.GetWorld().CreateObject("TestClock");
    AnalyticsManager::RegisterSurvivedTimeSource(clock, [] { return 61.0f; });
    hooks->OnPlayerDeath();
    AnalyticsManager::UnregisterSurvivedTimeSource(clock);
    hooks->OnPlayerRevive();
    ASSERT_EQ(Records("player_killed").size(), 1u);
    EXPECT_EQ(Param(Records("player_killed")[0], "Minute"), 2);
    ASSERT_EQ(Records("player_revived").size(), 1u);
    EXPECT_EQ(Param(Records("player_revived")[0], "Minute"), 0);

    // A switch of the settings popup in the level.
    SettingsPopup* popup = SettingsPopupController::Get();
    ASSERT_NE(popup, nullptr);
    popup->sfxToggle->Switch();
    EXPECT_EQ(Records("setting_SFX_OFF").size(), 1u);

    // Quitting concludes the run: the counters go back to 0; the home scene has no hooks.
    LevelManager::Instance->QuitLevel();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Analytics_upgrade", -1), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Analytics_chests", -1), 0);
    NorvoKit::ProgressManager::GoToHome();
    ASSERT_TRUE(RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Home"; }, 10 * 60));
    popup->sfxToggle->Switch();
    EXPECT_TRUE(Records("setting_SFX_ON").empty()) << "no listener outlives the level";
}

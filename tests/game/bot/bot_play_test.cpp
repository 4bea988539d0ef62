// The bot on the shipped game: a fresh install's first arena played to its end and back home, a
// later arena reached the way a player reaches it, a timed run with its record, and a hero pinned
// at an obstacle the walkable ground does not show.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/bot/Bot.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/nav/NavService.h"
#include "engine/nav/NavSurface.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/progression/ProgressManager.h"
#include "level/enemies/Enemy.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/modes/TimedEnemiesManager.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "rewards/awards/AwardsSelector.h"
#include "rewards/awards/RVExtraUpgrade.h"
#include "support/ShippedGame.h"
#include "support/TestRuntime.h"

namespace {

using test::RunUntil;

// The cards the level reported taking to the analytics back end, in order.
std::vector<std::string> ReportedCards() {
    std::vector<std::string> out;
    const auto file = std::filesystem::path(engine::Application::PersistentDataPath()) / "analytics.jsonl";
    for (const std::string& line : test::TestRuntime::Lines(file)) {
        nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_object() && record.value("event", "") == "player_upgrade")
            out.push_back(record["parameters"].value("Upgrade", ""));
    }
    return out;
}

}  // namespace

TEST(BotPlay, AFreshInstallsFirstArenaIsPlayedToItsEndAndBackHome) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    bot::Bot player(rt, bot::BotOptions{});
    ASSERT_TRUE(RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Level1"; }, 20 * 60));
    rt.RunFrames(1);
    WavesHandler* waves = WavesHandler::Instance.Get();
    ASSERT_NE(waves, nullptr);
    // A short level: its first four waves, a second between them; the extra card for an ad comes
    // up after every card, so the record must list cards the bot did not take from a level-up
    // offer.
    ASSERT_GT(waves->spawnWaves.size(), 4u);
    waves->spawnWaves.resize(4);
    waves->wavesCount = 4;
    for (WavesHandler::SpawnWave& wave : waves->spawnWaves) wave.StartDelay = std::min(wave.StartDelay, 1.0f);
    auto* extra = rt.GetWorld().FindObjectOfType<RVExtraUpgrade>(true);
    ASSERT_NE(extra, nullptr);
    extra->minUpgradesCount = 1;
    extra->minUpgradesBetweenOffers = 1;

    ASSERT_TRUE(RunUntil(rt, [] {
        LevelManager* hub = LevelManager::Instance.Get();
        return hub && hub->GetRunState() != RunState::Active;
    }, 90 * 60)) << "the bot ends the level within a minute and a half of game";
    EXPECT_TRUE(player.Problem().empty()) << player.Problem();
    EXPECT_EQ(LevelManager::Instance->GetRunState(), RunState::Won) << "the bot clears four waves of the first arena";

    ASSERT_TRUE(RunUntil(rt, [&] { return !player.Records().empty(); }, 60 * 60)) << "the end screen leads home";
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Home");
    EXPECT_TRUE(player.Finished());
    const bot::RunRecord& run = player.Records().front();
    EXPECT_EQ(run.arena, 1);
    EXPECT_EQ(run.mode, "waves");
    EXPECT_EQ(run.outcome, "won");
    EXPECT_EQ(run.wavesReached, 4);
    EXPECT_GT(run.kills, 0);
    EXPECT_GT(run.loot.at("Coins"), 0) << "the hero walked over the coins";
    EXPECT_GE(run.heroLevel, 2);
    // Every card the run took, from the offers and the ads alike.
    EXPECT_GE(run.cards.size(), 2u);
    EXPECT_EQ(run.cards, ReportedCards());
}

// A save that has won arenas 1-3 and holds the keys of arena 4: asked for arena 4 in the timed
// mode, the bot pays the keys on the home's Unlock, plays the timed level (cut to 10 s of its
// clock) to its end and back home. The run's record lists the secondary weapon that took part
// (raised here as its card would).
TEST(BotPlay, ALaterArenaIsUnlockedWithItsKeysAndItsTimedRunRecorded) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    engine::PlayerPrefs::SetInt(NorvoKit::ProgressManager::kLatestLevelKey, 3);
    engine::PlayerPrefs::SetInt(NorvoKit::ProgressManager::kLastOpenedLevelKey, 3);
    engine::PlayerPrefs::SetInt(NorvoKit::ProgressManager::kOpenedLevelKey, -1);
    engine::PlayerPrefs::SetFloat("ArenaKeys_VALUE", 4);
    rt.Launch();
    bot::BotOptions options;
    options.arena = 4;
    options.mode = bot::Mode::Timed;
    bot::Bot player(rt, options);
    ASSERT_TRUE(RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Level4"; }, 60 * 60)) << player.Problem();
    EXPECT_EQ(NorvoKit::ProgressManager::LatestLevelNumber(), 4) << "the keys opened arena 4";
    rt.RunFrames(1);
    TimedEnemiesManager* timed = TimedEnemiesManager::Instance.Get();
    ASSERT_NE(timed, nullptr);
    timed->timeLimit = 10;
    auto* fanBlades = engine::Resources::Load<NorvoKit::ScriptableFloat>("Secondary/FanBlades/RunLevel");
    ASSERT_NE(fanBlades, nullptr);
    fanBlades->Set(1);

    ASSERT_TRUE(RunUntil(rt, [&] { return !player.Records().empty() || player.Finished(); }, 60 * 90)) << "the run ends and leads home";
    ASSERT_FALSE(player.Records().empty()) << player.Problem();
    EXPECT_TRUE(player.Problem().empty()) << player.Problem();
    EXPECT_TRUE(player.Finished());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Home");
    const bot::RunRecord& run = player.Records().front();
    EXPECT_EQ(run.arena, 4);
    EXPECT_EQ(run.mode, "timed");
    EXPECT_TRUE(run.outcome == "won" || run.outcome == "lost") << run.outcome;
    EXPECT_EQ(run.secondaryWeapons, std::vector<std::string>{"FanBlades"});
}

// A fresh save asked for arena 2: the bot wins arena 1 first (the way a player opens arena 2),
// then plays arena 2; both runs are recorded, only the second is the one asked. Both levels are
// cut to their first wave.
TEST(BotPlay, AnArenaNotYetOpenIsReachedByWinningTheOneBefore) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    bot::BotOptions options;
    options.arena = 2;
    bot::Bot player(rt, options);
    auto shorten = [&](const char* scene) {
        ASSERT_TRUE(RunUntil(rt, [&] { return engine::SceneManager::GetActiveScene().name == scene; }, 150 * 60))
            << scene << ": " << player.Problem();
        rt.RunFrames(1);
        WavesHandler* waves = WavesHandler::Instance.Get();
        ASSERT_NE(waves, nullptr);
        waves->spawnWaves.resize(1);
        waves->wavesCount = 1;
    };
    shorten("Level1");
    shorten("Level2");
    ASSERT_EQ(player.Records().size(), 1u);
    EXPECT_EQ(player.Records()[0].arena, 1);
    EXPECT_EQ(player.Records()[0].outcome, "won");
    EXPECT_FALSE(player.Finished()) << "the way's run is not one of the runs asked";
    ASSERT_TRUE(RunUntil(rt, [&] { return player.Finished(); }, 60 * 120)) << player.Problem();
    EXPECT_TRUE(player.Problem().empty()) << player.Problem();
    ASSERT_EQ(player.Records().size(), 2u);
    EXPECT_EQ(player.Records()[1].arena, 2);
    EXPECT_EQ(player.Records()[1].mode, "waves");
}

// The first arena as it was when a hero could be pinned for good: its watchtower not cut out of
// the walkable ground, so a route across it runs straight into the tower. The hero stands just
// south of the tower with the level's one enemy held still far to the north, past the distance
// at which the bot closes in: the stick pushes the hero north, into the tower's face. The earlier
// bot pushed there for as long as the level lasted (an hour of game once, with a wave's last
// enemy behind the tower; here, with the step aside switched off, for the whole 20 s); this one
// steps aside and walks round it.
TEST(BotPlay, AHeroPinnedAtAnObstacleTheGroundDoesNotShowWalksRoundIt) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    bot::Bot player(rt, bot::BotOptions{});
    ASSERT_TRUE(RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Level1" && LevelManager::PlayerMotor(); },
                         20 * 60));
    engine::World& world = rt.GetWorld();
    engine::GameObject* tower = world.Find("Watchtower");
    ASSERT_NE(tower, nullptr);
    auto* carve = tower->GetComponent<engine::NavObstacle>();
    ASSERT_NE(carve, nullptr) << "the watchtower carves the shipped first arena";
    const engine::Vector3 towerAt = tower->GetTransform()->Position();
    world.Destroy(carve);
    rt.RunFrames(1);
    ASSERT_TRUE(engine::NavService::Get()->BuildLevel("Level1"));

    // One wave of one enemy, 9 units north of the tower.
    engine::GameObject* spot = world.CreateObject("FarNorth");
    spot->GetTransform()->SetPosition({towerAt.x, 0, towerAt.z + 9});
    WavesHandler* waves = WavesHandler::Instance.Get();
    ASSERT_NE(waves, nullptr);
    waves->spawnWaves.resize(1);
    WavesHandler::SpawnBurst burst;
    burst.SpawnPoint = engine::Handle<engine::Transform>(spot->GetTransform());
    burst.Spawned = {EnemiesHandler::SpawnedData(0, 1)};
    waves->spawnWaves[0].SpawnGroups.assign(1, WavesHandler::SpawnGroup{});
    waves->spawnWaves[0].SpawnGroups[0].SpawnBursts = {burst};
    waves->wavesCount = 1;
    ASSERT_TRUE(RunUntil(rt, [] { return EnemiesTracker::Count() > 0; }, 20 * 60)) << "the wave comes";
    Enemy* enemy = EnemiesTracker::SpawnedUnits().front().Get();
    ASSERT_NE(enemy, nullptr);
    enemy->Freeze("pinned hero test");
    // The hero just south of the tower (its face 0.6 from its middle).
    NorvoKit::PlayerMotor* hero = LevelManager::PlayerMotor();
    hero->GetTransform()->SetPosition({towerAt.x, hero->GetTransform()->Position().y, towerAt.z - 2.5f});

    // Past the tower's far face within 20 s of game.
    const bool round = RunUntil(rt, [&] { return hero->GetTransform()->Position().z > towerAt.z + 1.0f; }, 20 * 60);
    const engine::Vector3 at = hero->GetTransform()->Position();
    EXPECT_TRUE(round) << "the hero stands at " << at.x << ", " << at.z << " (the tower at " << towerAt.x << ", " << towerAt.z << ")";
    EXPECT_TRUE(player.Problem().empty()) << player.Problem();
}

// Seven extra-card offers in one run, each answered with its Watch: the offer's panel hides
// without switching its buttons off, and the bot took each new offer's Watch for the last one
// pressed again, gave the sixth up unpressed and left the game stopped under it for good.
// Level-ups are given one at a time as soon as the last offer has closed, so the run is short.
TEST(BotPlay, EveryExtraCardOfferOfARunIsWatched) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    bot::Bot player(rt, bot::BotOptions{});
    ASSERT_TRUE(RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Level1"; }, 20 * 60));
    rt.RunFrames(1);
    auto* extra = rt.GetWorld().FindObjectOfType<RVExtraUpgrade>(true);
    auto* menu = rt.GetWorld().FindObjectOfType<AwardsSelector>(true);
    auto* level = engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/InLevelLevel");
    ASSERT_TRUE(extra && menu && level);
    extra->minUpgradesCount = 1;
    extra->minUpgradesBetweenOffers = 1;
    constexpr int kOffers = 7;
    int offers = 0;
    bool offering = false;
    int64_t quietSince = rt.FramesRun();
    const bool done = RunUntil(rt, [&] {
        if (extra->IsOffering() && !offering) ++offers;
        offering = extra->IsOffering();
        if (offering || menu->IsVisible() || engine::Time::TimeScale() < 1) quietSince = rt.FramesRun();
        else if (offers < kOffers && rt.FramesRun() - quietSince > 30) level->Add(1);
        return (offers >= kOffers && !offering) || player.Finished();
    }, 60 * 60);
    EXPECT_TRUE(done) << "offers " << offers << (offering ? ", the last still open" : "");
    EXPECT_TRUE(player.Problem().empty()) << player.Problem();
    EXPECT_EQ(offers, kOffers);
    int watched = 0;
    const auto file = std::filesystem::path(engine::Application::PersistentDataPath()) / "analytics.jsonl";
    for (const std::string& line : test::TestRuntime::Lines(file)) {
        nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        if (record.is_object() && record.value("event", "") == "extra_upgrade") ++watched;
    }
    EXPECT_EQ(watched, kOffers) << "every offer's ad watched";
}

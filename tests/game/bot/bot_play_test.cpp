// The bot on the shipped game: a fresh install's first arena, cut to its first waves, played
// through the player's input to its end, through the end screen and back to the home.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/bot/Bot.h"
#include "engine/scene/SceneManager.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "support/ShippedGame.h"

namespace {

using test::RunUntil;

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
    // A short level: its first four waves.
    ASSERT_GT(waves->spawnWaves.size(), 4u);
    waves->spawnWaves.resize(4);
    waves->wavesCount = 4;

    ASSERT_TRUE(RunUntil(rt, [] {
        LevelManager* hub = LevelManager::Instance.Get();
        return hub && hub->GetRunState() != RunState::Active;
    }, 60 * 60)) << "the bot ends the level within a minute of game";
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
}

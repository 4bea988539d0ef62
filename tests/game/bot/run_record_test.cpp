// A run's record: the summary line and the JSON line carry the same fields; only the wall time
// differs between two runs of one seed, so the comparable line leaves it out.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/bot/RunRecord.h"

TEST(RunRecord, SummaryAndJsonCarryTheSameFields) {
    bot::RunRecord r;
    r.arena = 2;
    r.mode = "waves";
    r.outcome = "lost";
    r.wavesReached = 4;
    r.kills = 37;
    r.gameSeconds = 95.2504;
    r.heroLevel = 3;
    r.loot = {{"Coins", 120}, {"Gems", 0}};
    r.cards = {"Speed", "MaxHealth"};
    r.revives = 1;
    r.frames = 6000;
    r.wallSeconds = 1.234;
    EXPECT_EQ(r.SummaryLine(),
              "arena 2 waves: lost at wave 4, 37 kills, 95.3 s of game, hero level 3, loot Coins=120, cards "
              "Speed,MaxHealth, secondary none, revives 1, 6000 frames, 1.23 s wall");
    EXPECT_EQ(r.JsonLine(),
              R"({"arena":2,"mode":"waves","outcome":"lost","waves":4,"kills":37,"game_time":95.25,"hero_level":3,)"
              R"("loot":{"Coins":120,"Gems":0},"cards":["Speed","MaxHealth"],"secondary_weapons":[],"revives":1,)"
              R"("frames":6000,"wall_time":1.234})");
    const std::string comparable = r.DeterministicJsonLine();
    EXPECT_FALSE(nlohmann::json::parse(comparable).contains("wall_time"));
    r.wallSeconds = 9;
    EXPECT_EQ(r.DeterministicJsonLine(), comparable);

    bot::RunRecord timed;
    timed.mode = "timed";
    timed.outcome = "won";
    EXPECT_EQ(timed.SummaryLine().find("wave"), std::string::npos) << "timed arenas have no waves";
}

// The tournament handler: the state cycle with its saved record and reset, kills counted only
// while on, strict passing and ties, the end by time and by placements, the win rule and the
// difficulty raised once, bot rows shared, bots finishing in the middle of a step, time away
// (clamped, applied once, none once complete) and saved records that do not read.

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "kit/core/GameReset.h"
#include "kit/core/TimeMachine.h"
#include "services/clock/UtcTimeText.h"
#include "tests/game/live/TournamentFixture.h"

namespace {

using engine::PlayerPrefs;
using S = TournamentStates;

// Plays tournaments against a handler with one player and four bots, mostly without waiting for
// real time to pass. A test sets the bot rows and prizes as JSON text before Make, joins with
// StartTournament, then moves scores through Kill and AddProgress. The handler keeps its record in
// PlayerPrefs, so Restart brings up a handler from whatever a test left or spoiled there. The
// clock variable now is moved by hand to imitate time away, while rt.Frames moves game time at 60
// frames a second. Fields such as timer are written directly where waiting out 86400 seconds would
// be needed.
class TournamentHandlerTest : public TournamentFixture {
protected:
    // Bots in two rows: row 0 stops at 5 kills over the whole day, row 1 at 9 kills within 864 s.
    void TwoRows() {
        // Equal minimum and maximum leave nothing to chance. With the level 0 target of 10 kills,
        // 0.5 gives a stop of 5 and 0.9 a stop of 9; a duration of 0.01 of the 86400 s day is 864
        // s. Call it before Make, which reads the text.
        generator = R"("icons": ["A", "B", "C", "D", "E", "F"],
            "bots": [{"MinProgress": 0.5, "MaxProgress": 0.5, "MinDuration": 1, "MaxDuration": 1},
                     {"MinProgress": 0.9, "MaxProgress": 0.9, "MinDuration": 0.01, "MaxDuration": 0.01}])";
    }
    // Writes n prize lists. Their number is how many finishers end the tournament early, so a test
    // that wants bots to finish and play to go on asks for more lists than there are bots.
    void Placements(int n) {
        std::string lists;
        for (int i = 0; i < n; ++i) lists += std::string(i ? ", " : "") + R"({"Prizes": [{"Target": "Test/Coins", "Equation": {"startValue": 10}}]})";
        pool = R"("Icons": [{"Icon": "c", "scriptableFloat": "Test/Coins"}], "KillCount": {"startValue": 10},
                  "DurationInHours": {"startValue": 24}, "PlacementPrizes": [)" + lists + "]";
    }
    // Returns the unrounded scores by bot number, not by rank, so two readings can be compared
    // even when the order has changed between them.
    std::vector<float> BotScores() {
        std::vector<float> out;
        for (int i = 1; i <= 4; ++i) out.push_back(Player("BOT-" + std::to_string(i)).Score);
        return out;
    }
};

}  // namespace

TEST_F(TournamentHandlerTest, StateCycleWithItsSavedRecordAndReset) {
    // The level has to be saved before Make, because the handler takes its target from it at
    // start-up: 10 kills at level 0, 14 at this level.
    PlayerPrefs::SetInt("Tour_lvl", 2);
    TournamentHandler* h = Make();
    EXPECT_EQ(h->GetState(), S::Ready);
    EXPECT_EQ(h->GetTournamentData().GetTargetKills(), 14) << "level 2";
    EXPECT_FLOAT_EQ(h->GetTimer(), 86400);
    ASSERT_EQ(h->GetPlayers().size(), 5u);
    EXPECT_EQ(h->GetPlayers()[0]->GetDisplayName(), "You");
    EXPECT_EQ(RankIds(), "PLAYER BOT-1 BOT-2 BOT-3 BOT-4");
    EXPECT_FALSE(PlayerPrefs::HasKey("Tour_pls")) << "nothing but level and state while Ready";
    EXPECT_EQ(PlayerPrefs::GetInt("Tour_state", -1), 0);

    // Ready means the tournament is set up but not joined; these three kills must leave no trace
    // in the count of 2 checked after joining.
    Kill(3);
    EXPECT_EQ(Player("PLAYER").GetScore(), 0) << "kills before joining do not count";
    h->StartTournament();
    EXPECT_EQ(h->GetState(), S::OnGoing);
    Kill(2);
    EXPECT_EQ(Player("PLAYER").GetScore(), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("Tour_state"), 1);
    const std::string pls = PlayerPrefs::GetString("Tour_pls");
    // A search from the end limited to position 0 matches just the start of the text, so this also
    // fixes that the player's record comes first.
    EXPECT_EQ(pls.rfind(R"({"Id":"PLAYER","DisplayName":"You","Icon":)", 0), 0u) << pls;
    // Each record closes with a bar, the last one too: one player and four bots give five.
    EXPECT_EQ(std::count(pls.begin(), pls.end(), '|'), 5);
    EXPECT_EQ(PlayerPrefs::GetString("Tour_rnk"), "PLAYER|BOT-1|BOT-2|BOT-3|BOT-4|");
    EXPECT_EQ(UtcTimeText::Read(PlayerPrefs::GetString("Tour_lastTime")), now) << "invariant UTC text";

    // Copied as text before the restart, since the players are set up again from the record and
    // the name has to come from there.
    const std::string botName = Player("BOT-3").GetDisplayName();
    h->Save();  // the kills' record (saves also come with focus, pause and quit)
    // Restart hands back the handler to use from here on, so h must be assigned again; the same
    // holds in the other tests.
    h = Restart();
    EXPECT_EQ(h->GetState(), S::OnGoing);
    EXPECT_EQ(Player("PLAYER").GetScore(), 2);
    EXPECT_EQ(Player("BOT-3").GetDisplayName(), botName);
    Kill();
    EXPECT_EQ(Player("PLAYER").GetScore(), 3) << "listening again after the restart";

    // This reset drops the running tournament but keeps the level, unlike the developer reset
    // tested at the end, which also takes the level back to 0.
    h->ResetAndReInit();
    EXPECT_EQ(h->GetState(), S::Ready);
    for (const char* key : {"Tour_lastTime", "Tour_lastTimer", "Tour_pls", "Tour_rnk"}) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(PlayerPrefs::GetInt("Tour_lvl"), 2);
    EXPECT_EQ(Player("PLAYER").GetScore(), 0);
}

TEST_F(TournamentHandlerTest, PassingNeedsAStrictlyHigherWholeScore) {
    TournamentHandler* h = Make();
    h->StartTournament();
    // With false the bot's own stop is not applied, so tests can push a bot to any score; with
    // true the score is held at MaxScore, as the last step here shows.
    Player("BOT-2").AddProgress(3, false);
    EXPECT_EQ(RankIds(), "BOT-2 PLAYER BOT-1 BOT-3 BOT-4");
    Player("BOT-3").AddProgress(3.9f, false);  // whole 3: level with BOT-2, who got there first
    EXPECT_EQ(RankIds(), "BOT-2 BOT-3 PLAYER BOT-1 BOT-4");
    // The player now has 3 against whole scores of 3 and 3. A tie leaves the earlier arrival in
    // front, so the order must not move.
    Kill(3);
    EXPECT_EQ(RankIds(), "BOT-2 BOT-3 PLAYER BOT-1 BOT-4") << "equal kills do not pass";
    // The fourth kill makes 4 against 3 and 3.9, which counts as 3, and lifts the player past both
    // bots at once.
    Kill();
    EXPECT_EQ(RankIds(), "PLAYER BOT-2 BOT-3 BOT-1 BOT-4");
    Player("BOT-4").AddProgress(9, true);
    EXPECT_FLOAT_EQ(Player("BOT-4").Score, 5) << "held at its stop";
}

TEST_F(TournamentHandlerTest, EndingByTimeOrPlacementsAndWhoWins) {
    // One way for a tournament to end. The default prizes have three placements, so three
    // finishers end it early; with fewer, the clock has to run out.
    struct Case {
        const char* name;
        int playerKills;   // before the end
        int finishers;     // bots brought to the target
        bool byTime;
        bool won;
        int rank;
    };
    // In the first row the player reaches 10 before the two bots and keeps rank 1 on the tie. In
    // the second, three bots at 10 push a player with 4 kills to rank 4, outside the prizes. With
    // time out, second place with 4 kills wins, but first place with 0 kills does not.
    const Case cases[] = {
        {"three finish, the player among them", 10, 2, false, true, 1},
        {"three bots finish with time left", 4, 3, false, false, 4},
        {"time out, second", 4, 1, true, true, 2},
        {"time out, first with no kill", 0, 0, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wiped before the restart so that each case starts at level 0 with a target of 10; a win
        // in the case before would otherwise carry its raised level over.
        PlayerPrefs::DeleteAll();
        TournamentHandler* h = Restart();
        h->StartTournament();
        int completed = 0;
        // The listener is added for each case because Restart brings a new handler, and the
        // counter starts again with it.
        h->TournamentCompleted.AddListener([&] { ++completed; });
        Kill(c.playerKills);
        for (int i = 1; i <= c.finishers; ++i) Player("BOT-" + std::to_string(i)).AddProgress(10, false);  // level: no passing
        if (c.byTime) {
            EXPECT_EQ(h->GetState(), S::OnGoing);
            // Two frames take about 0.033 s, more than the 0.01 s left, so the clock runs out
            // during the frame step and not through a direct call.
            h->timer = 0.01f;
            rt.Frames(2);
        }
        EXPECT_EQ(h->GetState(), S::Complete);
        EXPECT_EQ(completed, 1);
        int rank = 0;
        // The rank comes back through the argument whether or not the player won; starting it at
        // 0, which is no rank, shows that it was written.
        EXPECT_EQ(h->MainPlayerWon(rank), c.won);
        EXPECT_EQ(rank, c.rank);
        EXPECT_EQ(PlayerPrefs::GetInt("Tour_lvl"), c.won ? 1 : 0);
        // The tournament is already complete here, so asking for the end again must not raise the
        // event a second time.
        h->EndTournament();
        EXPECT_EQ(completed, 1) << "ends once";
    }
}

TEST_F(TournamentHandlerTest, AFinishedTournamentStandsStillAcrossARestart) {
    TwoRows();
    TournamentHandler* h = Make();
    h->StartTournament();
    // The player gets to 10 first and stays on top when the two bots draw level; the second bot is
    // the third finisher and completes the tournament.
    Kill(10);
    Player("BOT-1").AddProgress(10, false);
    Player("BOT-2").AddProgress(10, false);
    ASSERT_EQ(h->GetState(), S::Complete);
    ASSERT_EQ(PlayerPrefs::GetInt("Tour_lvl"), 1);
    // Kept for comparison after the restart. Bots on the 864 s row would jump to their stop of 9
    // if the 30 hours were applied to them.
    const std::vector<float> scores = BotScores();

    now += std::chrono::hours(30);  // far past the end: time away must not move anyone
    h = Restart();
    EXPECT_EQ(h->GetState(), S::Complete);
    // Loading a completed record must not count the win again, which would make this 2.
    EXPECT_EQ(h->difficultyLvl, 1) << "raised once";
    EXPECT_EQ(BotScores(), scores);
    Kill(5);
    EXPECT_EQ(Player("PLAYER").GetScore(), 10);
    // 130 frames are a little over two seconds, enough for two bot steps if the bots were still
    // running.
    rt.Frames(130);
    EXPECT_EQ(BotScores(), scores);
    // The first 18 characters are the three finishers with their spaces: 6 + 1 + 5 + 1 + 5. The
    // order of the two bots behind them is not checked.
    EXPECT_EQ(RankIds().substr(0, 18), "PLAYER BOT-1 BOT-2");
    int rank = 0;
    EXPECT_TRUE(h->MainPlayerWon(rank));
    EXPECT_EQ(PlayerPrefs::GetInt("Tour_lvl"), 1);
}

TEST_F(TournamentHandlerTest, BotsStepEachSecondOfGameTimeAndAllFinishingInOneStepCount) {
    // Four bots will finish at once; with five placements that is one short, so the tournament
    // stays on and the counts can be read.
    Placements(5);  // no early end
    // Every bot takes the whole target and a bit more in its first step.
    generator = R"("icons": ["A"], "bots": [{"MinProgress": 1.2, "MaxProgress": 1.2, "MinDuration": 1.1574074e-5, "MaxDuration": 1.1574074e-5}])";
    // The duration of 1.1574074e-5 of 86400 s is one second, and 1.2 times the target of 10 is 12
    // kills, so a single step carries a bot past the target.
    TournamentHandler* h = Make();
    h->StartTournament();
    // At scale 0 the 120 frames are two real seconds but no game time, so neither the bots nor the
    // clock may move.
    NorvoKit::TimeMachine::SetTimeScale("test", 0);
    rt.Frames(120);
    EXPECT_EQ(BotScores(), std::vector<float>(4, 0.0f)) << "paused: the bots stand still";
    EXPECT_FLOAT_EQ(h->GetTimer(), 86400);
    NorvoKit::TimeMachine::RemoveTimeScaleControl("test");
    // 55 frames are 0.92 s, just short of a step; the 10 after them make 1.08 s, past the first
    // step and well before the second.
    rt.Frames(55);
    EXPECT_EQ(BotScores(), std::vector<float>(4, 0.0f)) << "less than a second";
    rt.Frames(10);
    // A bot that finishes leaves activeBots while the step is still walking that list. A walk that
    // skipped the next entry after a removal would give fewer than 4 here.
    EXPECT_EQ(h->achievedRequirements, 4) << "every bot stepped, though each left the list during the walk";
    EXPECT_TRUE(h->activeBots.empty());
    for (float s : BotScores()) EXPECT_GE(s, 10);
    EXPECT_EQ(h->GetState(), S::OnGoing);
}

TEST_F(TournamentHandlerTest, FewerRowsThanBotsShareTheLastRow) {
    TwoRows();
    Make();
    std::vector<float> stops;
    // Stops are counted by value, since which bot gets which row is not fixed here: one bot takes
    // the row with 5 and the other three share the row with 9.
    for (int i = 1; i <= 4; ++i) stops.push_back(Player("BOT-" + std::to_string(i)).MaxScore);
    EXPECT_EQ(std::count(stops.begin(), stops.end(), 5.0f), 1);
    EXPECT_EQ(std::count(stops.begin(), stops.end(), 9.0f), 3);
}

TEST_F(TournamentHandlerTest, TimeAwayAtStartUpIsClampedAndCapped) {
    TwoRows();
    TournamentHandler* h = Make();
    h->StartTournament();
    h->timer = 3600;
    h->Save();
    // Read before the restarts to work out the expected scores. A rate is kills per second: 5 /
    // 86400 for the slow row and 9 / 864 for the fast one.
    std::vector<float> rates;
    for (int i = 1; i <= 4; ++i) rates.push_back(Player("BOT-" + std::to_string(i)).Rate);

    now -= std::chrono::hours(5);  // the device clock moved back: no time away, no time back
    h = Restart();  // its first frame has run
    // The tolerance of 0.05 covers the frame that Restart has already run, about 0.017 s.
    EXPECT_NEAR(h->GetTimer(), 3600, 0.05);
    EXPECT_EQ(BotScores(), std::vector<float>(4, 0.0f));

    now += std::chrono::hours(2);  // two hours after the last save (the restart's own)
    h = Restart();
    // 3600 - 7200 = -3600: the clock is not held at zero when the time away is longer than what
    // was left.
    EXPECT_NEAR(h->GetTimer(), -3600, 0.05);
    const std::vector<float> scores = BotScores();
    for (size_t i = 0; i < 4; ++i) {
        const float stop = Player("BOT-" + std::to_string(i + 1)).MaxScore;
        // Bots are given the whole 7200 s, not just the 3600 s that were left. The slow row
        // reaches 7200 x 5 / 86400 = 0.42, while the fast one would reach 75 and is held at 9.
        EXPECT_NEAR(scores[i], std::min(stop, 7200 * rates[i]), 1e-3) << i;
    }
    EXPECT_EQ(h->GetState(), S::Complete) << "the expired clock ends it at the first frame step";
}

TEST_F(TournamentHandlerTest, FocusGainAppliesTheTimeAwayOnce) {
    TournamentHandler* h = Make();
    h->StartTournament();
    // Losing focus saves the clock and the time; the gain measures the time away from that save:
    // 86400 - 100 = 86300.
    engine::Application::NotifyFocus(false);
    now += std::chrono::seconds(100);
    engine::Application::NotifyFocus(true);
    EXPECT_NEAR(h->GetTimer(), 86300, 0.01);
    engine::Application::NotifyFocus(true);
    EXPECT_NEAR(h->GetTimer(), 86300, 0.01) << "saved at the gain: not applied twice";

    // A window that kept running while unfocused: its frames already took their part off.
    engine::Application::NotifyFocus(false);
    // These frames take one second off the clock and the gain may then take just the other four:
    // 86300 - 5 = 86295. Taking the full five again would give 86294, outside the tolerance.
    rt.Frames(60);
    now += std::chrono::seconds(5);
    engine::Application::NotifyFocus(true);
    EXPECT_NEAR(h->GetTimer(), 86295, 0.05);
}

TEST_F(TournamentHandlerTest, APlayerAtTheTargetCountsOnceAfterARestart) {
    TournamentHandler* h = Make();
    h->StartTournament();
    // Ten kills reach the target, so the player counts as one finisher of the three needed and the
    // tournament goes on.
    Kill(10);
    EXPECT_EQ(h->achievedRequirements, 1);
    h->Save();
    h = Restart();
    // The count must come back as 1: a lost finisher would give 0, and one counted twice would
    // give 2 and could end the tournament too early.
    EXPECT_EQ(h->achievedRequirements, 1);
    Kill(3);
    EXPECT_EQ(Player("PLAYER").GetScore(), 10) << "no longer listening to kills";
    EXPECT_EQ(h->GetState(), S::OnGoing);
}

TEST_F(TournamentHandlerTest, RecordsThatDoNotReadStartANewTournamentAtTheSavedLevel) {
    struct Case {
        const char* key;
        const char* text;
        const char* why;
    };
    // The first three rows spoil the players: text that is not JSON, a good bot record without the
    // player's, and a score that is text. The last two spoil the ranking: an unknown bot, and a
    // list naming two of the five players.
    const Case cases[] = {
        {"Tour_pls", "{not json|", "the saved players (\"Tour_pls\") do not read: player 1 is not valid JSON"},
        {"Tour_pls", R"({"Id":"BOT-1","DisplayName":"x","Icon":0,"Score":1,"Rate":0,"MaxScore":2}|)",
         "the player's own record is missing"},
        {"Tour_pls", R"({"Id":"PLAYER","DisplayName":"You","Icon":0,"Score":"many","Rate":0,"MaxScore":0}|)", "has no number Score"},
        {"Tour_rnk", "PLAYER|BOT-9|", "it names BOT-9, who does not play"},
        {"Tour_rnk", "PLAYER|BOT-1|", "a player is missing from it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlayerPrefs::DeleteAll();
        // Set after the wipe and before the restart, so the tournament really runs at level 3 and
        // the warning can name it.
        PlayerPrefs::SetInt("Tour_lvl", 3);
        TournamentHandler* h = Restart();
        h->StartTournament();
        Kill(4);
        h->Save();
        // Spoiled after a full save, so the one key is the sole thing wrong and the warning must
        // come from it.
        PlayerPrefs::SetString(c.key, c.text);
        // Opened just before the restart, to catch what loading the record logs.
        engine::LogCapture capture;
        h = Restart();
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, c.why));
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "a new tournament starts at level 3."));
        EXPECT_EQ(h->GetState(), S::Ready);
        EXPECT_EQ(h->GetPlayers().size(), 5u);
        EXPECT_EQ(Player("PLAYER").GetScore(), 0);
        EXPECT_FLOAT_EQ(h->GetTimer(), 86400);
        EXPECT_EQ(PlayerPrefs::GetInt("Tour_lvl"), 3);
        // The spoiled record is removed, so a later start finds the same keys as after any fresh
        // set-up.
        EXPECT_FALSE(PlayerPrefs::HasKey("Tour_pls"));
    }
}

TEST_F(TournamentHandlerTest, AnUnreadableSaveTimeKeepsTheSavedClock) {
    TournamentHandler* h = Make();
    h->StartTournament();
    h->timer = 5000;
    h->Save();
    // Without a readable save time there is nothing to measure the hour away from, so the clock
    // must stay at 5000 and not fall to 1400.
    PlayerPrefs::SetString("Tour_lastTime", "26/12/2026 21:00:00");  // a device-culture text of old
    now += std::chrono::hours(1);
    engine::LogCapture capture;
    h = Restart();
    EXPECT_NEAR(h->GetTimer(), 5000, 0.05);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "the saved time \"26/12/2026 21:00:00\" does not read"));
    EXPECT_EQ(UtcTimeText::Read(PlayerPrefs::GetString("Tour_lastTime")), now) << "written anew";
}

TEST_F(TournamentHandlerTest, ADeveloperResetStartsANewTournamentFromLevelZero) {
    PlayerPrefs::SetInt("Tour_lvl", 4);
    TournamentHandler* h = Make();
    h->StartTournament();
    Kill(3);
    // The reset reaches the handler while it is running: h is not assigned again and shows the new
    // state at once.
    NorvoKit::GameReset::ResetAllSavedData();
    EXPECT_EQ(h->difficultyLvl, 0);
    EXPECT_EQ(h->GetState(), S::Ready);
    EXPECT_EQ(h->GetTournamentData().GetTargetKills(), 10);
    EXPECT_EQ(Player("PLAYER").GetScore(), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("Tour_pls"));
}

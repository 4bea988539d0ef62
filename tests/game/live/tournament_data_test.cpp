// The tournament pool and the bot identities: the target rounded half to even, hours to seconds,
// prizes kept unrounded and granted as they are, placements out of range, icon faults; the kept
// name words, filler and flair candidates, digits for capitals only, bot rows past the end.

#include <set>

#include "engine/core/Log.h"
#include "live/tournaments/TournamentDataPool.h"
#include "live/tournaments/TournamentIdGenerator.h"
#include "tests/game/live/TournamentFixture.h"

namespace {

// Both getters search the object in built at every call, so they need it built first and follow a
// test that puts another object there.
class TournamentDataTest : public TournamentFixture {
protected:
    TournamentDataPool* Pool() { return built->GetComponent<TournamentDataPool>(); }
    TournamentIdGenerator* Gen() { return built->GetComponent<TournamentIdGenerator>(); }
};

}  // namespace

// The pool's equations are changed after the build and before TournamentData is constructed, which
// works because the numbers are worked out from the pool at construction.
TEST_F(TournamentDataTest, BuildsTheNumbersAtALevel) {
    Make();
    struct Case {
        int level;
        int target;
        float firstCoins;
    };
    // KillCount = 10 + 2.5 x level: 12.5 goes to 12, 17.5 to 18 (halves to the even neighbour).
    Pool()->KillCount.coefficient = 2.5f;
    Pool()->DurationInHours.startValue = 0.5f;
    // The coins follow 300 + 50 x level, so level 3 gives 450. The half hour has no growth set
    // here and stays 0.5 x 3600 = 1800 seconds at all three levels.
    for (Case c : {Case{0, 10, 300}, Case{1, 12, 350}, Case{3, 18, 450}}) {
        TournamentData t(*Pool(), c.level);
        EXPECT_EQ(t.GetTargetKills(), c.target) << c.level;
        EXPECT_FLOAT_EQ(t.GetDuration(), 1800) << "half an hour";
        ASSERT_EQ(t.GetPrizes().size(), 3u);
        EXPECT_FLOAT_EQ(t.GetPrizes()[0][0].Value, c.firstCoins);
        EXPECT_FLOAT_EQ(t.GetPrizes()[0][1].Value, 12.5f) << "not rounded";
        EXPECT_EQ(t.GetPrizes()[0][1].IconRef, "<sprite name=Gem>");
        EXPECT_EQ(t.GetPrizes()[0][1].IconSprite, "GemIcon");
    }
}

TEST_F(TournamentDataTest, PlacementsOutOfRangeWinNothingAndPrizesArriveAsTheyAre) {
    Make();
    TournamentData t(*Pool(), 0);
    // Placements count from 1 and three of them have prizes, so 0 and 4 are the nearest values
    // outside on either side.
    for (int rank : {-1, 0, 4, 5}) EXPECT_EQ(t.GetPrizesForRank(rank), nullptr) << rank;
    ASSERT_NE(t.GetPrizesForRank(3), nullptr);
    EXPECT_EQ(t.GetPrizesForRank(3)->at(0).Target.Get(), medals);
    // Granting for a placement without prizes is allowed and does nothing; the sum over the three
    // currencies would show a payment to one of them.
    t.RewardPrizesForRank(4);
    EXPECT_FLOAT_EQ(coins->GetValue() + gems->GetValue() + medals->GetValue(), 0);
    t.RewardPrizesForRank(1);
    EXPECT_FLOAT_EQ(coins->GetValue(), 300);
    EXPECT_FLOAT_EQ(gems->GetValue(), 12.5f);
}

TEST_F(TournamentDataTest, IconFaultsAreReportedAndNeverStopTheBuild) {
    // A second entry for the coins, and no entry for the medals.
    pool = R"("Icons": [{"Icon": "<sprite name=Coin>", "IconSprite": "CoinIcon", "scriptableFloat": "Test/Coins"},
                         {"Icon": "<sprite name=Other>", "IconSprite": "OtherIcon", "scriptableFloat": "Test/Coins"}],
              "KillCount": {"startValue": 10},
              "PlacementPrizes": [{"Prizes": [{"Target": "Test/Coins", "Equation": {"startValue": 5}},
                                              {"Target": "Test/Medals", "Equation": {"startValue": 1}}]}])";
    // Opened before the build, since the double entry is reported while the pool is built and the
    // missing one has to be caught as well.
    engine::LogCapture capture;
    rt.WriteResource("PoolOnly.template.json", R"({"root": {"name": "P", "components": [{"type": "TournamentDataPool", )" + pool + "}]}}");
    // Takes the place of Make: the object holds the pool alone, and Pool() finds it because it is
    // stored in built.
    built = engine::Instantiate(engine::Resources::LoadTemplate("PoolOnly"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "TournamentDataPool: a second icon entry for Coins is skipped."));
    TournamentData t(*Pool(), 0);
    EXPECT_EQ(t.GetPrizes()[0][0].IconRef, "<sprite name=Coin>") << "the first entry wins";
    EXPECT_EQ(t.GetPrizes()[0][1].IconRef, "");
    EXPECT_EQ(t.GetPrizes()[0][1].IconSprite, "");
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "no icon entry for the prize Medals; its icon text is empty."));
}

TEST_F(TournamentDataTest, NameWordsFillersAndFlairs) {
    Make();
    TournamentIdGenerator* gen = Gen();
    EXPECT_EQ(gen->prefixes.size(), 159u);
    EXPECT_EQ(gen->names.size(), 91u) << "the words of at most 5 characters";
    for (const std::string& w : gen->names) EXPECT_LT(w.size(), 6u) << w;
    // The length filter keeps repeated words, so the count of 91 includes both.
    EXPECT_EQ(std::count(gen->names.begin(), gen->names.end(), "Decay"), 2);
    const std::vector<std::string> fillers = gen->FillerCandidates();
    ASSERT_EQ(fillers.size(), 36u);
    EXPECT_EQ(fillers.front(), "1337");
    EXPECT_EQ(fillers[34], "Zero");
    EXPECT_EQ(fillers.back(), "The");

    // Nothing but a kept word when every chance is off.
    gen->leetProbability = gen->fillerProbability = gen->flairProbability = 0;
    // A set, as only membership matters here; the repeated word collapses into one entry.
    const std::set<std::string> kept(gen->names.begin(), gen->names.end());
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(kept.count(gen->Generate()));

    // Every decoration at once: a flair pair around an undigited filler and a digited word.
    gen->leetProbability = gen->fillerProbability = gen->flairProbability = 1;
    for (int i = 0; i < 50; ++i) {
        const std::string name = gen->Generate();
        SCOPED_TRACE(name);
        // An unknown first character gives an index equal to the size, which the assertion stops
        // before flairs_end is read with it. The two flair lists are paired by index, and their
        // entries are taken to be one byte long.
        const size_t k = std::find(gen->flairs_start.begin(), gen->flairs_start.end(), name.substr(0, 1)) - gen->flairs_start.begin();
        ASSERT_LT(k, gen->flairs_start.size());
        EXPECT_EQ(name.substr(name.size() - 1), gen->flairs_end[k]);
        const std::string inner = name.substr(1, name.size() - 2);
        bool matched = false;
        // Rebuilds the possible names and looks for this one. With the chance at 1 the digits are
        // the same at every call, so the word can be converted again. The filler is left as it is:
        // "The" and "Storm" give "The5torm", not "7he5torm".
        for (const std::string& filler : fillers)
            for (const std::string& word : gen->names)
                if (inner == filler + gen->AddLeetSpeak(word)) matched = true;
        EXPECT_TRUE(matched);
    }
}

// A chance of 1 replaces every capital that has a digit and 0 replaces none, which takes the
// randomness out of the results.
TEST_F(TournamentDataTest, DigitsReplaceCapitalsOnly) {
    Make();
    TournamentIdGenerator* gen = Gen();
    gen->leetProbability = 1;
    EXPECT_EQ(gen->AddLeetSpeak("Assassin"), "4ssassin");
    EXPECT_EQ(gen->AddLeetSpeak("Storm"), "5torm");
    EXPECT_EQ(gen->AddLeetSpeak("AEIOST aeiost"), "431057 aeiost");
    gen->leetProbability = 0;
    EXPECT_EQ(gen->AddLeetSpeak("Storm"), "Storm");
}

TEST_F(TournamentDataTest, BotRowsPastTheEndUseTheLastAndIconsOutOfRangeAreNone) {
    // Set before Make, which builds the generator from this text. The second row has equal ends in
    // both ranges, so its random results are fixed numbers.
    generator = R"("icons": ["A", "B"], "bots": [{"MinProgress": 0.1, "MaxProgress": 0.2, "MinDuration": 0.3, "MaxDuration": 0.3},
                                               {"MinProgress": 0.9, "MaxProgress": 0.9, "MinDuration": 0.5, "MaxDuration": 0.5}])";
    Make();
    TournamentIdGenerator* gen = Gen();
    EXPECT_FLOAT_EQ(gen->GetBotProperties(3).MinProgress, 0.9f);
    // Row 3 does not exist, so the last row is used: 0.9 x 100 = 90. The duration below is
    // likewise 0.5 x 1000 = 500.
    EXPECT_FLOAT_EQ(gen->GetRandomBotProgress(3, 100), 90);
    EXPECT_FLOAT_EQ(gen->GetRandomBotDuration(7, 1000), 500);
    for (int i = 0; i < 20; ++i) {
        // The first row has a real range, 0.1 to 0.2 of 100, so only its bounds can be checked,
        // both ends included.
        const float p = gen->GetRandomBotProgress(0, 100);
        EXPECT_GE(p, 10);
        EXPECT_LE(p, 20);
    }
    engine::LogCapture capture;
    // The rate is progress over duration, 90 / 500 = 0.18. The log line shows the bot's index 5
    // and, in brackets, the row 1 it fell back to.
    EXPECT_FLOAT_EQ(gen->CalcRandomBotRate(5, 100, 1000), 0.18f);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, ">> Bot: 5 (1) -> 90/500 = 0.18"));
    EXPECT_EQ(gen->GetIcon(-1), "");
    EXPECT_EQ(gen->GetIcon(2), "");
    EXPECT_EQ(gen->GetIcon(1), "B");
    for (int i = 0; i < 20; ++i) EXPECT_LT(gen->GetRandomIconIndex(), 2);
}

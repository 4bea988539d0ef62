// Quest categories: picking (a maximum, no limit, a seeded shuffle, rewarded quests reused when
// short, endless recycling), the restore after a restart with an unknown saved id, counting to
// claimable rewards and the claims, a quest completing inside its activation, the timed period's
// end with and without unclaimed rewards, the time away taken off once, an unreadable saved
// time, and an arena unlocked once across restarts.

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "services/clock/UtcTimeText.h"
#include "tests/game/live/QuestsFixture.h"

using namespace NorvoKit::Quests;
using engine::PlayerPrefs;
using Ids = std::vector<std::string>;

namespace {

// Fixture that drives categories directly, with no quests manager: a test writes the resources it
// needs, launches the category itself and reads back its active list, its timer and the keys left
// in PlayerPrefs. Launching the same id again stands for a restart, because the new object finds
// the saved keys of the one before.
class Categories : public QuestsTest {
protected:
    Categories() {
        kills = Number("Kills");
        gems = Number("Gems");
        coins = Number("Coins");
        for (const char* id : {"a", "b", "c", "d", "e"}) ChangeQuest(id, "Kills", 100);
        ChangeQuest("k1", "Kills", 1);
        ChangeQuest("k2", "Kills", 2);
        ChangeQuest("c1", "Coins", 1);
    }
    // Records the category's events: B claimable, R rewards claimed, N new quests, C completed.
    void Record(QuestsCategory& c) {
        // The four listeners append to one string, so a test can check the order between different
        // events as well as their number. Recording a second category, or the same one after a
        // relaunch, adds to the same string.
        c.OnRewardsBecameClaimable.AddListener([this](QuestsCategory*) { events += 'B'; });
        c.OnRewardsClaimed.AddListener([this](QuestsCategory*) { events += 'R'; });
        c.OnNewQuestsActivated.AddListener([this](QuestsCategory*) { events += 'N'; });
        c.OnCompleted.AddListener([this](QuestsCategory*) { events += 'C'; });
    }
    NorvoKit::ScriptableFloat *kills, *gems, *coins;
    std::string events;
};

TEST_F(Categories, PickingTakesUpToTheMaximumInOrderOrEveryQuestWithoutLimit) {
    WriteCategory("three", "QuestsCategory", {"a", "b", "c", "d", "e"});
    WriteCategory("all", "QuestsCategory", {"a", "b", "c", "d", "e"}, R"("maxActiveQuestsCount": -1)");
    auto three = Launch("three");
    auto all = Launch("all");
    three->Activate();
    all->Activate();
    EXPECT_EQ(ActiveIds(*three), (Ids{"a", "b", "c"}));
    EXPECT_EQ(ActiveIds(*all), (Ids{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(three->GetTargetQuestsToCompleteCount(), 3) << "the target starts at the maximum";
    EXPECT_EQ(PlayerPrefs::GetInt("three_QuestCount"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("three_Quest_2"), "c");
    EXPECT_EQ(PlayerPrefs::GetInt("three_TargetCompletedQuestsCount"), 3);
    three->ActivateNewQuests();
    EXPECT_EQ(three->GetActiveQuests().size(), 3u) << "a full set stops picking";
}

TEST_F(Categories, AShuffleWithTheSameSeedPicksTheSameQuests) {
    WriteCategory("mix", "QuestsCategory", {"a", "b", "c", "d", "e"}, R"("shuffleQuests": true)");
    Ids first;
    for (int run = 0; run < 2; ++run) {
        // The store has to be emptied first, or the second launch would restore the list saved by
        // the first and the comparison would prove nothing about the shuffle. The seed is set
        // again because the first run has already drawn numbers from the generator.
        PlayerPrefs::DeleteAll();
        engine::Random::InitState(77);
        auto mix = Launch("mix");
        mix->Activate();
        const Ids picked = ActiveIds(*mix);
        EXPECT_EQ(picked.size(), 3u);
        if (run == 0) first = picked;
        else EXPECT_EQ(picked, first);
    }
}

TEST_F(Categories, CompletionsMakeTheRewardsClaimableAndClaimingPicksAFreshSet) {
    WriteCategory("cat", "QuestsCategory", {"k1", "k2", "c1", "a"}, R"("rewards": [{"type": "Test/Gems", "amount": 20}])");
    auto cat = Launch("cat");
    Record(*cat);
    cat->Activate();
    ASSERT_EQ(ActiveIds(*cat), (Ids{"k1", "k2", "c1"}));
    kills->Add(1);  // k1 done, k2 at 1
    coins->Add(1);  // c1 done
    // Each completion moves its quest to the front: k1 gives k1, k2, c1, then c1 gives c1, k1, k2.
    EXPECT_EQ(ActiveIds(*cat), (Ids{"c1", "k1", "k2"})) << "completed quests move to the front";
    EXPECT_EQ(cat->GetCurrentCompletedQuests(), 2);
    EXPECT_FALSE(cat->CanClaimAwards());
    EXPECT_TRUE(cat->HasUnclaimedRewards()) << "a completed quest waits";
    // The third completion meets the target of 3. It also moves k2 to the front, giving k2, c1,
    // k1, which is why k2, c1 remain once k1 is claimed.
    kills->Add(1);
    EXPECT_TRUE(cat->CanClaimAwards());
    EXPECT_EQ(PlayerPrefs::GetInt("cat_CurrentCompletedQuestsCount"), 3);
    Find(*cat, "k1")->ClaimAwards(false);
    EXPECT_EQ(ActiveIds(*cat), (Ids{"k2", "c1"})) << "a claimed quest leaves the list";
    EXPECT_FLOAT_EQ(gems->GetValue(), 5);
    cat->ClaimRewards(false);
    EXPECT_FLOAT_EQ(gems->GetValue(), 25);
    EXPECT_EQ(ActiveIds(*cat), (Ids{"k2", "c1"})) << "quests still wait for their claim: no new set";
    // N comes from the activation, B from the third completion and R from the claim. A second N
    // would mean a new set had been picked over k2 and c1, whose awards are still unclaimed.
    EXPECT_EQ(events, "NBR");
}

TEST_F(Categories, AutoActivationReusesRewardedQuestsWhenShortAndEndlessCategoriesRecycle) {
    WriteCategory("auto", "QuestsCategory", {"k1", "c1"}, R"("autoActivateQuests": true, "endlessQuests": true)");
    auto cat = Launch("auto");
    cat->Activate();
    ASSERT_EQ(ActiveIds(*cat), (Ids{"k1", "c1"}));
    kills->Add(1);
    EXPECT_EQ(cat->GetCurrentCompletedQuests(), 0) << "auto-activation picks (nothing left) and restarts the count";
    Find(*cat, "k1")->ClaimAwards(false);
    EXPECT_EQ(ActiveIds(*cat), (Ids{"c1", "k1"})) << "fewer available than the maximum: the rewarded k1 is reset and picked";
    EXPECT_FALSE(Find(*cat, "k1")->IsCompleted());
    kills->Add(1);
    EXPECT_TRUE(Find(*cat, "k1")->IsCompleted());

    // Endless without auto-activation: every quest rewarded, the claim of the rewards resets them.
    WriteCategory("endless", "QuestsCategory", {"k1", "k2", "c1"}, R"("endlessQuests": true)");
    auto endless = Launch("endless");
    Record(*endless);
    endless->Activate();
    kills->Add(2);
    coins->Add(1);
    ASSERT_TRUE(endless->CanClaimAwards());
    // All three quests are claimed before the category's rewards, so none is left waiting when
    // ClaimRewards runs and the whole set can be reset. The new picks follow the category's own
    // order, not the one left by the completions.
    for (const char* id : {"k1", "k2", "c1"}) Find(*endless, id)->ClaimAwards(false);
    endless->ClaimRewards(false);
    EXPECT_EQ(ActiveIds(*endless), (Ids{"k1", "k2", "c1"}));
    EXPECT_FALSE(endless->IsCompleted());
    EXPECT_EQ(events.find('C'), std::string::npos);
}

TEST_F(Categories, ARestartRestoresTheActiveListAndSkipsAnUnknownSavedId) {
    WriteCategory("cat", "QuestsCategory", {"k1", "a", "b", "c"});
    {
        auto cat = Launch("cat");
        cat->Activate();
        kills->Add(1);
        cat->Disable();
    }
    auto cat = Launch("cat");
    cat->Activate();
    EXPECT_EQ(ActiveIds(*cat), (Ids{"k1", "a", "b"}));
    EXPECT_TRUE(Find(*cat, "k1")->IsCompleted());
    EXPECT_EQ(Find(*cat, "k1")->RemainingUsageCount(), -1);
    EXPECT_EQ(cat->GetCurrentCompletedQuests(), 1);
    Find(*cat, "k1")->ClaimAwards(false);
    EXPECT_EQ(ActiveIds(*cat), (Ids{"a", "b"})) << "the restored quest is claimable";
    // a and b both complete on this change, a first: a moves to the front, then b, so the saved
    // slots are b in 0 and a in 1. Slot 1 is the one overwritten below, which leaves only b.
    kills->Add(100);
    EXPECT_TRUE(Find(*cat, "a")->IsCompleted()) << "restored quests count again";
    cat->Disable();

    PlayerPrefs::SetString("cat_Quest_1", "retired");
    log.Clear();
    auto later = Launch("cat");
    later->Activate();
    EXPECT_EQ(ActiveIds(*later), (Ids{"b"})) << "saved as b (completed last, at the front), then the unknown id";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "<Color=cyan>Quests System : </color>Category : \"cat\" has a saved quest id \"retired\" that names none of "
                             "its quests; it is skipped."));
}

TEST_F(Categories, AQuestCompletingInsideItsActivationIsCountedAndStays) {
    // Kills starts at 0 and the target is 0, so the quest is already complete at the moment it is
    // activated, while the category is still filling its set.
    WriteQuest("t", "QuestSFTargetValue", R"("floatChange": {"type": "Test/Kills", "amount": 0}, "awards": [{"type": "Test/Gems", "amount": 5}])");
    WriteCategory("cat", "QuestsCategory", {"t", "k1"}, R"("maxActiveQuestsCount": 2)");
    auto cat = Launch("cat");
    cat->Activate();
    EXPECT_EQ(ActiveIds(*cat), (Ids{"t", "k1"}));
    EXPECT_TRUE(Find(*cat, "t")->IsCompleted());
    // The completion arrives in the middle of the picking, so the count must not be cleared after
    // it; otherwise one more completion could not reach the target of 2.
    EXPECT_EQ(cat->GetCurrentCompletedQuests(), 1) << "counted toward the new set";
    kills->Add(1);
    EXPECT_TRUE(cat->CanClaimAwards()) << "both quests reached the target of 2";
    Find(*cat, "t")->ClaimAwards(false);
    EXPECT_FLOAT_EQ(gems->GetValue(), 5);
}

TEST_F(Categories, ATimedPeriodEndsAtOneSecondLeftAndPausesWhileRewardsWait) {
    WriteCategory("day", "TimingQuestsCategory", {"k1", "a", "b", "c", "d"},
                  R"("categoryDuration": {"seconds": 3}, "resetTimerOnAllQuestsClaimed": true)");
    auto day = Launch<TimingQuestsCategory>("day");
    Record(*day);
    day->Activate();
    EXPECT_EQ(day->GetRemainingTime().count(), 3);
    EXPECT_EQ(PlayerPrefs::GetString("day_RemainingTime"), "00:00:03");
    day->Tick();
    day->Tick();
    EXPECT_EQ(day->GetRemainingTime().count(), 1);
    // The period ends on the tick that finds 1 second left, not at 0: 3, 2, 1, then a full 3
    // again.
    day->Tick();  // nothing to claim: a new period with new quests
    EXPECT_EQ(ActiveIds(*day), (Ids{"k1", "a", "b"})) << "the unfinished quests were dropped and picked anew";
    EXPECT_EQ(day->GetRemainingTime().count(), 3);
    EXPECT_FALSE(day->IsTimerPaused());

    kills->Add(1);  // k1 completed, unclaimed
    day->Tick();
    day->Tick();
    // This tick finds 1 second left, as before, but k1 is completed and unclaimed. The unfinished
    // a and b are dropped, k1 stays, and the timer holds at 1 until the claim.
    day->Tick();
    EXPECT_TRUE(day->IsTimerPaused()) << "a reward waits: the clock stops";
    EXPECT_EQ(ActiveIds(*day), (Ids{"k1"}));
    day->Tick();
    EXPECT_EQ(day->GetRemainingTime().count(), 1);
    Find(*day, "k1")->ClaimAwards(false);
    EXPECT_FALSE(day->IsTimerPaused()) << "claimed: a new period";
    EXPECT_EQ(day->GetRemainingTime().count(), 3);
    EXPECT_EQ(day->GetActiveQuests().size(), 3u);
    // One N each for the activation, the first period's end and the claim. One completion out of a
    // target of three does not make the category's own rewards claimable, so there is no B.
    EXPECT_EQ(events, "NNN");
}

TEST_F(Categories, TheTimeAwayIsTakenOffOnceAcrossResumesAndRestarts) {
    WriteCategory("day", "TimingQuestsCategory", {"a", "b", "c"}, R"("categoryDuration": {"minutes": 10})");
    {
        auto day = Launch<TimingQuestsCategory>("day");
        day->Activate();
        for (int i = 0; i < 100; ++i) day->Tick();
        // Each tick takes one second off the countdown, and the clock is moved by the same 100
        // seconds, so the end time kept at the pause agrees with the 500 seconds left.
        now += std::chrono::seconds(100);
        day->Pause();
        EXPECT_EQ(day->GetRemainingTime().count(), 500);
    }
    now += std::chrono::seconds(120);  // two minutes away
    // The same two minutes are offered twice, by the moved clock and by the launch clock's pause
    // duration. Taking both off would give 500 - 240 = 260 instead of 380.
    DateTimeManager::pauseDuration = DateTimeManager::TimeSpan(120);
    auto day = Launch<TimingQuestsCategory>("day");
    EXPECT_EQ(day->GetRemainingTime().count(), 380);
    day->Resume();
    EXPECT_EQ(day->GetRemainingTime().count(), 380) << "loading again takes nothing more off";
    day->Disable();
    day->Enable();
    EXPECT_EQ(day->GetRemainingTime().count(), 380);

    now -= std::chrono::hours(5);  // the device clock moved back
    // Against the saved end time, five hours back would leave 18000 + 380 seconds; the result is
    // cut to the period's 600.
    day->Resume();
    EXPECT_EQ(day->GetRemainingTime().count(), 600) << "never more than a whole period";

    // A save from before the end time was kept: the away time of the launch clock, once.
    PlayerPrefs::DeleteKey("day_EndTime");
    PlayerPrefs::SetString("day_RemainingTime", "00:05:00");
    // With no end time saved, the 120 seconds of pauseDuration set above count: 300 - 120 = 180.
    day->Resume();
    EXPECT_EQ(day->GetRemainingTime().count(), 180);
}

TEST_F(Categories, AwayForLongerThanAPeriodEndsItOnceAndABadSavedTimeStartsANewOne) {
    WriteCategory("day", "TimingQuestsCategory", {"a", "b", "c", "d"}, R"("categoryDuration": {"days": 1})");
    {
        auto day = Launch<TimingQuestsCategory>("day");
        day->Activate();
        day->Pause();
    }
    now += std::chrono::hours(50);
    auto day = Launch<TimingQuestsCategory>("day");
    day->Activate();
    // Loading and activating don't end the overdue period themselves: 24 - 50 hours stands as a
    // negative time until the next tick starts a new one.
    EXPECT_EQ(day->GetRemainingTime().count(), -26 * 3600);
    day->Tick();
    EXPECT_EQ(day->GetRemainingTime().count(), 86400) << "one new period, not two";
    EXPECT_EQ(ActiveIds(*day), (Ids{"a", "b", "c"}));
    day->Disable();

    PlayerPrefs::SetString("day_RemainingTime", "tomorrow");
    log.Clear();
    auto bad = Launch<TimingQuestsCategory>("day");
    EXPECT_EQ(bad->GetRemainingTime().count(), 86400);
    EXPECT_EQ(PlayerPrefs::GetString("day_RemainingTime"), "1.00:00:00");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "<Color=cyan>Quests System : </color>Category : \"day\" has a remaining time \"tomorrow\" that does not "
                             "read; a new countdown starts."));
}

TEST_F(Categories, AnArenaCategoryUnlocksOneArenaAcrossRestarts) {
    ChangeQuest("once", "Kills", 1, "Increase", R"("maxUsageCount": 1)");
    WriteCategory("arena", "ArenaQuestsCategory", {"once"}, R"("maxActiveQuestsCount": 1, "rewards": [{"type": "Test/Gems", "amount": 1}])");
    auto unlocks = [&] {
        int n = 0;
        for (const std::string& m : Messages()) n += m == "New Arena Unlocked!";
        return n;
    };
    // Three launches over the same saved keys: the first completes the category and leaves its
    // quest unclaimed, the second claims the quest and the rewards, the third finds a quest whose
    // single use is spent.
    for (int launch = 0; launch < 3; ++launch) {
        auto arena = Launch("arena");
        Record(*arena);
        arena->Activate();
        if (launch == 0) {
            kills->Add(1);
            EXPECT_TRUE(arena->IsCompleted());
        }
        if (launch == 1) {
            EXPECT_TRUE(arena->HasUnclaimedRewards()) << "the unclaimed quest is restored";
            Find(*arena, "once")->ClaimAwards(false);
            arena->ClaimRewards(false);
        }
        if (launch == 2) {
            EXPECT_TRUE(arena->IsCompleted()) << "nothing left to pick completes it again, quietly";
        }
        arena->Disable();
    }
    EXPECT_EQ(unlocks(), 1);
    // The string belongs to the fixture and outlives the launches, so one C means that neither the
    // restore nor the third launch raised the event again.
    EXPECT_EQ(std::count(events.begin(), events.end(), 'C'), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("arena_IsCompleted"), 1);
}

}  // namespace

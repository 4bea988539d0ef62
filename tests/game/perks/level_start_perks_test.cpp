// The level-start perks: when the offer comes (the experience unlock, once per run, the data
// reset), which cards it shows (the hero filter, high priority first, enabled only), the window's
// pause and how it ends: a tap outside, a card through the rewarded ad, or the window going away.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "tests/game/perks/PerksFixture.h"
#include "tests/game/services/AdsFixture.h"

using perkstest::PerksTest;

// Three level loads share one threshold of 10. With 9 the offer stays locked and no unlocked key
// is written at all; with exactly 10 it unlocks, so the comparison is inclusive, and the flag is
// saved as 1.
TEST_F(PerksTest, TheOfferUnlocksOnceTheExperienceIsReachedAndStaysUnlocked) {
    Perks({"A"});
    Run("Exp")->Set(9);
    PlacePerks(10);
    EXPECT_FALSE(Manager()->isUnlocked);
    EXPECT_FALSE(WindowOpen());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(LevelStarterPerksManager::kUnlockedKey));
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    // The fixture keeps a handle to the newest perk object only. Placing another one without
    // leaving first would strand the old manager and selector in the world, where nothing could
    // reach them to destroy them.
    Leave();

    Run("Exp")->Set(10);
    PlacePerks(10);
    EXPECT_TRUE(Manager()->isUnlocked);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelStarterPerksManager::kUnlockedKey, 0), 1);
    EXPECT_EQ(Offered(), std::vector<std::string>{"A"});
    EXPECT_TRUE(WindowOpen());
    Leave();

    // A later run, with the experience spent (a player level-up carries only the remainder).
    engine::PlayerPrefs::SetInt(LevelStarterPerksManager::kUsedKey, 0);
    // Zero is far below the threshold of 10, so only the saved unlocked flag can let this third
    // offer through.
    Run("Exp")->Set(0);
    PlacePerks(10);
    EXPECT_EQ(Offered(), std::vector<std::string>{"A"});
}

TEST_F(PerksTest, OnlyPerksOfTheSelectedHeroOrOfEveryHeroAreOffered) {
    for (const char* card : {"All", "Hero0", "Hero2"}) WriteCard(card);
    WriteContainer({{"All", -1}, {"Hero0", 0}, {"Hero2", 2}});
    struct Case {
        float hero;
        // A set, because the picks are shuffled and their order says nothing about the filter.
        std::set<std::string> offered;
    } cases[] = {
        {0, {"All", "Hero0"}},
        {2, {"All", "Hero2"}},
        {2.9f, {"All", "Hero2"}},  // the selected index is truncated
        {1, {"All"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hero);
        // Clears the used flag so that each hero is tried as if in a fresh run.
        engine::PlayerPrefs::DeleteKey(LevelStarterPerksManager::kUsedKey);
        // The hero has to be set before the object is placed: PlacePerks runs 30 frames, and the
        // picks read below were made during them.
        Run("Hero")->Set(c.hero);
        PlacePerks();
        const std::vector<std::string> offered = Offered();
        EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), c.offered);
        // Comparing sets hides duplicates: All, Hero0, All would equal the expected pair. The
        // size, 3 against 2, gives such a repeat away.
        EXPECT_EQ(offered.size(), c.offered.size());
        Leave();
    }
}

// Two enabled high-priority cards compete with a disabled one and three ordinary ones, listed in
// mixed order so that a pick in container order would fail. With room for two, the high pair has
// to fill both places.
TEST_F(PerksTest, HighPriorityCardsComeFirstAndDisabledCardsAreSkipped) {
    WriteCard("High1", R"("highPriority": true)");
    WriteCard("High2", R"("highPriority": true)");
    WriteCard("HighOff", R"("highPriority": true, "enabledByDefault": false)");
    for (const char* card : {"Low1", "Low2", "Low3"}) WriteCard(card);
    WriteContainer({{"Low1", -1}, {"High1", -1}, {"Low2", -1}, {"HighOff", -1}, {"Low3", -1}, {"High2", -1}});
    std::set<std::string> firstSeen;
    // Twelve runs make a false failure unlikely. If either high card is equally likely to lead,
    // the chance that the same one leads every time is 2 / 4096, about 1 in 2000.
    for (int run = 0; run < 12; ++run) {
        engine::PlayerPrefs::DeleteKey(LevelStarterPerksManager::kUsedKey);
        PlacePerks(0, 2);
        const std::vector<std::string> offered = Offered();
        EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), (std::set<std::string>{"High1", "High2"}));
        // front() on an empty vector is undefined, and the failed EXPECT above does not stop the
        // loop.
        if (!offered.empty()) firstSeen.insert(offered.front());
        Leave();
    }
    EXPECT_EQ(firstSeen.size(), 2u) << "the shuffle decides which high-priority card leads";

    // With a third slot the best ordinary card fills it.
    engine::PlayerPrefs::DeleteKey(LevelStarterPerksManager::kUsedKey);
    PlacePerks(0, 3);
    const std::vector<std::string> offered = Offered();
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(std::set<std::string>(offered.begin(), offered.begin() + 2), (std::set<std::string>{"High1", "High2"}));
    // rfind with position 0 can only match at the very start, so this tests for the prefix "Low".
    // Which of the three ordinary cards fills the place is left open.
    EXPECT_EQ(offered[2].rfind("Low", 0), 0u);
}

// Two cards for three slots show both sides of the filling: slot i takes pick i, and the last slot
// gets nothing. Each icon is named after its card, so the check holds whichever order the shuffle
// gives.
TEST_F(PerksTest, TheWindowShowsOneCardPerSlotAndStopsGameTime) {
    WriteCard("A", R"("icon": "IconA")");
    WriteCard("B", R"("icon": "IconB")");
    WriteContainer({{"A", -1}, {"B", -1}});
    PlacePerks();
    ASSERT_TRUE(WindowOpen());
    EXPECT_TRUE(Selector()->HoldsPause());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    // A time scale of 0 alone would not tell who stopped the game. The active controller id ties
    // the stop to the selector's own request.
    EXPECT_EQ(NorvoKit::TimeMachine::influenceReceiver().activeControllerId, LevelStarterBerksSelector::kTimeScaleId);
    const std::vector<std::string> offered = Offered();
    ASSERT_EQ(offered.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(Selector()->slots[i]->iconImg->sprite, "Icon" + offered[i]);
    EXPECT_EQ(Selector()->slots[2]->iconImg->sprite, "") << "a slot beyond the picked cards stays as it is";
}

// Each card fails for a different reason: one is disabled, the other belongs to hero 3, who is not
// selected. With nothing to show, the selector must not ask for a pause either, or the game would
// stand still with no window to close.
TEST_F(PerksTest, NoWindowOpensWithoutAnEnabledMatchingCard) {
    WriteCard("Off", R"("enabledByDefault": false)");
    WriteCard("Other");
    WriteContainer({{"Off", -1}, {"Other", 3}});
    PlacePerks();
    EXPECT_TRUE(Offered().empty());
    EXPECT_FALSE(WindowOpen());
    EXPECT_FALSE(Selector()->HoldsPause());
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

// A tap on no UI object ends the offer; one on a card does not.
TEST_F(PerksTest, ATapOutsideTheWindowSkipsTheOfferAndSwitchesTheSelectorOff) {
    Perks({"A", "B", "C"});
    PlacePerks();
    ASSERT_TRUE(WindowOpen());
    Tap(ScreenCentre());  // slot 0; no ad service here, so the window stays
    EXPECT_TRUE(WindowOpen());
    EXPECT_TRUE(Selector()->Enabled());
    // The tap on the card is remembered as the selection even though no ad could be shown.
    // Selecting and using are separate steps: the used flag stays false until the offer really
    // ends.
    EXPECT_EQ(Selector()->selectedPerk, Manager()->GetPickedPerks()[0]);
    EXPECT_FALSE(Manager()->isUsed);

    Tap(Corner());
    EXPECT_FALSE(WindowOpen());
    EXPECT_TRUE(Manager()->isUsed);
    // The flag has to reach the saved preferences as well as the manager, because the manager is
    // destroyed with the level and the next one starts from what was saved.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelStarterPerksManager::kUsedKey, 0), 1);
    EXPECT_FALSE(Selector()->Enabled());
    EXPECT_FALSE(Selector()->HoldsPause());
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_EQ(Run("Target")->GetValue(), 0) << "skipping applies nothing";
    Leave();

    // Reloading the level in the same run offers nothing.
    PlacePerks();
    // This manager belongs to a newly placed object, so it can only know of the earlier skip from
    // the saved flag.
    EXPECT_TRUE(Manager()->isUsed);
    EXPECT_FALSE(WindowOpen());
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

// The selector listens for taps even while no window is open. Here the threshold is 50 and no
// experience was given, yet the first tap on no UI object marks the offer used and switches the
// selector off.
TEST_F(PerksTest, WithTheOfferLockedTheFirstTapOutsideStillUsesIt) {
    Perks({"A"});
    PlacePerks(50);
    ASSERT_FALSE(WindowOpen());
    Tap(Corner());
    EXPECT_TRUE(Manager()->isUsed);
    EXPECT_FALSE(Selector()->Enabled());
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(PerksTest, TheRunsDataResetOffersAgainAndGivesTheCardsTheirChargesBack) {
    Perks({"A"});
    PlacePerks();
    // Rewards the card directly, without an ad, which takes its counter down to 0; closing the
    // window is then a separate call.
    Manager()->GetPickedPerks()[0]->Reward();
    Selector()->ClosePerksWindow();
    ASSERT_EQ(Loaded("A")->GetUsageCounter(), 0);
    // Both resets come before the level is left, so the object placed next finds the flag cleared
    // and the card charged again.
    Manager()->ResetData();
    Container()->ResetData();
    EXPECT_FALSE(Manager()->isUsed);
    // The fallback is 1, so a missing key would fail here: the reset has to store a 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(LevelStarterPerksManager::kUsedKey, 1), 0);
    Leave();
    PlacePerks();
    EXPECT_EQ(Loaded("A")->GetUsageCounter(), 1);
    EXPECT_EQ(Offered(), std::vector<std::string>{"A"});
    EXPECT_TRUE(WindowOpen());
}

// The window's pause never outlives it: switched off, its object deactivated or destroyed, the
// selector removes its "levelStarterPerks" request.
TEST_F(PerksTest, ThePauseIsReleasedWhenTheSelectorGoesAway) {
    Perks({"A"});
    enum class Away { Disabled, Deactivated, Destroyed };
    for (Away away : {Away::Disabled, Away::Deactivated, Away::Destroyed}) {
        SCOPED_TRACE(static_cast<int>(away));
        engine::PlayerPrefs::DeleteKey(LevelStarterPerksManager::kUsedKey);
        PlacePerks();
        // Without a proven pause at this point, the time scale of 1 expected below would show
        // nothing.
        ASSERT_EQ(engine::Time::TimeScale(), 0);
        switch (away) {
            case Away::Disabled: Selector()->SetEnabled(false); break;
            case Away::Deactivated: PerksObject()->SetActive(false); break;
            // Needs no step of its own, since Leave below destroys the object in every pass.
            case Away::Destroyed: break;
        }
        Leave();
        EXPECT_EQ(engine::Time::TimeScale(), 1);
        EXPECT_NE(NorvoKit::TimeMachine::influenceReceiver().activeControllerId, LevelStarterBerksSelector::kTimeScaleId);
        // The handle no longer resolves once the object is destroyed, so the fixture returns null
        // instead of a stale pointer.
        EXPECT_EQ(Manager(), nullptr);
    }
}

// The two limits are handled differently: a count of 0 is raised to 1, while 4 picks for 3 slots
// are kept and only the surplus card goes unseen. Both leave a message, and the window still
// opens.
TEST_F(PerksTest, BadCountsAreReported) {
    Perks({"A", "B", "C", "D"});
    PlacePerks(0, 0);
    EXPECT_THAT(Messages(), ::testing::Contains(
                                "LevelStarterPerksManager: maxPerksToPick is 0; an offer shows at least one card, so 1 is used"));
    EXPECT_EQ(Offered().size(), 1u);
    Leave();
    engine::PlayerPrefs::DeleteKey(LevelStarterPerksManager::kUsedKey);
    PlacePerks(0, 4);
    EXPECT_THAT(Messages(), ::testing::Contains(
                                "LevelStarterBerksSelector: 4 perks picked for 3 slots; the cards beyond the slots are not shown"));
    EXPECT_TRUE(WindowOpen());
}

// ---- through the ad service's stand-in --------------------------------------------------------

namespace {

// The same perk helpers on top of the ad fixture, so a tap on a card reaches an ad service that
// can play, fail or have nothing to show.
class PerksAdTest : public perkstest::PerksOn<adstest::AdsTest> {
protected:
    // Boots with the given ad SDK settings, enters the level and waits for the window; an empty
    // adSdk leaves those settings out. The card and container must exist before PlacePerks loads
    // them. A failed ASSERT leaves only this helper, not the calling test.
    void Start(const std::string& adSdk = "") {
        std::map<std::string, std::string> platform = {{"HeaderBiddingSettings", "\"neverInitializes\": true"}};
        if (!adSdk.empty()) platform["AdSdkSettings"] = adSdk;
        Boot({}, platform);
        ASSERT_TRUE(Ready());
        EnterLevel();
        WriteCard("A", R"("unlockValue": 5)");
        WriteContainer({{"A", -1}});
        PlacePerks();
        ASSERT_TRUE(rt.RunUntil([&] { return WindowOpen(); }));
    }
};

}  // namespace

// The order matters: the ad appears first, and the window closes only after it. The card's
// unlockValue of 5 then shows up in Target, which started at 0.
TEST_F(PerksAdTest, AWatchedAdAppliesTheCardReportsItAndClosesTheWindow) {
    Start();
    Tap(ScreenCentre());
    EXPECT_EQ(Sdk()->FullScreenAd().placement, "rewarded-level_start_perk");
    ASSERT_TRUE(rt.RunUntil([&] { return !WindowOpen(); }));
    EXPECT_EQ(Run("Target")->GetValue(), 5);
    EXPECT_EQ(Loaded("A")->GetUsageCounter(), 0) << "the card's charge is used";
    EXPECT_TRUE(Manager()->isUsed);
    // The analytics line may reach its file some frames after the window has closed, so the test
    // waits for it.
    ASSERT_TRUE(rt.RunUntil([&] { return !LinesWith("analytics.jsonl", "event", "level_start_perk").empty(); }));
    EXPECT_NE(LinesWith("analytics.jsonl", "event", "level_start_perk").back().find("\"A\""), std::string::npos);
    // The ad has a pause of its own, so the time scale is read only once that is over as well.
    rt.RunUntil([] { return !adstest::AdsTest::Paused(); });
    rt.Frames(2);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(PerksAdTest, AFailedAdLeavesTheWindowOpenForAnotherChoice) {
    Start("\"displayFails\": true");
    Tap(ScreenCentre());
    // Nothing is expected to happen, so there is no condition to wait for. A fixed stretch of
    // frames gives a wrong close or reward time to show.
    rt.Frames(60);
    EXPECT_TRUE(WindowOpen());
    EXPECT_FALSE(Manager()->isUsed);
    EXPECT_EQ(Run("Target")->GetValue(), 0);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
}

// With no fill the tap on the card has no ad to start, so offer, number and window stay as they
// were. The player is not trapped, though: the corner tap still ends the offer.
TEST_F(PerksAdTest, NoAdReadyLeavesTheWindowOpen) {
    Start("\"fill\": false");
    Tap(ScreenCentre());
    rt.Frames(30);
    EXPECT_TRUE(WindowOpen());
    EXPECT_FALSE(Manager()->isUsed);
    EXPECT_EQ(Run("Target")->GetValue(), 0);
    Tap(Corner());
    EXPECT_FALSE(WindowOpen()) << "a tap outside still skips";
}

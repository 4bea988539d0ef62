// The extra-upgrade offer: its cadence over the cards taken, the block while level-ups are owed,
// which pool cards it may propose, and the rewarded ad: a completed one applies the card without
// a new offer and reports it, a failed one leaves the offer open, cancel applies nothing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "tests/game/rewards/awards/AwardsFixture.h"
#include "tests/game/services/AdsFixture.h"

namespace {

// The tests drive the offer through the manager's Reward with notify on, the call that the cadence
// counts. Stat cards add 1 to Run/Target and Extra adds 100, so the total tells which cards were
// applied.
class ExtraUpgradeTest : public awardstest::AwardsTest {
protected:
    // Four unlimited stat cards the tests take with notify, and the pool card "Extra".
    AwardsManager* Place(const std::vector<std::string>& pool = {"Extra"}) {
        std::vector<std::string> stats;
        for (int i = 0; i < 4; ++i) {
            stats.push_back("S" + std::to_string(i));
            WriteCard(stats.back(), R"("maxUsageCount": -1)");
        }
        WriteCategory("Stats", stats);
        WriteCard("Extra", R"("maxUsageCount": -1, "unlockValue": 100)");
        return PlaceAwards({"Stats"}, "", pool);
    }
    // Takes `n` cards as the level-up menu does; the number of offers opened meanwhile.
    int Take(int n) {
        // Only a change from closed to open is counted. An offer that was open before the call
        // does not count, though it is still closed afterwards.
        int opened = 0;
        for (int i = 0; i < n; ++i) {
            const bool before = Offer()->IsOffering();
            Manager()->Reward(Loaded("S0"), true);
            opened += !before && Offer()->IsOffering();
            // Closing at once lifts the pause and lets the next reward be judged from a closed
            // offer, so one call can run through several cadences.
            if (Offer()->IsOffering()) Offer()->HideUIEG();
        }
        return opened;
    }
};

}  // namespace

TEST_F(ExtraUpgradeTest, TheFirstOfferFollowsTheThirdCardAndTheNextThreeMore) {
    Place();
    ASSERT_NE(Offer(), nullptr);
    EXPECT_EQ(Take(2), 0);
    Manager()->Reward(Loaded("S0"), true);
    // The third reward is given by hand because Take would close the offer before it could be
    // looked at.
    ASSERT_TRUE(Offer()->IsOffering());
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_EQ(Offer()->awardSlot->iconImg->sprite, "Extra");
    rt.Frames(30);
    EXPECT_TRUE(Offer()->uieg->IsVisible());
    Offer()->cancelBtn->Press();
    EXPECT_FALSE(Offer()->IsOffering());
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_EQ(Run("Target")->GetValue(), 3) << "cancel applies nothing";
    EXPECT_EQ(Take(2), 0);
    EXPECT_EQ(Take(1), 1) << "three rewards after the last offer";

    // The extra card raises the upgrades count, but counts for no offer and opens none.
    Manager()->Reward(Loaded("S0"), true);
    // The offer closed in the last Take restarted the count. This is the second reward since then,
    // and the one below is the third, which opens the offer again.
    Manager()->Reward(Loaded("S0"), true);
    ASSERT_EQ(Take(0), 0);
    Manager()->Reward(Loaded("S0"), true);
    ASSERT_TRUE(Offer()->IsOffering());
    const float upgrades = Run("Upgrades")->GetValue();
    // The success handler is called directly, so the effect of a completed ad is checked here
    // without the ad service.
    Offer()->OnRVSuccess();
    EXPECT_FALSE(Offer()->IsOffering());
    EXPECT_EQ(Run("Upgrades")->GetValue(), upgrades + 1);
    // The extra card raised the upgrades count but left this one at 0. Two more rewards therefore
    // stay quiet and the third opens an offer.
    EXPECT_EQ(Offer()->curUpgradeBetweenOffersCount, 0);
    EXPECT_EQ(Take(2), 0);
    EXPECT_EQ(Take(1), 1);
}

TEST_F(ExtraUpgradeTest, ARewardWhileLevelUpsAreOwedOpensNothingButStillCounts) {
    Place();
    EXPECT_EQ(Take(2), 0);
    // One owed level-up holds the offer back at the third reward. The reward is counted all the
    // same, so once the queue is empty the fourth opens the offer at once instead of starting a
    // new round of three.
    Giver()->levelsQueue = 1;
    EXPECT_EQ(Take(1), 0);
    Giver()->levelsQueue = 0;
    EXPECT_EQ(Take(1), 1);
}

TEST_F(ExtraUpgradeTest, OnlyEnabledAvailableCardsWithChargesAndRoomUnderTheirCapAreProposed) {
    // Good meets every demand, and each card below fails for one reason of its own: not enabled,
    // condition unmet, no charges left, cap counter full, or already unlocked by an earlier save.
    WriteCard("Good", R"("maxUsageCount": -1)");
    WriteCard("Disabled", R"("enabledByDefault": false)");
    WriteCard("Unmet", R"("conditions": [{"Type": "Run/Gate", "Operation": "Equals", "Value": 5}])");
    WriteCard("Empty", R"("maxUsageCount": 2)");
    WriteCard("Full", R"("capCounterSF": "Run/Cap")");
    WriteCard("UnlockedEarlier", R"("conditions": [{"Type": "Run/Gate", "Operation": "Equals", "Value": 0}])");
    // The saved state is written before Place, so the cards are set up with it. Empty may be used
    // twice but has 0 charges left, and UnlockedEarlier carries its unlocked mark.
    engine::PlayerPrefs::SetInt("Empty_COUNTER_AWARD", 0);
    engine::PlayerPrefs::SetInt("UnlockedEarlier_UNLOCKED_AWARD", 1);
    Run("Cap")->Set(2);
    Place({"Good", "Disabled", "Unmet", "Empty", "Full", "UnlockedEarlier"});
    std::set<std::string> proposed;
    // One offer proposes one card, so a wrong candidate could be missed in a single round. Twelve
    // rounds are gathered into a set, which must end up holding Good alone.
    for (int offer = 0; offer < 12; ++offer) {
        // Each round takes exactly three rewards, two quiet ones and the one that opens. This
        // holds because closing the offer starts the count afresh.
        EXPECT_EQ(Take(2), 0);
        Manager()->Reward(Loaded("S0"), true);
        ASSERT_TRUE(Offer()->IsOffering());
        proposed.insert(Offer()->currAward->Name());
        Offer()->HideUIEG();
    }
    EXPECT_EQ(proposed, std::set<std::string>{"Good"});
}

TEST_F(ExtraUpgradeTest, WithoutACandidateNoOfferOpensAndTheNextRewardTriesAgain) {
    WriteCard("Later", R"("conditions": [{"Type": "Run/Gate", "Operation": "Equals", "Value": 1}])");
    Place({"Later"});
    // The third reward is due for an offer but finds no card whose condition holds. The count is
    // not restarted by this, so a single reward is enough once Run/Gate becomes 1.
    EXPECT_EQ(Take(3), 0);
    Run("Gate")->Set(1);
    EXPECT_EQ(Take(1), 1);
}

TEST_F(ExtraUpgradeTest, SwitchedOffWhileOfferingItLiftsThePauseAndStopsCounting) {
    Place();
    Take(2);
    Manager()->Reward(Loaded("S0"), true);
    ASSERT_EQ(engine::Time::TimeScale(), 0);
    RVExtraUpgrade* offer = Offer();
    // Switching the object off must release the pause, or the game would stay at time scale 0 with
    // no button left to lift it. Switching it on again does not bring the listener back.
    offer->GetGameObject()->SetActive(false);
    offer->GetGameObject()->SetActive(true);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_EQ(Manager()->OnReward.ListenerCount(), 0u);
}

// ---- through the ad service's stand-in --------------------------------------------------------

namespace {

// The bidder never starts: the direct ad paths.
std::map<std::string, std::string> NoBidder(const std::string& adSdk = "") {
    // Each value is a piece of JSON, the members without their braces, stored under the name of
    // the settings it changes.
    std::map<std::string, std::string> platform = {{"HeaderBiddingSettings", "\"neverInitializes\": true"}};
    if (!adSdk.empty()) platform["AdSdkSettings"] = adSdk;
    return platform;
}

class ExtraUpgradeAdTest : public awardstest::AwardsOn<adstest::AdsTest> {
protected:
    // The order matters: the services must be ready and the level entered before the cards are
    // placed. Three rewards then open the offer, and the tests begin with its ad button ready to
    // press.
    void Start(const std::map<std::string, std::string>& platform) {
        Boot({}, platform);
        ASSERT_TRUE(Ready());
        EnterLevel();
        WriteCard("S0", R"("maxUsageCount": -1)");
        WriteCategory("Stats", {"S0"});
        WriteCard("Extra", R"("maxUsageCount": -1, "unlockValue": 100)");
        PlaceAwards({"Stats"}, "", {"Extra"});
        // Added before the three rewards, so it has counted 3 when Start returns. A later reward
        // with notify on would raise it to 4.
        Manager()->OnReward.AddListener([this] { ++notified; });
        for (int i = 0; i < 3; ++i) Manager()->Reward(Loaded("S0"), true);
        ASSERT_TRUE(Offer()->IsOffering());
        // The button takes no click until the offer has shown and an ad can be asked for, so both
        // are waited for.
        ASSERT_TRUE(rt.RunUntil([&] { return Offer()->uieg->IsVisible() && Offer()->rvBtn->IsInteractable(); }));
    }
    int notified = 0;
};

}  // namespace

TEST_F(ExtraUpgradeAdTest, ACompletedAdAppliesTheCardWithoutANewOfferAndReportsIt) {
    Start(NoBidder());
    Offer()->rvBtn->Press();
    EXPECT_EQ(Sdk()->FullScreenAd().placement, "rewarded-extra_upgrade");
    ASSERT_TRUE(rt.RunUntil([&] { return !Offer()->IsOffering(); }));
    // Three stat cards gave 3 and Extra adds its 100. The upgrades count goes from 3 to 4, since
    // the extra card is an upgrade like the others.
    EXPECT_EQ(Run("Target")->GetValue(), 103);
    EXPECT_EQ(Run("Upgrades")->GetValue(), 4);
    EXPECT_EQ(notified, 3) << "the extra card does not notify";
    // The record reaches the file some frames after the offer closes, so the line is waited for
    // before it is parsed.
    ASSERT_TRUE(rt.RunUntil([&] { return !LinesWith("analytics.jsonl", "event", "extra_upgrade").empty(); }));
    auto record = nlohmann::json::parse(LinesWith("analytics.jsonl", "event", "extra_upgrade").back());
    EXPECT_EQ(record.dump().find("\"Extra\"") != std::string::npos, true) << record.dump();
    // The ad holds a pause of its own. The time scale says something about the offer only after
    // that one has ended.
    rt.RunUntil([] { return !adstest::AdsTest::Paused(); });
    rt.Frames(5);
    EXPECT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(ExtraUpgradeAdTest, AFailedAdLeavesTheOfferOpenUntilCancelled) {
    Start(NoBidder("\"displayFails\": true"));
    Offer()->rvBtn->Press();
    // A second's worth of frames lets the failure come back. Neither the card nor the closing may
    // follow from it, so the pause stays as well.
    rt.Frames(60);
    EXPECT_TRUE(Offer()->IsOffering());
    EXPECT_EQ(Run("Target")->GetValue(), 3);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    Offer()->cancelBtn->Press();
    EXPECT_FALSE(Offer()->IsOffering());
    EXPECT_EQ(Run("Target")->GetValue(), 3);
    EXPECT_EQ(Run("Upgrades")->GetValue(), 3);
}

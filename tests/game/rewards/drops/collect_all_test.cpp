// The rewarded collect-all offers: the loot offer's check, show and cooldown cycle on game time
// and its hiding on a recount; only lying units counted and credited once; the pools' own lists
// left alone; the skull offer on the wave's start delay. The ad path itself runs over the ad
// stand-in: a rewarded close collects, a failed display leaves the offer up.

#include "level/modes/EnemiesHandler.h"
#include "level/run/LevelManager.h"
#include "rewards/drops/RVLootCollection.h"
#include "tests/game/rewards/drops/OffersFixture.h"
#include "tests/game/rewards/loot/LootFixture.h"

namespace {

// A hero with a loot collector is built from generated templates, an offer is spawned from a
// template of its own, loot units are laid out beside the hero, and frames are stepped until the
// offer's checks have run. The tests read the result in two places: whether the offer's button
// element is visible, and what the units paid into the coin and experience values. The first
// fixture calls the reward method directly. The second puts an offer into a booted level and goes
// through the ad service, so it must add the offer before it boots.
class CollectAllTest : public loottest::LootTest {
protected:
    void SetUp() override {
        LootTest::SetUp();
        rt.WriteResource("Loot Data/RedSkull.asset.json", R"({"type": "LootData", "poolID": "weapon3",
            "floatChange": {"type": "Run/Exp", "amount": 1}})");
        // Loaded again after the red skull's asset is written, so that the new kind is among the
        // loot data.
        DroppedLootHandler::LoadAllLootData();
        // The detection radius is half a unit while the tests lay loot at an x of 5 or more, or at
        // -5, so units fly only when a test or the offer sends them.
        rt.WriteResource("Heroes/Player.template.json", R"({"root": {"name": "Hero", "layer": 8, "components": [
            {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false},
            {"type": "LootCollector", "collectPoint": "", "detectionRadius": 0.5,
             "normalCollectionEasing": {"Easing": "Linear"}, "bulkCollectionEasing": {"Easing": "Linear"}},
            {"type": "Player", "lootCollector": ""}]}})");
        engine::GameObject* hero = engine::Instantiate(engine::Resources::LoadTemplate("Heroes/Player"));
        // No level is entered here, so the hero is put into the level manager's static handles by
        // hand.
        LevelManager::player = engine::Handle<Player>(hero->GetComponent<Player>());
        LevelManager::playerHealthy = engine::Handle<NorvoKit::Healthy>(hero->GetComponent<HealthyTarget>());
        collector = hero->GetComponent<LootCollector>();
    }
    // The offer with a button element; `fields` are more offer fields.
    template <class T>
    T* Offer(const std::string& type, const std::string& fields) {
        // Each offer gets a numbered path because a template is loaded once per path: with a
        // shared path, a second offer would come up with the fields of the first.
        const std::string n = std::to_string(++count_);
        rt.WriteResource("Offers/O" + n + ".template.json", R"({"root": {"name": "Offer", "components": [
            {"type": "UI.RectTransform"}, {"type": "UI.UIElement", "startVisible": false},
            {"type": ")" + type + R"(", )" + fields + "}]}}");
        T* offer = engine::Instantiate(engine::Resources::LoadTemplate("Offers/O" + n))->template GetComponent<T>();
        rt.Frames(1);
        return offer;
    }
    static bool Visible(engine::Component* offer) { return offer->GetComponent<engine::UIElement>()->IsVisible(); }
    void LyingCoins(int n) {
        // Units lie 0.1 apart from x = 5. A second call starts at 5 again, so units may share a
        // spot; they still count one by one.
        for (int i = 0; i < n; ++i) Lying(coin, {5.0f + 0.1f * static_cast<float>(i), 0, 5});
    }
    // Sixty frames make a second. Adding 0.5 before the cast rounds to the nearest frame, so a
    // product just under a whole number does not lose one: 0.55 s gives 33 frames.
    void Seconds(float s) { rt.Frames(static_cast<int>(s * 60 + 0.5f)); }

    LootCollector* collector = nullptr;
};

TEST_F(CollectAllTest, TheLootOfferChecksShowsAndCoolsDownOnGameTime) {
    auto* offer = Offer<RVLootCollection>("RVLootCollection", R"("minLootOnGround": 15, "nonAutoCollectedLootIds": [])");
    LyingCoins(12);
    // The extra 0.1 s puts every later look just past a check: the checks come at about 10 s and
    // 20 s, the looks at 10.1 s and 20.1 s.
    Seconds(10.1f);
    EXPECT_FALSE(Visible(offer)) << "12 of 15";
    LyingCoins(13);
    Seconds(10);
    ASSERT_TRUE(Visible(offer)) << "the next check, 10 s later, counts what lies then";
    EXPECT_EQ(offer->LootCount(), 25u);
    // Counted from the show at about 20 s: this look is at 39.9 s, the next at 40.3 s, past the
    // hiding at 40 s. The last two fall at 99.3 s and 100.5 s, on either side of the check at 100
    // s.
    Seconds(19.8f);
    EXPECT_TRUE(Visible(offer));
    Seconds(0.4f);
    EXPECT_FALSE(Visible(offer)) << "hidden 20 s after the show";
    Seconds(59);
    EXPECT_FALSE(Visible(offer));
    Seconds(1.2f);
    EXPECT_TRUE(Visible(offer)) << "the next check 80 s after the show";
}

TEST_F(CollectAllTest, AShownLootOfferHidesOnTheRecountOnceFewUnitsLie) {
    auto* offer = Offer<RVLootCollection>("RVLootCollection", R"("minLootOnGround": 15, "checkInterval": 0.1, "nonAutoCollectedLootIds": [])");
    LyingCoins(25);
    Seconds(0.2f);
    ASSERT_TRUE(Visible(offer));
    auto units = TakenUnits("coin");
    std::vector<engine::Handle<engine::Collider>> most;
    // Sending 16 of the 25 leaves 9, one below the hiding count that applies when the offer's
    // fields do not set it.
    for (size_t i = 0; i < 16; ++i) most.emplace_back(units[i]);
    collector->CollectLoot(most);
    Seconds(0.55f);
    EXPECT_FALSE(Visible(offer)) << "9 left, below 10";
}

TEST_F(CollectAllTest, FlyingUnitsAreNeitherCountedNorCreditedTwiceAndThePoolsListsStay) {
    auto* offer = Offer<RVLootCollection>("RVLootCollection", R"("minLootOnGround": 5, "checkInterval": 0.1,
        "nonAutoCollectedLootIds": ["skull"])");
    LyingCoins(10);
    Lying(skull, {-5, 0, 5});
    auto units = TakenUnits("coin");
    collector->CollectLoot({engine::Handle<engine::Collider>(units[0]), engine::Handle<engine::Collider>(units[1])});
    Seconds(0.2f);
    ASSERT_TRUE(Visible(offer));
    EXPECT_EQ(offer->LootCount(), 9u) << "eight coins and the skull lie; two coins fly";
    // Called directly, as if the ad had been rewarded. Two coins are already flying to the hero;
    // were they collected again, the coin value below would end at 12 and not 10.
    offer->OnRVSuccess();
    EXPECT_EQ(Taken("coin"), 10u) << "the pool's list keeps every unit until each arrives";
    EXPECT_FALSE(Visible(offer));
    Seconds(3);
    EXPECT_EQ(coins->GetValue(), 10) << "each coin once";
    EXPECT_EQ(exp->GetValue(), 1);
    EXPECT_EQ(Taken("coin"), 0u);
}

TEST_F(CollectAllTest, TheSkullOfferFollowsTheWaveDelayAndRecountsButOutlivesItsBar) {
    rt.WriteResource("Level/Director.template.json",
                     R"({"root": {"name": "Director", "components": [{"type": "WavesHandler", "playOnStart": false}]}})");
    // The director does not play by itself, so the waves' starts and ends come only from the
    // events invoked below.
    auto* director = engine::Instantiate(engine::Resources::LoadTemplate("Level/Director"))->GetComponent<EnemiesHandler>();
    auto* offer = Offer<RVSkullsCollection>("RVSkullsCollection", R"("minSkullsOnGround": 12, "hidingSkullsCount": 10,
        "skullsPoolId": "skull", "redSkullsPoolId": "weapon3")");
    for (int i = 0; i < 10; ++i) Lying(skull, {5, 0, 1.0f + 0.2f * static_cast<float>(i)});
    director->OnWaveStartedTimer.Invoke(2, 0.005f);
    rt.Frames(2);
    EXPECT_FALSE(Visible(offer)) << "no offer for a delay under 0.01 s";
    // The red skull is set out step by step: taken from its pool, placed, given its data, then
    // activated. With the skull added after it, 12 units lie, exactly the minimum.
    engine::Collider* red = pools->RequestLootUnit("weapon3").Get();
    red->GetTransform()->SetPosition({-5, 0, 5});
    DroppedLootHandler::InitializeLoot(red, engine::Resources::Load<LootData>("Loot Data/RedSkull"));
    DroppedLootHandler::ActivateLoot(red);
    Lying(skull, {5, 0, -3});
    director->OnWaveStartedTimer.Invoke(2, 2.0f);
    rt.Frames(2);
    ASSERT_TRUE(Visible(offer)) << "11 skulls and a red one";
    Seconds(3);
    EXPECT_TRUE(Visible(offer)) << "the bar ran out; the offer waits for the wave";
    director->OnWaveCompletedTimer.Invoke(2);
    EXPECT_FALSE(Visible(offer));

    // The same 12 units still lie, so a new wave's delay brings the offer back after the completed
    // wave hid it.
    director->OnWaveStartedTimer.Invoke(3, 5.0f);
    rt.Frames(2);
    ASSERT_TRUE(Visible(offer));
    auto units = TakenUnits("skull");
    // Three skulls fly off, leaving eight and the red one.
    collector->CollectLoot({engine::Handle<engine::Collider>(units[0]), engine::Handle<engine::Collider>(units[1]),
                            engine::Handle<engine::Collider>(units[2])});
    Seconds(0.55f);
    EXPECT_FALSE(Visible(offer)) << "9 left below 10 at the recount";
    // The offer is hidden by now, yet the reward still collects the 9 lying units; with the 3 sent
    // before, that makes 12 experience.
    offer->OnRVSuccess();
    Seconds(3);
    EXPECT_EQ(exp->GetValue(), 12) << "every skull of both kinds once";
}

// The offer's button asks the ad service; only the reward collects.
class CollectAllAdTest : public offerstest::OffersTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CollectAllAdTest, OnlyARewardedCloseCollectsAndAFailedAdLeavesTheOfferUp) {
    const bool fails = GetParam();
    // A hiding count of 0 keeps the recount from hiding an offer over a single coin, so the
    // visibility at the end depends on the ad's outcome alone.
    Offer(R"({"name": "Offer", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElement", "startVisible": false},
        {"type": "RVLootCollection", "minLootOnGround": 1, "hidingLootCount": 0, "checkInterval": 0.1,
         "nonAutoCollectedLootIds": []}]})");
    // Interstitial times of 1000 s keep those ads out of the test. The rewarded ad lasts 0.5 s,
    // well inside the 90 frames waited after it is asked for.
    Play({.interstitialStartTime = 1000, .interstitialTimer = 1000},
         {{"HeaderBiddingSettings", "\"neverInitializes\": true"}, {"AdSdkSettings", fails ? "\"displayFails\": true" : "\"testAdDuration\": 0.5"}});
    auto* offer = Find("Offer")->GetComponent<RVLootCollection>();
    engine::Collider* c = GlobalPools::Instance->RequestLootUnit("coin").Get();
    c->GetTransform()->SetPosition({6, 0, 6});
    DroppedLootHandler::InitializeLoot(c, engine::Resources::Load<LootData>("Loot Data/Coin"));
    DroppedLootHandler::ActivateLoot(c);
    rt.Frames(12);
    ASSERT_TRUE(offer->GetBtnUIE()->IsVisible());
    std::string placement;
    ads->RewardedAd.AddListener([&](std::string source, std::string) { placement = source; });
    offer->ShowAd();
    rt.Frames(90);
    EXPECT_FALSE(Sdk()->FullScreenAd().showing);
    // A failed display must leave the button up and a reward must take it away, so visibility
    // equals the parameter in both cases.
    EXPECT_EQ(offer->GetBtnUIE()->IsVisible(), fails);
    if (!fails) {
        EXPECT_NE(placement.find("collect_all_loot"), std::string::npos) << placement;
    }
}

INSTANTIATE_TEST_SUITE_P(Offers, CollectAllAdTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "FailedDisplay" : "Rewarded"); });

}  // namespace

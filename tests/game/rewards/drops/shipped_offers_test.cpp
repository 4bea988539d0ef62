// The shipped first arena, headless: the ad break comes through the supply crate (the self-closing
// test ad, then the crate's loot), a treasure chest carried by a spawned enemy opens on its screen
// and closes back to the fight, and the collect-all offer is watched through a rewarded ad.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/platform/AdMediationSdk.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "kit/pools/GlobalPools.h"
#include "combat/health/HealthyTarget.h"
#include "level/enemies/Enemy.h"
#include "rewards/drops/CrateDropper.h"
#include "rewards/drops/RVLootCollection.h"
#include "rewards/drops/TreasureChestSpawner.h"
#include "services/ads/OrlumAdsManager.h"
#include "support/ShippedGame.h"

namespace {

class ShippedOffers : public ::testing::Test {
protected:
    ~ShippedOffers() override { engine::PlatformOverrides::Current() = {}; }
};

TEST_F(ShippedOffers, Level1HasItsAdBreakAChestAndACollectAllOffer) {
    std::string error;
    engine::PlatformSwitches switches;
    switches.consent = "accept";
    switches.adFill = "on";
    ASSERT_TRUE(engine::ApplyPlatformSwitches(switches, error)) << error;
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    std::ofstream(std::filesystem::path(engine::Application::PersistentDataPath()) / "remote-config.json")
        << R"({"interstitialsEnabled": true, "interstitialStartTime": 0, "interstitialTimer": 12, "bannersEnabled": true})";
    rt.Launch();
    for (int i = 0; i < 20 * 60 && engine::SceneManager::GetActiveScene().name != "Level1"; ++i) rt.RunFrames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    engine::World* world = engine::World::Current();
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    ASSERT_NE(ads, nullptr);

    // The ad break: the crate falls, the ad plays and closes itself, the loot comes.
    CrateDropper* crate = world->FindObjectOfType<CrateDropper>();
    ASSERT_NE(crate, nullptr);
    int shown = 0;
    ads->InterstitialAd.AddListener([&](std::string, std::string) { ++shown; });
    for (int i = 0; i < 40 * 60 && (crate->RewardsGiven() == 0 || shown == 0); ++i) rt.RunFrames(1);
    EXPECT_GE(crate->RewardsGiven(), 1);
    EXPECT_EQ(shown, 1) << "the interstitial of the ad break";
    for (int i = 0; i < 10 * 60 && crate->IsCrateOut(); ++i) rt.RunFrames(1);
    EXPECT_FALSE(crate->IsCrateOut());
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    // A chest: the next spawn carries it; its death throws it; the chest opens on its screen.
    TreasureChestSpawner* chests = TreasureChestSpawner::Instance.Get();
    ASSERT_NE(chests, nullptr);
    chests->remainingCooldown = 0;
    for (int i = 0; i < 30 * 60 && !chests->targetEnemy; ++i) rt.RunFrames(1);
    ASSERT_TRUE(chests->targetEnemy) << "a spawned enemy carries the chest";
    chests->targetEnemy->GetHealthyTarget()->TakeDamage(100000, true, false);
    ASSERT_TRUE(chests->chestAlive);
    rt.RunFrames(60);  // landed
    chests->CollectChest();
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    for (int i = 0; i < 5 * 60 && !chests->itemsUIEG->IsVisible(); ++i) rt.RunFrames(1);
    ASSERT_TRUE(chests->itemsUIEG->IsVisible()) << "the opening shows the contents on real time";
    int filled = 0;
    for (auto& slot : chests->itemSlots) filled += slot->GetGameObject()->ActiveSelf() ? 1 : 0;
    EXPECT_GE(filled, 1) << "the coins layer always yields";
    chests->CloseChestUI();
    rt.RunFrames(2);
    EXPECT_EQ(engine::Time::TimeScale(), 1);

    // The collect-all offer, watched.
    RVLootCollection* offer = world->FindObjectOfType<RVLootCollection>();
    ASSERT_NE(offer, nullptr);
    offer->minLootOnGround = 1;
    offer->hidingLootCount = 0;
    offer->cooldownTimer = 0;
    for (int i = 0; i < 30 * 60 && !offer->GetBtnUIE()->IsVisible(); ++i) rt.RunFrames(1);
    ASSERT_TRUE(offer->GetBtnUIE()->IsVisible());
    std::string placement;
    ads->RewardedAd.AddListener([&](std::string source, std::string) { placement = source; });
    offer->ShowAd();
    for (int i = 0; i < 20 * 60 && placement.empty(); ++i) rt.RunFrames(1);
    EXPECT_NE(placement.find("collect_all_loot"), std::string::npos) << placement;
    rt.RunFrames(5);
    EXPECT_FALSE(offer->GetBtnUIE()->IsVisible());
}

// Every layer of a chest may yield at once; an item or card past the last slot is never given.
TEST(ShippedChest, HasASlotForEveryLayerThatCanYield) {
    test::ShippedGame game;
    ASSERT_TRUE(game.Rt().Launch("scenes/Level1.scene.json"));
    game.Frames(3);
    TreasureChestSpawner* chests = TreasureChestSpawner::Instance.Get();
    ASSERT_NE(chests, nullptr);
    ASSERT_NE(chests->layersData.Get(), nullptr);
    const size_t layers = chests->layersData->GetLayers().size() + chests->awardLayersData.size();
    EXPECT_GE(chests->itemSlots.size(), layers);
    for (auto& slot : chests->itemSlots) EXPECT_NE(slot.Get(), nullptr);
}

}  // namespace

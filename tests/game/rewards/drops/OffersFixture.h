#pragma once
// A level with the ad service for the in-run offers: the ads fixture's level (hero, camera rig,
// HUD canvas, hub) plus the shared loot pools with coins, a coin kind, and a camera brain on
// the main camera. Tests add their own objects with `Offer(...)` before booting.

#include <string>

#include "engine/camera/CameraBrain.h"
#include "kit/pools/GlobalPools.h"
#include "rewards/loot/DroppedLootHandler.h"
#include "tests/game/services/AdsFixture.h"

namespace offerstest {

class OffersTest : public adstest::AdsTest {
protected:
    OffersTest() {
        GlobalPools::Instance.Reset();
        rt.WriteResource("Run/Coins.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "Coins"})");
        rt.WriteResource("Loot Data/Coin.asset.json", R"({"type": "LootData", "poolID": "coin",
            "autoCollectOnLevelCompletion": true, "floatChange": {"type": "Run/Coins", "amount": 1}})");
        // Two coins for sure.
        rt.WriteResource("Tests/TwoCoins.asset.json", R"({"type": "LootLayersData", "layers": [{"Probability": 1,
            "Items": [{"lootData": "Loot Data/Coin", "amount": {"Min": 2, "Max": 2}}]}]})");
        levelObjects = R"(,
          {"name": "Pools", "components": [{"type": "GlobalPools", "lootsPool": {"storeSpawnedInDictionary": true,
            "poolHolders": [{"id": "coin", "pool": {"pool": ["Pools/Loot/Coin"], "poolHolder": "Pools/Loot", "flexibleSize": true}}]}}],
           "children": [{"name": "Loot", "children": [
             {"name": "Coin", "components": [{"type": "Engine.SphereCollider", "radius": 0.3, "isTrigger": true}]}]}]},
          {"name": "Brain", "components": [{"type": "Engine.CameraBrain"}]})";
    }
    ~OffersTest() override { GlobalPools::Instance.Reset(); }

    // Adds level objects (JSON objects joined by commas).
    void Offer(const std::string& objects) { levelObjects += "," + objects; }
    // Boots with the ad service leaving the display to the crate, and enters the level.
    void Play(const adstest::RemoteValues& remote = {.interstitialStartTime = 0, .interstitialTimer = 10},
              const std::map<std::string, std::string>& platform = {{"HeaderBiddingSettings", "\"neverInitializes\": true"}},
              const std::string& adsFields = R"(, "alertedInterstitialRequireDisplayer": true)") {
        Boot(remote, platform, adsFields);
        ASSERT_TRUE(Ready());
        DroppedLootHandler::Initialize();
        EnterLevel();
    }
    size_t Coins() {
        GlobalPools* pools = GlobalPools::Instance.Get();
        return pools ? pools->GetLootPool("coin")->GetAllTakenUnits().size() : 0;
    }
    static engine::CameraBrain* Brain() { return engine::World::Current()->FindObjectOfType<engine::CameraBrain>(); }
    static engine::GameObject* Find(const std::string& path) { return engine::World::Current()->Find(path); }
};

}  // namespace offerstest

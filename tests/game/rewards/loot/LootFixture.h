/*
 * Builds a complete loot scene from inline JSON for each test and gives the tests short helpers to
 * act on it. Setup clears the static level and pool state, writes the assets, loads the arena,
 * creates the pools and then starts the dropped-loot handler, in that order. Tests then create
 * heroes and droppers, or lay units down directly, advance frames, and read the result from the
 * pools' taken lists and the two saved numbers. One counter numbers the generated assets, so
 * several heroes and droppers can share a test.
 */
#pragma once
// A small arena for loot: a navigation floor (inner area 30 x 30 inside a 40 x 40 outer one), the
// shared pools with coin, skull and three weapon-pickup units and a collect effect, the coin and skull kinds (coins add
// to "Run/Coins", skulls to "Run/Exp", both gathered at level end), and the hero at the origin with
// its magnet. Droppers are made from inline JSON.

#include <gtest/gtest.h>

#include <string>

#include "combat/health/HealthyTarget.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/pools/GlobalPools.h"
#include "rewards/loot/DroppedLootHandler.h"
#include "rewards/loot/LootCollector.h"
#include "rewards/loot/LootDropper.h"
#include "rewards/loot/ManualLootCollector.h"
#include "rewards/loot/LootDroppingAnimation.h"
#include "tests/game/run/LevelFixture.h"
#include "tests/kit/core/KitFixture.h"

namespace loottest {

// Half sizes matter to the landing tests: the inner area ends at 15 and the outer one at 20, so a
// body at x = 19 stands on the outer area only.
constexpr const char* kArena = R"({"objects": [
  {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [40, 0, 40]}]},
  {"name": "Inner", "components": [{"type": "Engine.NavSurface", "area": 3, "size": [30, 0, 30]}]}
]})";

// The ids must match the poolID and collectVFXID of the loot kinds. Each pool starts with the one
// child named by its path and grows on demand, which is how tests take many units of one kind.
constexpr const char* kPools = R"({"root": {"name": "Pools", "components": [{"type": "GlobalPools",
  "lootsPool": {"storeSpawnedInDictionary": true, "poolHolders": [
    {"id": "coin", "pool": {"pool": ["Loot/Coin"], "poolHolder": "Loot", "flexibleSize": true}},
    {"id": "skull", "pool": {"pool": ["Loot/Skull"], "poolHolder": "Loot", "flexibleSize": true}},
    {"id": "weapon1", "pool": {"pool": ["Loot/Weapon1"], "poolHolder": "Loot", "flexibleSize": true}},
    {"id": "weapon2", "pool": {"pool": ["Loot/Weapon2"], "poolHolder": "Loot", "flexibleSize": true}},
    {"id": "weapon3", "pool": {"pool": ["Loot/Weapon3"], "poolHolder": "Loot", "flexibleSize": true}}]},
  "sceneObjectPool": {"poolHolders": [
    {"id": "fx", "pool": {"pool": ["Effects/Fx"], "poolHolder": "Effects", "flexibleSize": true}}]}}],
  "children": [
    {"name": "Loot", "children": [
      {"name": "Coin", "components": [{"type": "Engine.SphereCollider", "radius": 0.3, "isTrigger": true}]},
      {"name": "Skull", "components": [{"type": "Engine.SphereCollider", "radius": 0.3, "isTrigger": true}]},
      {"name": "Weapon1", "components": [{"type": "Engine.SphereCollider", "radius": 0.3, "isTrigger": true}]},
      {"name": "Weapon2", "components": [{"type": "Engine.SphereCollider", "radius": 0.3, "isTrigger": true}]},
      {"name": "Weapon3", "components": [{"type": "Engine.SphereCollider", "radius": 0.3, "isTrigger": true}]}]},
    {"name": "Effects", "children": [{"name": "Fx"}]}]}})";

// A printf format: the one %s takes extra collector fields, and no other percent sign may appear.
// A field set here and passed again comes later in the object; tests that pass collectorOffset
// rely on the later value winning.
constexpr const char* kHero = R"({"root": {"name": "Hero", "layer": 8, "components": [
  {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false},
  {"type": "LootCollector", "collectorOffset": [0, 0, 0], "collectPoint": "",
   "normalCollectionEasing": {"Easing": "Linear"}, "bulkCollectionEasing": {"Easing": "Linear"} %s}]}})";

class LootTest : public kittest::KitTest {
protected:
    // A fatal assertion in here makes the test framework skip the test body, so tests can use the
    // pointers without checking that the scene loaded.
    void SetUp() override {
        // The level hub and the pools' Instance are static and outlive a test, so they are cleared
        // both here and in TearDown.
        gametest::ResetLevelHub();
        GlobalPools::Instance.Reset();
        // The scene's position in this list is the index that LoadSceneNow takes below.
        rt.WriteData("build.json", R"({"scenes": ["scenes/Arena.scene.json"]})");
        rt.WriteData("scenes/Arena.scene.json", kArena);
        rt.WriteResource("Run/Coins.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "Coins"})");
        rt.WriteResource("Run/Exp.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "Exp"})");
        // One unit is worth 1, so the saved number equals the count of units credited. Both kinds
        // auto-collect, which the bulk tests need.
        rt.WriteResource("Loot Data/Coin.asset.json", R"({"type": "LootData", "poolID": "coin",
            "autoCollectOnLevelCompletion": true, "collectVFXID": "fx", "floatChange": {"type": "Run/Coins", "amount": 1}})");
        rt.WriteResource("Loot Data/Skull.asset.json", R"({"type": "LootData", "poolID": "skull",
            "autoCollectOnLevelCompletion": true, "collectVFXID": "fx", "floatChange": {"type": "Run/Exp", "amount": 1}})");
        rt.WriteResource("Pools.template.json", kPools);
        ASSERT_TRUE(engine::SceneManager::LoadBuildList(rt.DataDir().string()));
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow(0));
        pools = engine::Instantiate(engine::Resources::LoadTemplate("Pools"))->GetComponent<GlobalPools>();
        // The handler finds kinds by pool id among the loot assets, so their files have to be
        // written before this call.
        DroppedLootHandler::Initialize();
        coin = engine::Resources::Load<LootData>("Loot Data/Coin");
        skull = engine::Resources::Load<LootData>("Loot Data/Skull");
        // The same instance that the coin kind's floatChange points to, so a pickup shows in it at
        // once.
        coins = engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/Coins");
        exp = engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/Exp");
    }
    void TearDown() override {
        gametest::ResetLevelHub();
        GlobalPools::Instance.Reset();
    }

    // The hero at `at` with its magnet (more collector fields after a comma in `fields`).
    LootCollector* Hero(engine::Vector3 at = {}, const std::string& fields = "") {
        // Longer text would be cut at 2047 characters and leave broken JSON, so keep the extra
        // fields short.
        char text[2048];
        std::snprintf(text, sizeof text, kHero, fields.c_str());
        // A new path for each call keeps a second hero from getting the first one's template.
        const std::string path = "Heroes/H" + std::to_string(++count_);
        rt.WriteResource(path + ".template.json", text);
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(path), at, engine::Quaternion::Identity());
        // The latest hero created becomes the player.
        LevelManager::playerHealthy = engine::Handle<NorvoKit::Healthy>(o->GetComponent<HealthyTarget>());
        return o->GetComponent<LootCollector>();
    }
    // A dropper with health at `at`: `layers` is its layers' JSON, `fields` more dropper fields.
    LootDropper* Dropper(engine::Vector3 at, const std::string& layers, const std::string& animation = "{}",
                         const std::string& fields = "") {
        // The layers, animation and template of one dropper share this number.
        const std::string n = std::to_string(++count_);
        rt.WriteResource("Drops/L" + n + ".asset.json", R"({"type": "LootLayersData", "layers": )" + layers + "}");
        std::string anim = animation;
        // Puts the type right after the opening brace, with a comma only when fields follow:
        // {"throwRadius": 0} becomes {"type": "DropLootAnimationData", "throwRadius": 0}. An empty
        // animation must be exactly {}, without spaces.
        anim.insert(1, R"("type": "DropLootAnimationData")" + std::string(anim.size() > 2 ? ", " : ""));
        rt.WriteResource("Drops/A" + n + ".asset.json", anim);
        // The extra fields follow the last string directly, so they have to begin with a comma.
        rt.WriteResource("Drops/D" + n + ".template.json", R"({"root": {"name": "Dropper)" + n + R"(", "components": [
            {"type": "HealthyTarget", "maxHealth": 10, "flashOnDamage": false, "dropBloodOnDeath": false},
            {"type": "LootDropper", "layersData": "Drops/L)" + n + R"(", "dropLootAnimationData": "Drops/A)" + n +
                                                       R"(")" + fields + "}]}}");
        engine::GameObject* o =
            engine::Instantiate(engine::Resources::LoadTemplate("Drops/D" + n), at, engine::Quaternion::Identity());
        return o->GetComponent<LootDropper>();
    }
    // Layers giving `min`..`max` units of a kind for sure.
    static std::string Certain(const std::string& kind, int min, int max) {
        // The kind is the asset's name, such as Coin, not the pool id coin. Equal bounds fix the
        // count.
        return R"([{"Probability": 1, "Items": [{"lootData": "Loot Data/)" + kind + R"(", "amount": {"Min": )" +
               std::to_string(min) + R"(, "Max": )" + std::to_string(max) + "}}]}]";
    }
    // Far more than the 10 health a dropper has, so one hit kills. The drop itself is a delayed
    // call: run at least one frame before looking for units.
    static void Kill(LootDropper* d) { d->GetComponent<HealthyTarget>()->TakeDamage(1000, true, false); }
    // A unit of `kind` lying at `at` (registered, landed).
    engine::Collider* Lying(LootData* kind, engine::Vector3 at) {
        // Skips the throw: registering alone leaves the unit on layer 0, where the magnet does not
        // find it, and activating moves it to the loot layer. Position and scale are set by hand
        // because no throw does it.
        engine::Collider* c = pools->RequestLootUnit(kind->PoolID()).Get();
        c->GetTransform()->SetPosition(at);
        c->GetTransform()->SetLocalScale(engine::Vector3::One());
        DroppedLootHandler::InitializeLoot(c, kind);
        DroppedLootHandler::ActivateLoot(c);
        return c;
    }
    size_t Taken(const std::string& poolId) { return pools->GetLootPool(poolId)->GetAllTakenUnits().size(); }
    // A copy, so the units can still be examined after the pool has taken them back and its own
    // list has changed.
    std::vector<engine::Collider*> TakenUnits(const std::string& poolId) {
        std::vector<engine::Collider*> out;
        for (auto& u : pools->GetLootPool(poolId)->GetAllTakenUnits()) out.push_back(u.Get());
        return out;
    }
    // Runs frames until the next physics step has run.
    void PhysicsStep() {
        // Frames and physics steps do not coincide, so this watches the fixed clock. It gives up
        // after ten frames rather than hang.
        const float fixed = engine::Time::FixedTime();
        for (int i = 0; i < 10 && engine::Time::FixedTime() == fixed; ++i) rt.Frames(1);
    }

    GlobalPools* pools = nullptr;
    LootData* coin = nullptr;
    LootData* skull = nullptr;
    NorvoKit::ScriptableFloat* coins = nullptr;
    NorvoKit::ScriptableFloat* exp = nullptr;
    // Shared by Hero and Dropper, and raised before each use.
    int count_ = 0;
};

}  // namespace loottest

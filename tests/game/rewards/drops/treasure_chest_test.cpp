// Treasure chests: the card layers' luck ramp; the carrier chosen from the next spawn after the
// delay and the drop only while the waves go on; one opening for two collections in a frame; the
// contents (zero amounts leave their slot empty, distinct cards, exhausted layers, more contents
// than slots); closing resumes, restarts the delay and gives immunity only with enemies alive.

#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "kit/core/TimeMachine.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/enemies/Enemy.h"
#include "level/modes/EnemiesHandler.h"
#include "rewards/drops/TreasureChestSpawner.h"
#include "tests/game/rewards/awards/AwardsFixture.h"
#include "tests/game/rewards/loot/LootFixture.h"

namespace {

// Builds a chest spawner, a wave director and enemies from small JSON templates written at run
// time, then drives the spawner by hand. Its path is a spawn announced by the director, the
// carrier's death, DropChest, CollectChest, ShowItems and CloseChestUI; a test enters at the step
// it needs and reads the spawner's fields after it. Live enemies and time scale controls are
// reached through static calls, so both are cleared around the tests. The helpers fix
// probabilities and amounts so that no outcome depends on chance.
class ChestTest : public awardstest::AwardsOn<loottest::LootTest> {
protected:
    void SetUp() override {
        LootTest::SetUp();
        // The registry is static, so enemies registered earlier could still count as alive and
        // change whether closing a chest gives immunity.
        EnemiesTracker::UnregisterAllLiveEnemy();
        // The loot kind of the chest itself, which the spawner refers to as chestLootData. The
        // magnet's arrival is played through this asset's event.
        rt.WriteResource("Chest/Kind.asset.json", R"({"type": "LootData", "poolID": "", "spawnFromGlobalPool": false,
            "useScriptableFloat": false})");
        hero = Hero();
        // A coin kind with its item data, as a slot shows it.
        rt.WriteResource("Chest/CoinItem.asset.json", R"({"type": "ItemData", "itemIcon": "Coin", "itemName": "Coin"})");
        rt.WriteResource("Chest/Coin.asset.json", R"({"type": "LootData", "poolID": "coin", "itemData": "Chest/CoinItem",
            "floatChange": {"type": "Run/Coins", "amount": 1}})");
        // A second kind with its own number (Run/Exp), so that a zero amount of it can sit between
        // two coin layers without touching the coin total.
        rt.WriteResource("Chest/SkullItem.asset.json", R"({"type": "ItemData", "itemIcon": "Skull", "itemName": "Skull"})");
        rt.WriteResource("Chest/Skull.asset.json", R"({"type": "LootData", "poolID": "skull", "itemData": "Chest/SkullItem",
            "floatChange": {"type": "Run/Exp", "amount": 1}})");
        rt.WriteResource("Level/Registry.template.json", R"({"root": {"name": "Registry", "components": [{"type": "EnemiesTracker"}]}})");
        engine::Instantiate(engine::Resources::LoadTemplate("Level/Registry"));
    }
    // Opening a chest sets the time scale to 0 and not every test closes it again, so the controls
    // are removed here; otherwise the next test could start with its time stopped. The base
    // fixture is torn down last, the reverse of SetUp.
    void TearDown() override {
        EnemiesTracker::UnregisterAllLiveEnemy();
        NorvoKit::TimeMachine::RemoveAllTimeScaleControls();
        LootTest::TearDown();
    }
    // The spawner with `slots` content slots; `fields` are more spawner fields.
    TreasureChestSpawner* Spawner(int slots, const std::string& fields) {
        // The slot objects and the list of paths to them are built with the same names. For two
        // slots the children are S0 and S1 and the list is "Items/S0", "Items/S1"; a mismatch
        // would leave the spawner's references unresolved.
        std::string slotObjects;
        for (int i = 0; i < slots; ++i)
            slotObjects += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                           R"(", "components": [{"type": "UI.RectTransform"}, {"type": "ItemSlot"}]})";
        std::string slotList;
        for (int i = 0; i < slots; ++i) slotList += std::string(i ? ", " : "") + "\"Items/S" + std::to_string(i) + "\"";
        // Each spawner gets a template name of its own, since a test may build more than one with
        // different fields.
        const std::string n = std::to_string(++count_);
        // The extra fields come after the defaults, and a key repeated there has to win: the test
        // of the last wave passes a second startDropDelay of 0 to replace the 1 second here. The
        // start delay (1) and the repeat delay (2) differ so that a test can tell which of them is
        // running.
        rt.WriteResource("Chest/Spawner" + n + ".template.json", R"({"root": {"name": "Chests", "components": [
            {"type": "TreasureChestSpawner", "treasureChest": "Chest", "chestCam": "Cam", "chestCollectionScreenGO": "Scene",
             "chestUIEG": "Screen", "itemsUIEG": "Items", "chestLootData": "Chest/Kind", "itemSlots": [)" + slotList +
                                                                 R"(],
             "startDropDelay": {"Min": 1, "Max": 1}, "repeatDropDelay": {"Min": 2, "Max": 2})" + fields + R"(}],
          "children": [
            {"name": "Chest", "components": [{"type": "Engine.SphereCollider", "radius": 0.5, "isTrigger": true}, {"type": "TreasureChest"}]},
            {"name": "Cam"}, {"name": "Scene", "active": false},
            {"name": "Screen", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup", "startVisible": false}]},
            {"name": "Items", "components": [{"type": "UI.RectTransform"}, {"type": "UI.UIElementGroup", "startVisible": false}],
             "children": [)" + slotObjects + "]}]}}");
        auto* s = engine::Instantiate(engine::Resources::LoadTemplate("Chest/Spawner" + n))->GetComponent<TreasureChestSpawner>();
        rt.Frames(1);
        return s;
    }
    // With playOnStart off the director starts no waves by itself, so the tests decide when a
    // spawn is announced by invoking its event. The WavesHandler component is returned through the
    // EnemiesHandler type.
    EnemiesHandler* Director() {
        rt.WriteResource("Level/Director.template.json",
                         R"({"root": {"name": "Director", "components": [{"type": "WavesHandler", "playOnStart": false}]}})");
        return engine::Instantiate(engine::Resources::LoadTemplate("Level/Director"))->GetComponent<EnemiesHandler>();
    }
    // The foe has 10 health, so the 1000 damage dealt by the tests is a sure kill. Making one does
    // not announce it to the spawner; that takes the director's event.
    Enemy* Foe(engine::Vector3 at) {
        rt.WriteResource("Enemies/Foe.template.json", R"({"root": {"name": "Foe", "components": [
            {"type": "Engine.NavMeshAgent"}, {"type": "Engine.SphereCollider", "radius": 0.5},
            {"type": "HealthyTarget", "maxHealth": 10, "flashOnDamage": false, "dropBloodOnDeath": false},
            {"type": "NorvoKit.NavCharacterMotor"}, {"type": "Enemy"}]}})");
        return engine::Instantiate(engine::Resources::LoadTemplate("Enemies/Foe"), at, engine::Quaternion::Identity())
            ->GetComponent<Enemy>();
    }
    // Probability 1 and an equal Min and Max take the chance out of a layer: ItemLayer("Coin", 3)
    // yields exactly 3 coins.
    static std::string ItemLayer(const std::string& kind, int amount) {
        return R"({"Probability": 1, "Items": [{"lootData": "Chest/)" + kind + R"(", "amount": {"Min": )" +
               std::to_string(amount) + R"(, "Max": )" + std::to_string(amount) + "}}]}";
    }
    // Tells per slot, in slot order, whether its object is switched on, so a test can compare the
    // whole row at once, gaps included.
    std::vector<bool> Shown(TreasureChestSpawner* s) {
        std::vector<bool> out;
        for (auto& slot : s->itemSlots) out.push_back(slot->GetGameObject()->ActiveSelf());
        return out;
    }

    LootCollector* hero = nullptr;
};

// With a base of 0.2, a rate of 0.1 and a start at luck 2, luck 3 gives 0.2 + 1 * 0.1 = 0.3 and
// luck 4, the cap, gives 0.4. Above the cap the chance does not stay at 0.4: luck 5 is back at the
// base of 0.2.
TEST_F(ChestTest, ACardLayersChanceRisesWithLuckBetweenItsStartAndCap) {
    TreasureChestSpawner::AwardLayerData layer;
    layer.Probability = 0.2f;
    layer.IsAffectedByLuck = true;
    layer.ProbabilityIncreaseRate = 0.1f;
    layer.StartingLuckLevel = 2;
    layer.CapLuckLevel = 4;
    const std::pair<int, float> cases[] = {{1, 0.2f}, {2, 0.2f}, {3, 0.3f}, {4, 0.4f}, {5, 0.2f}};
    for (auto [luck, chance] : cases) EXPECT_NEAR(layer.GetProbability(luck), chance, 1e-5f) << "luck " << luck;
    // Luck 3 gave 0.3 above; with the flag off the same level gives the plain base.
    layer.IsAffectedByLuck = false;
    EXPECT_FLOAT_EQ(layer.GetProbability(3), 0.2f);
}

TEST_F(ChestTest, TheNextSpawnAfterTheDelayCarriesTheChestWhichItsDeathThrowsWhileTheWavesGoOn) {
    EnemiesHandler* director = Director();
    TreasureChestSpawner* s = Spawner(1, "");
    Enemy* early = Foe({2, 0, 2});
    director->OnSpawnedUnitRegistered.Invoke(early);
    EXPECT_FALSE(s->targetEnemy) << "still in the delay";
    // 62 frames at 60 a second are just over the start delay of 1 second.
    rt.Frames(62);
    Enemy* carrier = Foe({3, 0, 3});
    director->OnSpawnedUnitRegistered.Invoke(carrier);
    // A further spawn while a carrier is already chosen must not replace it.
    director->OnSpawnedUnitRegistered.Invoke(early);
    EXPECT_EQ(s->targetEnemy.Get(), carrier) << "the first spawn after the delay, and only it";
    carrier->GetHealthyTarget()->TakeDamage(1000, false, false);
    EXPECT_TRUE(s->chestAlive) << "any death throws it";
    EXPECT_TRUE(s->treasureChest->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(s->targetEnemy);

    // After the last wave a carrier's death throws nothing.
    TreasureChestSpawner* late = Spawner(1, R"(, "startDropDelay": {"Min": 0, "Max": 0})");
    // Two frames are enough to let a delay of 0 run out.
    rt.Frames(2);
    Enemy* last = Foe({4, 0, 4});
    director->OnSpawnedUnitRegistered.Invoke(last);
    ASSERT_EQ(late->targetEnemy.Get(), last);
    // Completion is set by hand before the kill, because the drop is decided when the carrier
    // dies, not when it was chosen.
    director->isComplete = true;
    last->GetHealthyTarget()->TakeDamage(1000, true, false);
    EXPECT_FALSE(late->chestAlive);
}

// Three ways of collecting are called one after another with no frame in between: the magnet's
// event, the trigger and a direct call. The first opens the chest and the other two must find it
// already collected, or the contents could be given more than once.
TEST_F(ChestTest, TheMagnetAndTheTriggerInOneFrameOpenTheChestOnce) {
    TreasureChestSpawner* s = Spawner(1, "");
    int opened = 0;
    s->OnChestCollected.AddListener([&] { ++opened; });
    s->DropChest({1, 0, 0});
    s->chestLootData->OnMovedToCollector.Invoke(s->chestLootData.Get());
    Enemy* body = Foe({1, 0, 0});  // a collider on the hero's layer, walking into the chest
    body->GetGameObject()->SetLayer(hero->GetGameObject()->Layer());
    // The trigger is called directly, as a physics step would need a frame to pass and the case is
    // about a single frame.
    s->treasureChest->GetComponent<TreasureChest>()->OnTriggerEnter(body->GetComponent<engine::Collider>());
    s->CollectChest();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_TRUE(s->chestCam->ActiveSelf());
    EXPECT_TRUE(s->chestCollectionScreenGO->ActiveSelf());
    EXPECT_FALSE(s->treasureChest->GetGameObject()->ActiveSelf());
}

// The item layers take slots 0 to 2 by their position, so the zero skulls leave slot 1 dark
// instead of moving the next coins up. Cards start at slot 3 with A; the second layer over the
// same pool adds nothing and takes no slot, so B lands in slot 4 and slot 5 stays off.
TEST_F(ChestTest, ContentsSkipZeroAmountsAndCardsFollowTheLastItemShownEachOnce) {
    WriteCard("A");
    WriteCard("B");
    WriteCategory("Pool", {"A"});
    WriteCategory("Other", {"B"});
    PlaceAwards({"Pool", "Other"});
    rt.WriteResource("Chest/Items.asset.json", R"({"type": "LootLayersData", "layers": [)" + ItemLayer("Coin", 3) + "," +
                                                   ItemLayer("Skull", 0) + "," + ItemLayer("Coin", 2) + "]}");
    // Two layers over the same lone card add it once; a layer over an exhausted pool adds nothing.
    TreasureChestSpawner* s = Spawner(6, R"(, "layersData": "Chest/Items", "awardLayersData": [
        {"awardsCategory": ["Categories/Pool"], "Probability": 1}, {"awardsCategory": ["Categories/Pool"], "Probability": 1},
        {"awardsCategory": ["Categories/Other"], "Probability": 1}])");
    s->CollectChest();
    s->ShowItems();
    EXPECT_EQ(Shown(s), (std::vector<bool>{true, false, true, true, true, false}));
    EXPECT_EQ(coins->GetValue(), 5) << "item amounts go straight to their numbers";
    EXPECT_EQ(s->pickedAwards.size(), 2u);
    EXPECT_EQ(Run("Target")->GetValue(), 2) << "both cards are taken";
    // The two coin layers are summed into one entry, 3 + 2 = 5.
    EXPECT_EQ(s->GetCollectedItemsDictionary().begin()->second, 5);
    EXPECT_FALSE(s->chestCam->ActiveSelf());
    EXPECT_TRUE(s->itemsUIEG->IsVisible());
}

// The amounts 1, 2 and 4 make the total show which layers were given: the first two add up to 3,
// while a third one given without a slot would make it 7.
TEST_F(ChestTest, MoreContentsThanSlotsStopAtTheLastSlotAndNameTheChest) {
    rt.WriteResource("Chest/Many.asset.json", R"({"type": "LootLayersData", "layers": [)" + ItemLayer("Coin", 1) + "," +
                                                  ItemLayer("Coin", 2) + "," + ItemLayer("Coin", 4) + "]}");
    TreasureChestSpawner* s = Spawner(2, R"(, "layersData": "Chest/Many")");
    // Capturing starts after the spawner is built, so the one error counted comes from opening the
    // chest.
    engine::LogCapture log;
    s->CollectChest();
    s->ShowItems();
    EXPECT_EQ(Shown(s), (std::vector<bool>{true, true}));
    EXPECT_EQ(coins->GetValue(), 3) << "nothing past the last slot is given";
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_NE(log.Entries().back().message.find("Chests"), std::string::npos) << log.Entries().back().message;
}

// The pass without enemies has to come first: the registered foe and the immunity of the other
// pass could otherwise carry over and hide a wrong result.
TEST_F(ChestTest, ClosingResumesRestartsTheDelayAndGivesImmunityOnlyWithEnemiesAlive) {
    for (bool enemies : {false, true}) {
        SCOPED_TRACE(enemies ? "enemies alive" : "no enemy");
        TreasureChestSpawner* s = Spawner(1, "");
        if (enemies) EnemiesTracker::RegisterLiveEnemy(Foe({5, 0, 5}));
        s->DropChest({1, 0, 0});
        s->CollectChest();
        s->ShowItems();
        s->CloseChestUI();
        rt.Frames(2);
        EXPECT_EQ(engine::Time::TimeScale(), 1);
        EXPECT_FALSE(s->isCollected);
        EXPECT_FALSE(s->isTimerFinished);
        // The repeat delay of 2 seconds has run for two frames, leaving about 1.967; the tolerance
        // is a little over one frame. The start delay of 1 second taken again by mistake would
        // fall far outside it.
        EXPECT_NEAR(s->remainingCooldown, 2 - 2.0f / 60, 0.02f);
        EXPECT_EQ(LevelManager::PlayerHealthy()->HasImmunityFrom(TreasureChestSpawner::kImmunityId), enemies);
        // Switched off so that this pass's spawner takes no part in the next one.
        s->GetGameObject()->SetActive(false);
    }
}

}  // namespace

// Loot pickup: the magnet's buffer and kind list, a flight's events and arrival, Add and Set, and
// bulk collections that never credit a unit twice.

#include <vector>

#include "tests/game/rewards/loot/LootFixture.h"

using loottest::LootTest;

TEST_F(LootTest, TheMagnetTakesAtMostItsBufferAStepAndOnlyLyingUnitsOfItsKinds) {
    LootCollector* hero = Hero();
    // The row runs from x = -1 to 1.2 at z = 1, so the farthest coin is about 1.56 from the hero
    // and all twelve are in reach together.
    for (int i = 0; i < 12; ++i) Lying(coin, {0.2f * static_cast<float>(i) - 1, 0, 1});
    // Registered but not activated, which leaves it on layer 0 as during a real throw.
    engine::Collider* thrown = pools->RequestLootUnit("coin").Get();  // registered, still in its throw
    thrown->GetTransform()->SetPosition({0, 0, -1});
    DroppedLootHandler::InitializeLoot(thrown, coin);
    rt.Frames(1);  // the magnet starts with the level
    PhysicsStep();
    EXPECT_EQ(hero->FlightsCount(), 10u) << "the buffer holds ten";
    PhysicsStep();
    // The second step finds the two coins left over. The first ten are still flying, since a
    // flight lasts 0.45 s, so the count is a sum.
    EXPECT_EQ(hero->FlightsCount(), 12u);
    EXPECT_EQ(thrown->GetGameObject()->Layer(), 0) << "a unit in its throw is not found";
    rt.Frames(40);
    EXPECT_EQ(coins->GetValue(), 12);

    // A collector limited to skulls leaves coins lying; a second collector finds nothing the first took.
    LootCollector* pet = Hero({10, 0, 0}, R"(, "limitLoot": true, "includedLoot": ["Loot Data/Skull"])");
    // Both stand at x = 10, out of the first hero's reach, so that hero cannot take the units laid
    // for them.
    LootCollector* second = Hero({10, 0, 0});
    rt.Frames(2);
    // Lets the skull collector scan alone first; otherwise both would act in the same step and the
    // test could not tell who took what.
    second->SetDetectionState(false);
    engine::Collider* c = Lying(coin, {10.5f, 0, 0});
    engine::Collider* s = Lying(skull, {10, 0, 0.5f});
    PhysicsStep();
    EXPECT_EQ(pet->FlightsCount(), 1u);
    // Leaving the loot layer at take-off is what hides a unit from other collectors.
    EXPECT_EQ(s->GetGameObject()->Layer(), 0);
    EXPECT_EQ(c->GetGameObject()->Layer(), engine::kLootLayer);
    second->SetDetectionState(true);
    PhysicsStep();
    EXPECT_EQ(second->FlightsCount(), 1u) << "the coin only; the skull already flies";
    rt.Frames(40);
    EXPECT_EQ(exp->GetValue(), 1);
    EXPECT_EQ(coins->GetValue(), 13);
}

// Follows one unit through the whole flight. The kind's collected event comes at take-off; on
// arrival come the kind's moved event, the change of the number and then the collector's own
// event.
TEST_F(LootTest, AFlightRaisesTheKindsEventsInOrderAndHandsTheUnitBack) {
    LootCollector* hero = Hero({}, R"(, "collectorOffset": [0, 1, 0])");
    std::vector<std::string> journal;
    coin->OnCollected.AddListener([&](LootData* k) { journal.push_back("started " + k->PoolID()); });
    coin->OnMovedToCollector.AddListener([&](LootData*) { journal.push_back("arrived"); });
    // Reads the number inside the listener, so "applied 1" shows that the change was made before
    // the collector's event.
    hero->OnCollected.AddListener([&] { journal.push_back("applied " + std::to_string(static_cast<int>(coins->GetValue()))); });
    engine::Collider* u = Lying(coin, {2, 0, 0});
    rt.Frames(1);
    PhysicsStep();
    ASSERT_EQ(journal, std::vector<std::string>{"started coin"});
    EXPECT_FALSE(u->Enabled()) << "no collider during the flight";
    // With linear easing 0.2 of 0.45 s is 44 percent of the way: x is near 1.1 and y near 0.44.
    // The limits leave room for a frame or two.
    rt.Frames(12);  // 0.2 s into 0.45 s: on the straight way to the hero's point, one unit up
    const engine::Vector3 p = u->GetTransform()->Position();
    EXPECT_GT(p.x, 0.5f);
    EXPECT_LT(p.x, 1.6f);
    EXPECT_GT(p.y, 0.2f);
    rt.Frames(20);
    EXPECT_EQ(journal, (std::vector<std::string>{"started coin", "arrived", "applied 1"}));
    EXPECT_EQ(Taken("coin"), 0u);
    EXPECT_FALSE(u->GetGameObject()->ActiveSelf());
    // The collider was off during the flight and has to be on again, or the next user of this
    // pooled unit could not have it picked up.
    EXPECT_TRUE(u->Enabled());
    EXPECT_EQ(u->GetGameObject()->Layer(), 0);
    auto& effects = pools->sceneObjectPool.poolsDic["fx"]->GetAllTakenUnits();
    ASSERT_EQ(effects.size(), 1u);
    engine::GameObject* fx = effects.front().Get();
    EXPECT_TRUE(fx->ActiveSelf()) << "the collect effect shows where the unit arrived";
    EXPECT_EQ(fx->GetTransform()->Parent(), hero->GetTransform()) << "and follows the hero";
}

TEST_F(LootTest, ArrivedUnitsAddOrSetTheirNumberOrChangeNothing) {
    struct Case {
        // Starting from 7, three units that add 1 give 10; three that set 2 leave 2, however many
        // arrive; with the number switched off it stays 7.
        const char* name;
        const char* changeMethod;
        bool useScriptableFloat;
        float expected;  // after three units, the number starting at 7
    } cases[] = {
        {"add", "Add", true, 10},
        {"set", "Set", true, 2},
        {"none", "Add", false, 7},
    };
    LootCollector* hero = Hero();
    rt.Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind is one shared object, so each case writes all three settings rather than
        // inherit those of the case before.
        coin->changeMethod = std::string(c.changeMethod) == "Set" ? LootData::ValueChangeMethod::Set
                                                                  : LootData::ValueChangeMethod::Add;
        coin->floatChange.amount = std::string(c.changeMethod) == "Set" ? 2.0f : 1.0f;
        coin->useScriptableFloat = c.useScriptableFloat;
        coins->Set(7);
        int moved = 0;
        const auto id = coin->OnMovedToCollector.AddListener([&](LootData*) { ++moved; });
        for (int i = 0; i < 3; ++i) Lying(coin, {1, 0, static_cast<float>(i) * 0.3f});
        rt.Frames(40);
        EXPECT_EQ(coins->GetValue(), c.expected);
        // The moved event is raised even when no number changes, so listeners cannot take it as
        // proof of a change.
        EXPECT_EQ(moved, 3);
        EXPECT_EQ(Taken("coin"), 0u);
        // The listener refers to this pass's counter, which is gone in the next pass, so it has to
        // be removed here.
        coin->OnMovedToCollector.RemoveListener(id);
    }
    EXPECT_EQ(hero->FlightsCount(), 0u);
}

TEST_F(LootTest, BulkCollectionsTakeEveryUnitOfTheGatheredKindsOnceEvenWhileTheMagnetFlies) {
    LootCollector* hero = Hero();
    rt.Frames(1);
    EXPECT_FALSE(hero->CollectAutoCollectLoot()) << "nothing out of the pools";
    // Laid at least 8 units away, beyond the magnet. Only the coin at x = 1 is near enough for it,
    // which gives one flight before the bulk starts.
    for (int i = 0; i < 30; ++i) Lying(coin, {8 + 0.1f * static_cast<float>(i), 0, 8});
    for (int i = 0; i < 5; ++i) Lying(skull, {-8, 0, 8 + 0.2f * static_cast<float>(i)});
    Lying(coin, {1, 0, 0});
    int fxRequests = 0;
    // Counts only units created beyond the one the pool starts with.
    pools->sceneObjectPool.poolsDic["fx"]->OnNewUnitCreated.AddListener([&](engine::GameObject*) { ++fxRequests; });
    PhysicsStep();
    ASSERT_EQ(hero->FlightsCount(), 1u) << "the magnet flies the near coin";
    // A copy taken before the bulk, holding all 31 coins, including the one already in flight.
    const std::vector<engine::Handle<engine::Collider>> offer(pools->GetLootPool("coin")->GetAllTakenUnits().begin(),
                                                               pools->GetLootPool("coin")->GetAllTakenUnits().end());

    EXPECT_TRUE(hero->CollectAutoCollectLoot());
    // The one magnet flight plus 30 coins and 5 skulls.
    EXPECT_EQ(hero->FlightsCount(), 36u) << "the flying coin is not taken again";
    hero->CollectLoot(offer);  // a collect-all list gathered before: every unit already flies
    EXPECT_EQ(hero->FlightsCount(), 36u);
    // False although units are still out of the pools: the result tells whether any flight was
    // started.
    EXPECT_FALSE(hero->CollectAutoCollectLoot());
    rt.Frames(60);  // a bulk flight lasts 0.45 + 0.75 s
    EXPECT_LT(coins->GetValue(), 31) << "bulk flights are slower than the magnet's";
    // 80 frames in all are 1.33 s, past the 1.2 s of a bulk flight.
    rt.Frames(20);
    EXPECT_EQ(coins->GetValue(), 31);
    EXPECT_EQ(exp->GetValue(), 5);
    EXPECT_EQ(Taken("coin") + Taken("skull"), 0u);
    EXPECT_EQ(fxRequests, 2) << "one collect effect per kind in the bulk (the magnet's used the pool's own unit)";
}

TEST_F(LootTest, AFlightFollowsTheMovingHeroAndNeverDipsUnderItsStart) {
    // A back easing first runs below zero, away from the target. As the target is one unit higher,
    // that would push the unit under the floor if the height were not held at its start.
    LootCollector* hero = Hero({}, R"(, "collectorOffset": [0, 1, 0], "normalCollectionEasing": {"Easing": "EaseInBack"})");
    engine::Collider* u = Lying(coin, {2.5f, 0, 0});
    rt.Frames(1);
    PhysicsStep();
    ASSERT_EQ(hero->FlightsCount(), 1u);
    // Higher than the flight can reach, so the first sample replaces it.
    float lowest = 10;
    // 12 frames are 0.2 s, less than half of the flight and within the part where the easing pulls
    // back.
    for (int i = 0; i < 12; ++i) {
        rt.Frames(1);
        lowest = std::min(lowest, u->GetTransform()->Position().y);
    }
    EXPECT_GE(lowest, 0.0f) << "the back easing pulls away horizontally but not below the start";
    // Moved in mid-flight: the target has to be read again each frame, not stored at take-off.
    hero->GetTransform()->SetPosition({0, 0, 4});
    rt.Frames(30);
    EXPECT_EQ(coins->GetValue(), 1);
    // The unit is back in its pool and switched off by now, but it keeps the position it arrived
    // at.
    EXPECT_NEAR(u->GetTransform()->Position().z, 4, 0.01f) << "it arrived where the hero went";
}

TEST_F(LootTest, TheMagnetReachesItsBaseRadiusTimesTheHerosRangeFactor) {
    rt.WriteResource("Run/Range.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "defaultValue": 1})");
    auto* range = engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/Range");
    LootCollector* hero = Hero({}, R"(, "detectionRadius": 2, "detectionRadiusMultiplierSF": "Run/Range")");
    rt.Frames(1);
    // With its collider radius of 0.3 the coin's near edge is at 2.5: outside a reach of 2, inside
    // one of 3.
    engine::Collider* far = Lying(coin, {0, 0, 2.8f});
    PhysicsStep();
    EXPECT_EQ(hero->FlightsCount(), 0u) << "beyond 2 units";
    // The factor goes from 1 to 1.5 and the radius from 2 to 3. It follows through the change
    // event, so it is right before any frame runs.
    range->Add(0.5f);
    EXPECT_FLOAT_EQ(hero->currentDetectionRadius, 3);
    PhysicsStep();
    EXPECT_EQ(hero->FlightsCount(), 1u);
    EXPECT_EQ(far->GetGameObject()->Layer(), 0);
    hero->GetGameObject()->SetActive(false);
    EXPECT_EQ(range->OnChange.ListenerCount(), 0u) << "a collector switched off stops following the factor";
}

// This collector ignores two of the kind's settings, applying the number and returning the unit to
// the pool even where the kind says otherwise. It also raises the collected event but not the
// moved one.
TEST_F(LootTest, AManualCollectorTakesOnlyWhatItIsHandedAndAlwaysAppliesIt) {
    rt.WriteResource("Manual.template.json", R"({"root": {"name": "Zone", "components": [
        {"type": "ManualLootCollector", "collectPoint": "Point", "collectorOffset": [0, 0, 0],
         "normalCollectionEasing": {"Easing": "Linear"}}], "children": [{"name": "Point", "position": [0, 1, 0]}]}})");
    auto* zone = engine::Instantiate(engine::Resources::LoadTemplate("Manual"), engine::Vector3{20, 0, 0},
                                     engine::Quaternion::Identity())->GetComponent<ManualLootCollector>();
    coin->useScriptableFloat = false;   // the magnet would apply nothing
    coin->spawnFromGlobalPool = false;  // the magnet would only switch the unit off
    int moved = 0, started = 0;
    coin->OnMovedToCollector.AddListener([&](LootData*) { ++moved; });
    coin->OnCollected.AddListener([&](LootData*) { ++started; });
    engine::Collider* u = Lying(coin, {22, 0, 0});
    // The coin lies 2 units away on the loot layer for these frames, where a scanning collector
    // would have several steps to find it.
    rt.Frames(5);
    EXPECT_EQ(zone->FlightsCount(), 0u) << "no scan";
    zone->CollectLoot(u);
    // The second call must do nothing, or the coin would be credited twice.
    zone->CollectLoot(u);
    EXPECT_EQ(zone->FlightsCount(), 1u) << "a flying unit is not taken twice";
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(u->Enabled()) << "its collider stays on";
    rt.Frames(40);
    EXPECT_EQ(coins->GetValue(), 1);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(Taken("coin"), 0u) << "always back to the pool";
    auto& effects = pools->sceneObjectPool.poolsDic["fx"]->GetAllTakenUnits();
    ASSERT_EQ(effects.size(), 1u);
    // The effect hangs on the collect point, not on the zone itself.
    EXPECT_EQ(effects.front()->GetTransform()->Parent(), zone->collectPoint.Get());
}

TEST_F(LootTest, TheOlderPickupTurnsLyingFliesToItsCollectorAndHidesItsGraphicWhenCollected) {
    // This pickup carries its own number, amount and effect in the component; it needs neither a
    // loot kind nor a unit from the loot pools.
    rt.WriteResource("Old.template.json", R"({"root": {"name": "Old", "components": [
        {"type": "Engine.SphereCollider", "radius": 0.3, "isTrigger": true},
        {"type": "LootAutoPickup", "activatedOnStart": false, "graphicHolder": "Graphic", "collectVFXID": "fx",
         "floatChange": {"type": "Run/Coins", "amount": 5}, "collectorOffset": [0, 0, 0]}],
        "children": [{"name": "Graphic"}]}})");
    auto* pickup = engine::Instantiate(engine::Resources::LoadTemplate("Old"), engine::Vector3{3, 0, 3},
                                       engine::Quaternion::Identity())->GetComponent<LootAutoPickup>();
    // Still valid at the end, as a collected pickup only shrinks its graphic to nothing and its
    // object stays.
    engine::Transform* graphic = pickup->graphicHolder.Get();
    int collected = 0;
    pickup->OnCollected.AddListener([&] { ++collected; });
    LootDroppingAnimation::DropLoot(pickup, 1, 2, 0.5f, {});
    rt.Frames(90);
    EXPECT_TRUE(pickup->IsCollectible());
    EXPECT_EQ(pickup->GetGameObject()->Layer(), engine::kLootLayer);
    EXPECT_NEAR((pickup->GetTransform()->Position() - pickup->restingPoint).Magnitude(), 0, 0.05f)
        << "it settles on the resting point the throw found";
    EXPECT_NE(graphic->LocalRotation().y, 0) << "the graphic turns while it lies";

    // Created at the origin, so the distance checked at the end is simply the length of the
    // pickup's position.
    engine::GameObject* collector = engine::World::Current()->CreateObject("Collector");
    pickup->AssignCollector(collector->GetTransform());
    // Switched off as soon as a collector is assigned, so nothing else can pick it up during the
    // flight.
    EXPECT_FALSE(pickup->collectibleCollider->Enabled());
    rt.Frames(45);  // 0.65 s
    EXPECT_EQ(coins->GetValue(), 5);
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(graphic->LocalScale(), engine::Vector3::Zero()) << "a collected pickup shows nothing";
    EXPECT_NEAR(pickup->GetTransform()->Position().Magnitude(), 0, 0.01f) << "it ended on the collector";
    EXPECT_EQ(pools->sceneObjectPool.poolsDic["fx"]->GetAllTakenUnits().size(), 1u);
}

// Tests, benchmarks and the bot's crash checks start one runtime after another in one process: the
// loot kinds a runtime loaded go with it, and a later runtime that has not launched the handler
// finds none (it read the freed kinds before).
TEST(DroppedLootHandlerLife, TheLootKindsGoWithTheirRuntime) {
    {
        // The inner block ends this runtime before the checks below, which look at static state
        // that outlives it.
        test::TestRuntime first;
        first.WriteResource("Loot Data/Coin.asset.json", R"({"type": "LootData", "poolID": "coin"})");
        DroppedLootHandler::Initialize();
        // Proves that the kind was registered; without it the empty list below would prove
        // nothing.
        ASSERT_NE(DroppedLootHandler::GetLootDataByPoolId("coin"), nullptr);
    }
    EXPECT_TRUE(DroppedLootHandler::AllLootData().empty());
    EXPECT_EQ(DroppedLootHandler::RegisteredCount(), 0u);
    test::TestRuntime next;
    // Initialize has not run for this runtime, so the lookup has to give null rather than the
    // earlier runtime's coin.
    EXPECT_EQ(DroppedLootHandler::GetLootDataByPoolId("coin"), nullptr);
}

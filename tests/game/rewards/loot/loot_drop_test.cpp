// Loot dropping: the throw's timing and landing, the bonus units, drops in one frame, the dropper
// that went back to its pool before its delayed drop, and throws of units the pools took back.

#include <set>

#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "tests/game/rewards/loot/LootFixture.h"

using loottest::LootTest;

TEST_F(LootTest, ADropThrowsItsUnitsOneAfterAnotherAndEachLandsCollectibleBesideTheBody) {
    const engine::Vector3 body{8, 0, 0};
    LootDropper* d = Dropper(body, Certain("Coin", 5, 5), R"({"spawnOffsetY": 1})");
    Kill(d);
    rt.Frames(1);  // the drop is a delayed call, due in the frame of the death
    auto units = TakenUnits("coin");
    ASSERT_EQ(units.size(), 5u) << "requested at the death (no pre-spawn delay)";
    // The first throw starts at once; the rest follow 0.05 s apart, invisible until their turn.
    EXPECT_EQ(units[0]->GetTransform()->LocalScale(), engine::Vector3::One());
    EXPECT_EQ(units[4]->GetTransform()->LocalScale(), engine::Vector3::Zero());
    EXPECT_FLOAT_EQ(units[4]->GetTransform()->Position().y, 1) << "placed at the body raised by the offset";
    rt.Frames(9);  // 0.15 s
    EXPECT_EQ(units[2]->GetTransform()->LocalScale(), engine::Vector3::One());
    EXPECT_EQ(units[4]->GetTransform()->LocalScale(), engine::Vector3::Zero());
    rt.Frames(30);  // 0.6 s: every unit in the air, none collectible yet
    for (engine::Collider* u : units) {
        EXPECT_EQ(u->GetGameObject()->Layer(), 0);
        EXPECT_EQ(u->GetTransform()->LocalScale(), engine::Vector3::One());
    }
    rt.Frames(18);  // 0.9 s: the first has landed
    EXPECT_EQ(units[0]->GetGameObject()->Layer(), engine::kLootLayer);
    EXPECT_EQ(units[4]->GetGameObject()->Layer(), 0);
    rt.Frames(40);  // 1.57 s: all settled
    for (engine::Collider* u : units) {
        EXPECT_EQ(u->GetGameObject()->Layer(), engine::kLootLayer);
        const engine::Vector3 p = u->GetTransform()->Position();
        EXPECT_NEAR(p.y, 0, 0.15f) << "rests on the floor";
        EXPECT_LE((engine::Vector3{p.x, 0, p.z} - body).Magnitude(), 1.5f + 0.01f) << "within the throw radius";
        EXPECT_FALSE(DroppedLootHandler::GetLootGOData(u)->droppingLootEnum.IsValid()) << "the throw is over";
    }
}

TEST_F(LootTest, AFinalPointOffTheMeshLandsOnTheNearestMeshPointOrStaysRawWithNoMeshInReach) {
    struct Case {
        float x;          // the body, on the x axis; throw radius 0, so the raw final point is the body
        float expectedX;  // where the unit comes to rest
        float tolerance;
    } cases[] = {
        {5, 5, 0.01f},     // on the inner area
        {19, 15, 0.6f},    // over the outer area only: the nearest inner point, at its edge
        {60, 60, 0.01f},   // no mesh within 25 units: the raw point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        LootDropper* d = Dropper({c.x, 0, 0}, Certain("Skull", 1, 1), R"({"throwRadius": 0})");
        Kill(d);
        rt.Frames(1);
        ASSERT_FALSE(TakenUnits("skull").empty());
        engine::Collider* u = TakenUnits("skull").back();
        rt.Frames(95);  // landed and settled
        EXPECT_NEAR(u->GetTransform()->Position().x, c.expectedX, c.tolerance);
        EXPECT_EQ(u->GetGameObject()->Layer(), engine::kLootLayer);
    }
}

TEST_F(LootTest, TheBonusAddsItsTruncatedValueToHalfTheItemsAndNeverToAnItemWorthNothing) {
    rt.WriteResource("Run/Bonus.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "Bonus", "defaultValue": 2.9})");
    engine::Random::InitState(5);
    LootDropper* three = Dropper({4, 0, 4}, Certain("Coin", 3, 3), "{}", R"(, "lootAdderSF": "Run/Bonus")");
    LootDropper* none = Dropper({-4, 0, 4}, Certain("Skull", 0, 0), "{}", R"(, "lootAdderSF": "Run/Bonus")");
    std::multiset<size_t> counts;
    for (int i = 0; i < 40; ++i) {
        const size_t before = Taken("coin");
        three->DropLoot();
        counts.insert(Taken("coin") - before);
        none->DropLoot();
    }
    EXPECT_EQ(counts.count(3) + counts.count(5), 40u) << "3 units, or 3 + 2";
    EXPECT_GT(counts.count(3), 8u);
    EXPECT_GT(counts.count(5), 8u);
    EXPECT_EQ(Taken("skull"), 0u);
}

// Droppers dying in one frame share the list a drop gathers its units in: each throws its own
// units from its own body, however many the one before it threw.
TEST_F(LootTest, DropsInOneFrameEachThrowTheirOwnUnitsFromTheirOwnBody) {
    const engine::Vector3 east{8, 0, 0}, west{-8, 0, 0};
    LootDropper* many = Dropper(east, Certain("Coin", 5, 5));
    LootDropper* few = Dropper(west, Certain("Skull", 2, 2));
    Kill(many);
    Kill(few);
    rt.Frames(100);
    const auto coinsOut = TakenUnits("coin");
    const auto skullsOut = TakenUnits("skull");
    ASSERT_EQ(coinsOut.size(), 5u);
    ASSERT_EQ(skullsOut.size(), 2u);
    auto flat = [](engine::Collider* u) {
        const engine::Vector3 p = u->GetTransform()->Position();
        return engine::Vector3{p.x, 0, p.z};
    };
    for (engine::Collider* u : coinsOut) EXPECT_LE((flat(u) - east).Magnitude(), 1.51f);
    for (engine::Collider* u : skullsOut) EXPECT_LE((flat(u) - west).Magnitude(), 1.51f);
}

TEST_F(LootTest, ADropDueAfterTheDropperWentBackToItsPoolRequestsNothing) {
    LootDropper* d = Dropper({6, 0, 0}, Certain("Coin", 4, 4), R"({"preSpawnDelay": 0.5})");
    Kill(d);
    rt.Frames(10);
    EXPECT_EQ(Taken("coin"), 0u) << "still waiting";
    d->GetGameObject()->SetActive(false);  // the enemy is released to its pool
    rt.Frames(60);
    EXPECT_EQ(Taken("coin"), 0u);
    d->GetGameObject()->SetActive(true);  // and spawned again
    rt.Frames(60);
    EXPECT_EQ(Taken("coin"), 0u) << "the old death's drop does not follow the unit into its next life";

    Kill(Dropper({6, 0, 0}, Certain("Coin", 4, 4), R"({"preSpawnDelay": 0.5})"));
    rt.Frames(40);
    EXPECT_EQ(Taken("coin"), 4u) << "an active dropper drops after its delay";
}

TEST_F(LootTest, UnitsThePoolsTakeBackMidThrowStayInThePool) {
    Kill(Dropper({6, 0, 0}, Certain("Coin", 3, 3)));
    rt.Frames(1);
    auto units = TakenUnits("coin");
    rt.Frames(10);
    pools->ResetAllPools();  // a scene load gives every unit back
    rt.Frames(90);
    EXPECT_EQ(Taken("coin"), 0u);
    for (engine::Collider* u : units) EXPECT_FALSE(u->GetGameObject()->ActiveSelf()) << "not switched on by a landing";
}

TEST_F(LootTest, DroppingAUnitAgainMidThrowRestartsItsThrowFromWhereItIs) {
    Kill(Dropper({6, 0, 0}, Certain("Coin", 1, 1), R"({"throwForce": 3})"));
    rt.Frames(1);
    ASSERT_EQ(Taken("coin"), 1u);
    engine::Collider* u = TakenUnits("coin")[0];
    rt.Frames(20);
    const engine::Vector3 midAir = u->GetTransform()->Position();
    ASSERT_GT(midAir.y, 0.5f);
    DroppedLootHandler::DropLoot(u, 0, 0, 0, {});
    EXPECT_EQ(u->GetTransform()->Position(), midAir);
    rt.Frames(70);
    EXPECT_EQ(u->GetGameObject()->Layer(), engine::kLootLayer) << "the new throw lands; the old one is gone";
    EXPECT_NEAR(u->GetTransform()->Position().y, 0, 0.15f);
}

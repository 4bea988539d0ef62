// The timed bosses' loot: layers chosen by the boss's index and by whether an arena is still
// locked (the last entry for later bosses), thrown at the boss when the director reports its death,
// and nothing once the handler is switched off.

#include "level/arenas/ArenaManager.h"
#include "level/enemies/Enemy.h"
#include "level/modes/TimedEnemiesManager.h"
#include "rewards/loot/BossLootDropperHandler.h"
#include "tests/game/rewards/loot/LootFixture.h"

namespace loottest {
namespace {

// Adds a small level to the loot arena: the arena manager, the timed-enemy director, the handler
// under test and a boss standing at (3, 0, 2).
class BossLoot : public LootTest {
protected:
    void SetUp() override {
        // Has to run first: the layers below refer to the Coin and Skull kinds and draw from the
        // pools it creates.
        LootTest::SetUp();
        rt.WriteResource("Test/Arenas.asset.json", R"({"type": "NorvoKit.ScriptableFloat", "id": "TestArenas"})");
        // The yields differ so that a count names the layers used: 1 coin is the first entry, 2
        // coins the second, 3 skulls the list for when no arena is locked.
        rt.WriteResource("Drops/Boss0.asset.json", std::string(R"({"type": "LootLayersData", "layers": )") + Certain("Coin", 1, 1) + "}");
        rt.WriteResource("Drops/Boss1.asset.json", std::string(R"({"type": "LootLayersData", "layers": )") + Certain("Coin", 2, 2) + "}");
        rt.WriteResource("Drops/AllOpen.asset.json", std::string(R"({"type": "LootLayersData", "layers": )") + Certain("Skull", 3, 3) + "}");
        // The handler uses the "available" list while some arena is still locked and the
        // "unavailable" one when none is left to unlock.
        rt.WriteResource("Test/BossLoot.template.json", R"({"root": {"name": "Level", "children": [
            {"name": "Arenas", "components": [{"type": "ArenaManager", "totalArenasSF": "Test/Arenas"}]},
            {"name": "Timed", "components": [{"type": "TimedEnemiesManager"}]},
            {"name": "BossLoot", "components": [{"type": "BossLootDropperHandler",
              "lootLayersOnAvailableArenas": ["Drops/Boss0", "Drops/Boss1"],
              "lootLayersOnUnavailableArenas": ["Drops/AllOpen"]}]},
            {"name": "Boss", "position": [3, 0, 2], "components": [{"type": "Enemy"}]}]}})");
        engine::GameObject* level = engine::Instantiate(engine::Resources::LoadTemplate("Test/BossLoot"));
        handler = level->GetTransform()->Find("BossLoot")->GetGameObject()->GetComponent<BossLootDropperHandler>();
        boss = level->GetTransform()->Find("Boss")->GetGameObject()->GetComponent<Enemy>();
        arenas = engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Arenas");
        // Lets the new components start before a test raises the death event.
        rt.Frames(1);
    }
    BossLootDropperHandler* handler = nullptr;
    Enemy* boss = nullptr;
    NorvoKit::ScriptableFloat* arenas = nullptr;
};

TEST_F(BossLoot, TheBossIndexAndTheLockedArenasChooseTheLayers) {
    struct Case {
        float totalArenas;  // no arena is unlocked: any total above 0 leaves some locked
        int bossIndex;
        size_t coins, skulls;
    };
    // With 6 arenas, boss 7 runs past the two entries and gets the last, 2 coins. With 0 arenas
    // the other list has one entry, so bosses 0 and 4 both get 3 skulls.
    for (const Case c : {Case{6, 0, 1, 0}, Case{6, 1, 2, 0}, Case{6, 7, 2, 0}, Case{0, 0, 0, 3}, Case{0, 4, 0, 3}}) {
        SCOPED_TRACE("arenas " + std::to_string(c.totalArenas) + ", boss " + std::to_string(c.bossIndex));
        arenas->Set(c.totalArenas);
        // Nothing collects the units between cases, so they pile up and only the difference
        // belongs to this case.
        const size_t coinsBefore = Taken("coin"), skullsBefore = Taken("skull");
        // Otherwise the line logged by an earlier case would satisfy the check.
        log.Clear();
        // Raises the event directly, without killing the boss. The units are requested inside this
        // call, so they are counted with no frame in between.
        TimedEnemiesManager::Instance->OnBossDeath.Invoke(boss, c.bossIndex);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "On Boss Death"));
        EXPECT_EQ(Taken("coin") - coinsBefore, c.coins);
        EXPECT_EQ(Taken("skull") - skullsBefore, c.skulls);
    }
    // The units start at the boss and land around it.
    rt.Frames(90);
    // Five coins are out by now, 1 + 2 + 2. Height is left out of the distance, since only the
    // spread on the ground matters.
    for (engine::Collider* unit : TakenUnits("coin")) {
        const engine::Vector3 p = unit->GetTransform()->Position();
        EXPECT_LT((engine::Vector3{p.x, 0, p.z} - engine::Vector3{3, 0, 2}).Magnitude(), 1.6f);
    }
}

TEST_F(BossLoot, ASwitchedOffHandlerDropsNothing) {
    // Some arenas stay locked, so boss 0 would yield one coin if the handler were listening.
    arenas->Set(6);
    handler->GetGameObject()->SetActive(false);
    TimedEnemiesManager::Instance->OnBossDeath.Invoke(boss, 0);
    EXPECT_EQ(Taken("coin"), 0u);
    handler->GetGameObject()->SetActive(true);
    TimedEnemiesManager::Instance->OnBossDeath.Invoke(boss, 0);
    // Exactly one: a missed event replayed on waking, or a second subscription, would make it two.
    EXPECT_EQ(Taken("coin"), 1u) << "listening again once back on";
}

}  // namespace
}  // namespace loottest

// The weapon test scene's damage-per-second meter, over the bare weapons arena: a weapon holder
// with two guns, two registered enemies as dummies and the two texts.

#include "combat/hero/CharacterAttacker.h"
#include "level/dps/DPSTester.h"
#include "tests/game/combat/weapons/WeaponsFixture.h"

namespace {

class DpsMeter : public weapontest::WeaponsTest {
protected:
    void SetUp() override {
        WeaponsTest::SetUp();
        a = SpawnEnemy({0, 0, 4});
        b = SpawnEnemy({1, 0, 4});
        Number("Held", 0);
        const std::string first = WriteWeapon("Gun", R"("baseDamage": 5, "baseAttackCooldown": 0.5)");
        const std::string second = WriteWeapon("Gun", R"("baseDamage": 7, "baseAttackCooldown": 0.5)");
        rt.WriteResource("Test/Meter.template.json", R"({"root": {"name": "Meter", "children": [
            {"name": "Holder", "components": [{"type": "CharacterAttacker", "heldWeaponIndexSF": "Test/Held",
              "weapons": [")" + first + R"(", ")" + second + R"("]}]},
            {"name": "Dps", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
            {"name": "Best", "components": [{"type": "UI.RectTransform"}, {"type": "UI.Text"}]},
            {"name": "Tester", "components": [{"type": "DPSTester", "characterAttacker": "Holder", "dpsText": "Dps",
              "highestDpsText": "Best"}]}]}})");
        engine::GameObject* root = engine::Instantiate(engine::Resources::LoadTemplate("Test/Meter"));
        holder = root->GetTransform()->Find("Holder")->GetGameObject()->GetComponent<CharacterAttacker>();
        tester = root->GetTransform()->Find("Tester")->GetGameObject()->GetComponent<DPSTester>();
        dpsText = root->GetTransform()->Find("Dps")->GetGameObject()->GetComponent<engine::Text>();
        bestText = root->GetTransform()->Find("Best")->GetGameObject()->GetComponent<engine::Text>();
        // The dummies are listened to from the tester's enabling on.
        tester->SetEnabled(false);
        tester->zombies = {engine::Handle<NorvoKit::Healthy>(Health(a)), engine::Handle<NorvoKit::Healthy>(Health(b))};
        tester->SetEnabled(true);
    }
    Enemy* a = nullptr;
    Enemy* b = nullptr;
    CharacterAttacker* holder = nullptr;
    DPSTester* tester = nullptr;
    engine::Text* dpsText = nullptr;
    engine::Text* bestText = nullptr;
};

TEST_F(DpsMeter, TheFigureIsTheDamageSinceTheWeaponTurnedAggressiveAndTheBestIsKept) {
    // Out of the gun's range: the damage below is the only damage.
    a->GetTransform()->SetPosition({0, 0, 40});
    b->GetTransform()->SetPosition({1, 0, 40});
    SortRegistry();
    rt.Frames(1);
    EXPECT_EQ(dpsText->text, "0");
    EXPECT_EQ(bestText->text, "0");
    // In the frame the weapon turns aggressive no time has passed: 0, not a division by zero.
    tester->OnSwitchedToAggresive();
    Health(a)->TakeDamage(10, true, false);
    tester->Update();
    EXPECT_EQ(tester->dps, 0);
    EXPECT_EQ(dpsText->text, "0");
    tester->overallDamage = 0;
    const float start = tester->aggresiveStartTime;
    // 300 over 10 s shows 30, both dummies counting.
    Seconds(10.0f - (engine::Time::TimeSinceStart() - start));
    Health(a)->TakeDamage(200, true, false);
    Health(b)->TakeDamage(100, true, false);
    tester->Update();
    EXPECT_NEAR(tester->dps, 300 / (engine::Time::TimeSinceStart() - start), 1e-3f);
    EXPECT_EQ(dpsText->text, "30");
    EXPECT_EQ(bestText->text, "30");
    // The figure falls while nothing hits; the best stays.
    Seconds(5);
    EXPECT_EQ(dpsText->text, "20");
    EXPECT_EQ(bestText->text, "30");
    // Halfway values go to the even neighbour: 25 over 10 s is 2.5, shown as 2.
    tester->overallDamage = 25;
    tester->highestDPS = 0;
    tester->aggresiveStartTime = engine::Time::TimeSinceStart() - 10;
    tester->Update();
    EXPECT_EQ(dpsText->text, "2");
}

TEST_F(DpsMeter, AnEquipOrTheWeaponTurningPassiveResetsTheFiguresAndBindsToTheHeldWeapon) {
    SortRegistry();
    Seconds(2);
    ASSERT_NE(holder->GetHeldWeapon(), nullptr);
    EXPECT_GT(tester->overallDamage, 0);
    EXPECT_GT(tester->highestDPS, 0);
    const float aggressiveSince = tester->aggresiveStartTime;
    EXPECT_GT(aggressiveSince, 0) << "bound at the first equip: the start is when the gun found its target";

    // Another template: both figures back to 0 and the new gun's state changes are followed.
    engine::Resources::Load<NorvoKit::ScriptableFloat>("Test/Held")->Set(1);
    EXPECT_EQ(tester->overallDamage, 0);
    EXPECT_EQ(tester->highestDPS, 0);
    EXPECT_EQ(bestText->text, "0");
    rt.Frames(2);
    EXPECT_GT(tester->aggresiveStartTime, aggressiveSince) << "the new gun turned aggressive";
    Seconds(2);
    EXPECT_GT(tester->highestDPS, 0);

    // The dummies walk out of range: passive, and the figures start over.
    a->GetTransform()->SetPosition({0, 0, 40});
    b->GetTransform()->SetPosition({1, 0, 40});
    SortRegistry();
    Seconds(0.3f);
    EXPECT_EQ(tester->highestDPS, 0);
    EXPECT_EQ(tester->overallDamage, 0);
}

}  // namespace

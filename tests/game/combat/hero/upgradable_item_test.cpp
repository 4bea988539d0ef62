#include "combat/hero/UpgradableItemData.h"

#include "HeroFixture.h"

namespace gametest {
namespace {

using engine::LogLevel;

class UpgradableItem : public HeroTest {
protected:
    // Counts the item's OnLeveledUp raises.
    int Watch(UpgradableItemData* item) {
        item->OnLeveledUp.AddListener([this](UpgradableItemData*) { ++leveled; });
        return 0;
    }
    float Level(const std::string& hero) { return Number("Heroes/" + hero + "Level")->GetValue(); }
    float Exp(const std::string& hero) { return Number("Heroes/" + hero + "Exp")->GetValue(); }
    int leveled = 0;
};

// Properties hold their equation at (level - 1) from the moment the item loads and follow every
// level-up; a preview at any level does not depend on the current one.
TEST_F(UpgradableItem, PropertiesFollowTheLevelAndPreviewAnyLevel) {
    WriteHero({.name = "Ranger", .damage = 10, .damageStep = 2});
    PlayableCharacter* hero = Hero("Ranger");
    ASSERT_NE(hero, nullptr);
    EXPECT_FLOAT_EQ(hero->GetDamage()->GetValue(), 10) << "level 1 gives the equation at 0";
    EXPECT_FLOAT_EQ(hero->GetPropertyValueAtLevel(0, 3), 14);
    EXPECT_FLOAT_EQ(hero->GetDamage()->GetValue(), 10) << "a preview changes nothing";

    hero->AddEvolutionPoints(20);  // 10 points a level
    EXPECT_FLOAT_EQ(Level("Ranger"), 3);
    EXPECT_FLOAT_EQ(hero->GetDamage()->GetValue(), 14);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("RangerDamage_VALUE"), 14) << "the property saves like any saved number";
    EXPECT_FLOAT_EQ(hero->GetPropertyValueAtLevel(0, 3), 14);
    EXPECT_EQ(hero->GetUpgradableProperty("Damage"), hero->GetDamage());
    EXPECT_EQ(hero->GetUpgradableProperty("Luck"), nullptr);

    // Disabled and enabled again, the item keeps its properties and reports nothing.
    hero->OnDisable();
    hero->AddEvolutionPoints(10);
    EXPECT_FLOAT_EQ(hero->GetDamage()->GetValue(), 14) << "no level-up is followed while disabled";
    hero->OnEnable();
    EXPECT_FLOAT_EQ(hero->GetDamage()->GetValue(), 16);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Near the cap only what is still missing is added; at the cap nothing is added and no event is
// raised; without a cap nothing is trimmed. Every addition that was not refused raises the item
// event once, a level gained or not.
TEST_F(UpgradableItem, CapTrimsTheLastAdditionAndRefusesMore) {
    WriteHero({.name = "Capped", .levelCap = 5, .level = 4});
    WriteHero({.name = "Free", .levelCap = -1});
    PlayableCharacter* capped = Hero("Capped");
    PlayableCharacter* free = Hero("Free");
    Watch(capped);

    capped->AddEvolutionPoints(3);
    EXPECT_EQ(leveled, 1) << "too few points for a level still raise the event";
    EXPECT_FLOAT_EQ(Level("Capped"), 4);
    capped->AddEvolutionPoints(1000);
    EXPECT_FLOAT_EQ(Level("Capped"), 5);
    EXPECT_FLOAT_EQ(Exp("Capped"), 0) << "exactly the 7 missing points were added";
    EXPECT_TRUE(capped->IsReachedMaxLevel());
    EXPECT_EQ(leveled, 2);
    capped->AddEvolutionPoints(50);
    EXPECT_FLOAT_EQ(Exp("Capped"), 0);
    EXPECT_EQ(leveled, 2) << "an addition at the cap raises nothing";
    EXPECT_FLOAT_EQ(capped->GetDamage()->GetValue(), 18);

    free->AddEvolutionPoints(1000);
    EXPECT_FLOAT_EQ(Level("Free"), 101);
    EXPECT_FALSE(free->IsReachedMaxLevel());
}

// A level above the cap (only reachable by setting the numbers directly) leaves the values.
TEST_F(UpgradableItem, LevelAboveTheCapLeavesTheValues) {
    WriteHero({.name = "Over", .levelCap = 5});
    PlayableCharacter* hero = Hero("Over");
    Number("Heroes/OverLevel")->Set(9);
    hero->RefreshPropertiesValue();
    EXPECT_FLOAT_EQ(hero->GetDamage()->GetValue(), 10);
    Number("Heroes/OverLevel")->Set(5);
    hero->RefreshPropertiesValue();
    EXPECT_FLOAT_EQ(hero->GetDamage()->GetValue(), 18);
}

// Designer errors are reported at enable with the asset and the property: a repeated display
// name keeps the first property of that name; a record without saved number or equation is
// skipped; the others still work.
TEST_F(UpgradableItem, DesignerErrorsAreNamedAndTheRestWorks) {
    SavedNumber("Heroes/OddSecondDamage", 77);
    WriteHero({.name = "Odd"}, Property("Odd", "Damage", "Damage", 10, 2) + ", " + Property("Odd", "Damage", "SecondDamage", 50, 0) +
                                   R"(, {"PropertyData": "Props/Health", "propertyEquation": {"startValue": 3}})" +
                                   R"(, {"PropertyData": "Props/Movement Speed", "PropertySF": "Heroes/OddSpeed"})");
    PlayableCharacter* hero = Hero("Odd");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetDamage(), Number("Heroes/OddDamage"));
    EXPECT_FLOAT_EQ(hero->GetDamage()->GetValue(), 10);
    EXPECT_FLOAT_EQ(Number("Heroes/OddSecondDamage")->GetValue(), 77) << "the repeated property is not written";
    EXPECT_EQ(hero->GetHealth(), nullptr);
    EXPECT_EQ(hero->GetMovementSpeed(), nullptr);
    EXPECT_THAT(Messages(), ::testing::IsSupersetOf({
        R"(Heroes/Odd: upgradableProperties[1] ("Damage") repeats a display name; the first property of that name is kept)",
        R"(Heroes/Odd: upgradableProperties[2] ("Health") has no saved number; the property is skipped)",
        R"(Heroes/Odd: upgradableProperties[3] ("Movement Speed") has no equation; the property is skipped)"}));
    EXPECT_FLOAT_EQ(hero->GetPropertyValueAtLevel(9, 1), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Heroes/Odd: no property at index 9"));
}

}  // namespace
}  // namespace gametest

#include <gtest/gtest.h>

#include "combat/hero/PlayerSkinner.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "level/run/LevelManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "support/ShippedGame.h"

// The shipped roster played headless: a fresh install owns the Ranger; a save that selected
// another hero gets that hero, with its own numbers, rig and sounds, in Level1.

namespace {

struct Built {
    float speed;
    int health;
    float damage;
    bool analyticsReadsTheSelection;
    std::vector<std::string> parts;
};

Built LaunchLevel1WithSelected(float selected, engine::LogCapture& log) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    engine::PlayerPrefs::SetFloat("Heroes_SelectedCharacter_VALUE", selected);
    rt.Launch();
    for (int i = 0; i < 20 * 60 && engine::SceneManager::GetActiveScene().name != "Level1"; ++i) rt.RunFrames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    rt.RunFrames(30);
    Built b{};
    NorvoKit::PlayerMotor* motor = LevelManager::PlayerMotor();
    if (!motor) {
        ADD_FAILURE() << "no hero in Level1";
        return b;
    }
    b.speed = motor->GetNormalMovementSpeed();
    b.health = LevelManager::PlayerHealthy()->GetMaxHealth();
    b.damage = motor->GetComponent<CharacterAttacker>()->baseCharacterDamage;
    for (engine::Transform* t : motor->GetTransform()->Find("Model/RigHolder")->Children()) b.parts.push_back(t->GetGameObject()->Name());
    auto* roster = engine::Resources::Load<PlayableCharactersContainer>("Hero/Roster");
    b.analyticsReadsTheSelection =
        AnalyticsManager::Instance && AnalyticsManager::Instance->selectedCharacterIndex.Get() == roster->selectedCharacterSF.Get();
    EXPECT_TRUE(roster->GetCharacter(0)->IsUnlocked()) << "the Ranger is owned from the start";
    EXPECT_FLOAT_EQ(roster->unlockedCharactersSF->GetValue(), 1);
    EXPECT_FLOAT_EQ(roster->lockedCharactersSF->GetValue(), 5);
    EXPECT_FLOAT_EQ(roster->maxCharactersSF->GetValue(), 6);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    return b;
}

TEST(ShippedHeroes, TheRangerIsBuiltOnAFreshInstall) {
    engine::LogCapture log;
    Built b = LaunchLevel1WithSelected(0, log);
    EXPECT_FLOAT_EQ(b.speed, 6);
    EXPECT_EQ(b.health, 100);
    EXPECT_FLOAT_EQ(b.damage, 10);
    EXPECT_EQ(b.parts, (std::vector<std::string>{"Body", "Cap", "Quiver"}));
}

TEST(ShippedHeroes, AnotherSelectedHeroIsBuiltWithItsNumbers) {
    engine::LogCapture log;
    Built b = LaunchLevel1WithSelected(3, log);  // the Ninja
    EXPECT_FLOAT_EQ(b.speed, 7);
    EXPECT_EQ(b.health, 90);
    EXPECT_FLOAT_EQ(b.damage, 11);
    EXPECT_EQ(b.parts, (std::vector<std::string>{"Body", "Band", "Scarf"}));
    EXPECT_TRUE(b.analyticsReadsTheSelection) << "the analytics events report the selected hero";
}

}  // namespace

// The shipped boosters in Level1: each changes its number on pick-up (the weapon and the hero
// follow), the bar shows the kind's icon, the name label its localized name and the hero wears the
// aura; fifteen seconds later everything is back.

#include <gtest/gtest.h>

#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/weapons/Weapon.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "kit/core/ScriptableFloat.h"
#include "level/boosters/BoosterBar.h"
#include "level/boosters/BoosterLootData.h"
#include "level/boosters/BoostersHandler.h"
#include "level/modes/WavesHandler.h"
#include "level/run/LevelManager.h"
#include "rewards/loot/LootCollector.h"
#include "support/ShippedGame.h"

TEST(ShippedBoosters, EachKindChangesItsNumberShowsItselfAndEndsAfterFifteenSeconds) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    for (int i = 0; i < 20 * 60 && engine::SceneManager::GetActiveScene().name != "Level1"; ++i) rt.RunFrames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    rt.RunFrames(2);
    LevelManager::PlayerHealthy()->SetImmune("test", false);
    // No waves: the hero's kills would drop boosters, weapon pickups and experience of their own.
    ASSERT_NE(WavesHandler::Instance.Get(), nullptr);
    WavesHandler::Instance->GetGameObject()->SetActive(false);
    // Only the scripted pickups count: a booster the hero's magnet brings in again would restart
    // its time, and which drops it meets depends on the whole level's play.
    LevelManager::PlayerHealthy()->GetGameObject()->GetComponent<LootCollector>()->SetDetectionState(false);
    auto* handler = engine::World::Current()->FindObjectOfType<BoostersHandler>();
    auto* bar = engine::World::Current()->FindObjectOfType<BoosterBar>(true);
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(bar, nullptr);
    Weapon* gun = LevelManager::PlayerAttacker()->GetHeldWeapon();
    ASSERT_NE(gun, nullptr);
    const int damage = gun->GetCurrentDamage();

    struct Case {
        const char* kind;
        const char* number;
        float during;
    } cases[] = {
        {"DamageBooster", "Weapons/Shared/BoostedDamageMultiplier", 2},
        {"CooldownBooster", "Weapons/Shared/BoostedCooldownMultiplier", 0.5f},
        {"SpeedBooster", "Hero/MovementSpeedMultiplier", 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto* kind = engine::Resources::Load<BoosterLootData>(std::string("Loot Data/") + c.kind);
        auto* number = engine::Resources::Load<NorvoKit::ScriptableFloat>(c.number);
        ASSERT_NE(kind, nullptr);
        ASSERT_NE(number, nullptr);
        const float before = number->GetValue();
        kind->OnCollected.Invoke(kind);
        EXPECT_FLOAT_EQ(number->GetValue(), c.during);
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_EQ(bar->icon->sprite, kind->GetItemData()->GetItemIcon());
        EXPECT_EQ(handler->boosterName->text, kind->GetItemData()->GetItemName());
        ASSERT_NE(handler->Active(kind), nullptr);
        ASSERT_NE(handler->Active(kind)->ActivationVFX.Get(), nullptr) << "the aura";
        EXPECT_EQ(handler->Active(kind)->ActivationVFX->GetGameObject()->GetTransform()->Parent(),
                  LevelManager::PlayerHealthy()->GetGameObject()->GetTransform());
        if (c.during == 2) {
            EXPECT_EQ(gun->GetCurrentDamage(), damage * 2) << "the weapon follows";
        }
        // Game time: a card menu opened by a level-up stands the game still meanwhile.
        const double pickedAt = engine::Time::TimeAsDouble();
        for (int i = 0; i < 120 * 60 && handler->ActiveCount() > 0; ++i) rt.RunFrames(1);
        EXPECT_NEAR(engine::Time::TimeAsDouble() - pickedAt, 15, 0.1);
        EXPECT_FLOAT_EQ(number->GetValue(), before);
        EXPECT_EQ(handler->ActiveCount(), 0u);
        EXPECT_FALSE(bar->IsVisible());
    }
    EXPECT_EQ(gun->GetCurrentDamage(), damage);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// A run that ends for good with every booster still on (a win in the boosters' fifteen seconds)
// leaves each number at its default for the next run, however late the countdowns end.
TEST(ShippedBoosters, ARunConcludedWithBoostersOnLeavesTheNextRunAtTheDefaults) {
    test::ShippedGame game;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    for (int i = 0; i < 20 * 60 && engine::SceneManager::GetActiveScene().name != "Level1"; ++i) rt.RunFrames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    rt.RunFrames(2);
    ASSERT_NE(WavesHandler::Instance.Get(), nullptr);
    WavesHandler::Instance->GetGameObject()->SetActive(false);
    auto* handler = engine::World::Current()->FindObjectOfType<BoostersHandler>();
    ASSERT_NE(handler, nullptr);
    ASSERT_FALSE(handler->boostersData.empty());
    for (const auto& kind : handler->boostersData) kind->OnCollected.Invoke(kind.Get());
    ASSERT_EQ(handler->ActiveCount(), handler->boostersData.size());
    LevelManager::Instance->ConcludeLevel();
    rt.RunFrames(20 * 60);
    for (const auto& kind : handler->boostersData) {
        NorvoKit::ScriptableFloat* number = kind->TargetStat();
        ASSERT_NE(number, nullptr) << kind->Name();
        EXPECT_FLOAT_EQ(number->GetValue(), number->defaultValue) << kind->Name();
    }
    EXPECT_EQ(engine::PlayerPrefs::GetString(BoostersHandler::kSaveKey), "");
}

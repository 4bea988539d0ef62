#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "level/enemies/Enemy.h"
#include "level/run/LevelManager.h"
#include "rewards/loot/LootDropper.h"
#include "rewards/loot/LootLayersData.h"
#include "support/ShippedGame.h"

// The shipped enemy kinds in the shipped level: each walks up to the hero and its strike's
// animation event lands the hit; the flyer dives. Set ARENA_SCREENSHOT_DIR to keep the picture.
TEST(ShippedEnemies, EachKindChasesTheHeroAndItsAnimationLandsTheStrike) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    for (int i = 0; i < 20 * 60 && engine::SceneManager::GetActiveScene().name != "Level1"; ++i) rt.RunFrames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    rt.RunFrames(30);
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    ASSERT_NE(hero, nullptr);
    const engine::Vector3 h = LevelManager::PlayerMotor()->GetTransform()->Position();

    struct Kind {
        const char* name;
        engine::Vector3 offset;
        SimpleAIEnemy* enemy = nullptr;
    } kinds[] = {{"Grunt", {5, 0, 0}}, {"Runner", {-6, 0, 2}}, {"Bat", {0, 0, -6}}};
    for (Kind& k : kinds) {
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(std::string("Enemies/") + k.name),
                                                    h + k.offset, engine::Quaternion::Identity());
        ASSERT_NE(o, nullptr) << k.name;
        k.enemy = o->GetComponent<SimpleAIEnemy>();
        ASSERT_NE(k.enemy, nullptr) << k.name;
        // Its dropper throws its own layers with the shared throw.
        LootDropper* dropper = k.enemy->GetLootDropper();
        ASSERT_NE(dropper, nullptr) << k.name;
        EXPECT_EQ(dropper->layersData.Get(),
                  engine::Resources::Load<LootLayersData>(std::string("Enemies/Loot/") + k.name + "Loot")) << k.name;
        EXPECT_EQ(dropper->dropLootAnimationData.Get(),
                  engine::Resources::Load<DropLootAnimationData>("Loot/DropLootAnimation")) << k.name;
        EXPECT_NE(dropper->luckLvl.Get(), nullptr) << k.name;
    }
    const float startHealth = hero->GetCurHealth();
    rt.RunFrames(20);
    for (Kind& k : kinds) EXPECT_TRUE(k.enemy->isChasing) << k.name;

    auto* bat = kinds[2].enemy->GetComponent<FlyingEnemy>();
    ASSERT_NE(bat, nullptr);
    const float cruising = bat->mesh->Position().y;
    float lowest = cruising;
    bool allStruck = false;
    for (int i = 0; i < 8 * 60 && !allStruck; ++i) {
        rt.RunFrames(1);
        lowest = std::min(lowest, bat->mesh->Position().y);
        allStruck = true;
        for (Kind& k : kinds) allStruck = allStruck && k.enemy->nextAttackTime > 0;
    }
    EXPECT_TRUE(allStruck);
    for (int i = 0; i < 60; ++i) {
        rt.RunFrames(1);
        lowest = std::min(lowest, bat->mesh->Position().y);
    }
    EXPECT_LT(hero->GetCurHealth(), startHealth) << "the strikes' first animation event lands the hits";
    EXPECT_LT(lowest, cruising - 0.5f) << "the bat dives on its strike";
    for (Kind& k : kinds) EXPECT_TRUE(k.enemy->GetHealthyTarget()->canPlayGotHitAnimation || k.enemy->isAttacking) << k.name;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    std::string reason;
    auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    presenter->Draw(rt.GetWorld());
    test::TempDir shots;
    const char* dir = std::getenv("ARENA_SCREENSHOT_DIR");
    std::string error;
    EXPECT_TRUE(presenter->SaveScreenshot(std::string(dir ? dir : shots.Path().string()) + "/enemies.png", error)) << error;
}

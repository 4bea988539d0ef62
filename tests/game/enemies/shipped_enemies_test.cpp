#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/time/Time.h"

#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/render/Presenter.h"
#include "engine/scene/SceneManager.h"
#include "combat/ai/AIController.h"
#include "combat/ai/EnemyCustomBehaviours.h"
#include "level/enemies/AttackBehaviour.h"
#include "level/enemies/attacks/AreaAttacks.h"
#include "level/enemies/Enemy.h"
#include "kit/core/SmallBehaviours.h"
#include "level/enemies/RangedAutoAttackEnemy.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "level/run/LevelManager.h"
#include "rewards/loot/LootDropper.h"
#include "rewards/loot/LootLayersData.h"
#include "support/ShippedGame.h"

// The shipped enemy kinds in the shipped level against the hero standing still: each closes in
// and strikes (the smart kinds through their AI graphs and attack listeners, their clips' events
// reaching the attack framework; the bat dives). Once they are all killed, every telegraph is back
// in its pool. Set ARENA_SCREENSHOT_DIR to keep the picture.
TEST(ShippedEnemies, EachKindClosesInAndStrikesAndItsTelegraphsGoBack) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    for (int i = 0; i < 20 * 60 && engine::SceneManager::GetActiveScene().name != "Level1"; ++i) rt.RunFrames(1);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Level1");
    rt.RunFrames(30);
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    ASSERT_NE(hero, nullptr);
    // A hero that outlives every strike, so each kind gets to strike.
    hero->SetMaxHealth(100000);
    hero->Heal(100000, false);
    const engine::Vector3 h = LevelManager::PlayerMotor()->GetTransform()->Position();
    ASSERT_NE(AttackIndicatorsHandler::Instance.Get(), nullptr);

    struct Kind {
        const char* name;
        engine::Vector3 offset;
        const char* loot;
        Enemy* enemy = nullptr;
        bool struck = false;
    } kinds[] = {{"Grunt", {5, 0, 0}, "GruntLoot"},           {"Runner", {-6, 0, 2}, "RunnerLoot"},
                 {"Bat", {0, 0, -6}, "BatLoot"},              {"Brute", {-5, 0, -3}, "BruteLoot"},
                 {"Dasher", {7, 0, 4}, "DasherLoot"},         {"Leaper", {-7, 0, 5}, "LeaperLoot"},
                 {"Exploder", {4, 0, -5}, "ExploderLoot"},    {"LeapingExploder", {2, 0, 7}, "ExploderLoot"},
                 {"Spitter", {0, 0, 8}, "GruntLoot"},         {"Archer", {-8, 0, 0}, "GruntLoot"},
                 {"Caster", {8, 0, -2}, "GruntLoot"},         {"Breeder", {-3, 0, 4}, "GruntLoot"},
                 {"Wisp", {-6, 0, -6}, "BatLoot"},            {"Bomber", {6, 0, 6}, "GruntLoot"}};
    for (Kind& k : kinds) {
        engine::GameObject* o = engine::Instantiate(engine::Resources::LoadTemplate(std::string("Enemies/") + k.name),
                                                    h + k.offset, engine::Quaternion::Identity());
        ASSERT_NE(o, nullptr) << k.name;
        k.enemy = o->GetComponent<Enemy>();
        ASSERT_NE(k.enemy, nullptr) << k.name;
        // Its dropper throws its own layers with the shared throw.
        LootDropper* dropper = k.enemy->GetLootDropper();
        ASSERT_NE(dropper, nullptr) << k.name;
        EXPECT_EQ(dropper->layersData.Get(), engine::Resources::Load<LootLayersData>(std::string("Enemies/Loot/") + k.loot)) << k.name;
        EXPECT_EQ(dropper->dropLootAnimationData.Get(), engine::Resources::Load<DropLootAnimationData>("Loot/DropLootAnimation"))
            << k.name;
        EXPECT_NE(dropper->luckLvl.Get(), nullptr) << k.name;
        if (auto* listener = o->GetComponent<AttackBehaviourListener>()) {
            Kind* kind = &k;
            listener->OnAttackStart.AddListener([kind] { kind->struck = true; });
        }
    }
    auto* grunt = kinds[0].enemy;
    EXPECT_NE(dynamic_cast<SmartEnemy*>(grunt), nullptr) << "the grunt thinks with its AI graph";
    auto* runnerAI = static_cast<SmartEnemy*>(kinds[1].enemy)->GetAIController();
    ASSERT_NE(runnerAI, nullptr);
    auto* bat = kinds[2].enemy->GetComponent<FlyingEnemy>();
    ASSERT_NE(bat, nullptr);
    const float cruising = bat->mesh->Position().y;
    // The wisp shoots on a cooldown of its own; the bomber's drop is an asset behaviour.
    auto* wisp = kinds[12].enemy->GetComponent<RangedAutoAttackEnemy>();
    ASSERT_NE(wisp, nullptr);
    ASSERT_NE(wisp->eventRedirector.Get(), nullptr);
    wisp->eventRedirector->OnEvent1.AddListener([&kinds] { kinds[12].struck = true; });  // its throw
    auto* bomberAI = static_cast<SmartEnemy*>(kinds[13].enemy)->GetAIController();
    ASSERT_NE(bomberAI, nullptr);
    float lowest = cruising;
    const float startHealth = hero->GetCurHealth();
    bool allStruck = false;
    for (int i = 0; i < 20 * 60 && !allStruck; ++i) {
        LevelManager::PlayerMotor()->GetTransform()->SetPosition(h);  // the hero holds its ground against pushes
        rt.RunFrames(1);
        lowest = std::min(lowest, bat->mesh->Position().y);
        // The runner's bite is an asset behaviour of its own, without listener.
        for (auto& slot : runnerAI->layers[0].states[2].behavioursContainer)
            if (auto* bite = dynamic_cast<MeleeAttackCustomBehaviour*>(slot.GetBehaviour()); bite && bite->isAttacking) kinds[1].struck = true;
        kinds[2].struck = static_cast<SimpleAIEnemy*>(kinds[2].enemy)->nextAttackTime > 0;
        for (auto& slot : bomberAI->layers[0].states[1].behavioursContainer)
            if (auto* drop = dynamic_cast<RangeAttackCustomBehaviour*>(slot.GetBehaviour()); drop && drop->isAttacking) kinds[13].struck = true;
        allStruck = true;
        for (Kind& k : kinds) allStruck = allStruck && k.struck;
    }
    for (Kind& k : kinds) EXPECT_TRUE(k.struck) << k.name << " never struck";
    for (int i = 0; i < 60; ++i) {
        rt.RunFrames(1);
        lowest = std::min(lowest, bat->mesh->Position().y);
    }
    EXPECT_LT(hero->GetCurHealth(), startHealth) << "the strikes' animation events land the hits";
    EXPECT_LT(lowest, cruising - 0.5f) << "the bat dives on its strike";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);

    std::string reason;
    auto presenter = engine::Presenter::CreateOffscreen(540, 960, reason);
    ASSERT_NE(presenter, nullptr) << reason;
    presenter->Draw(rt.GetWorld());
    test::TempDir shots;
    const char* dir = std::getenv("ARENA_SCREENSHOT_DIR");
    std::string error;
    EXPECT_TRUE(presenter->SaveScreenshot(std::string(dir ? dir : shots.Path().string()) + "/enemies.png", error)) << error;

    // Every enemy killed mid-attack: their telegraphs shrink back into the pools.
    for (Kind& k : kinds) {
        HealthyTarget* health = k.enemy->GetHealthyTarget();
        health->RemoveImmunity(JumpAttackBehaviour::kImmunityId);  // a leaper in the air, an exploder charging
        if (!health->IsDead()) health->TakeDamage(100000, true, false);
    }
    // (the last kill may slow the game down: wait a second of game time)
    const float killedAt = engine::Time::TimeSinceStart();
    for (int i = 0; i < 3000 && engine::Time::TimeSinceStart() < killedAt + 1; ++i) rt.RunFrames(1);
    AttackIndicatorsHandler* telegraphs = AttackIndicatorsHandler::Instance.Get();
    EXPECT_EQ(telegraphs->circularAttackIndicatorPool.takenUnits.size(), 0u);
    EXPECT_EQ(telegraphs->linearAttackIndicatorPool.takenUnits.size(), 0u);
}

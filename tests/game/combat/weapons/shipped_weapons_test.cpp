/*
 * Launches the whole shipped game and follows one fight in its first level, from the hero's first
 * gun to a lost run. The stages build on each other and share one runtime: the hero is kept immune
 * until its gun has killed an enemy, then the developer buttons kill the remaining enemies and
 * finally the hero. Waiting is done frame by frame up to a limit, so a stuck game fails instead of
 * hanging. The log is captured from before launch, and the closing check covers the entire run.
 */
#include <gtest/gtest.h>

#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/weapons/Weapon.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/scene/SceneManager.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "support/ShippedGame.h"

namespace {

template <class F>
bool RunUntil(engine::Runtime& rt, F done, int frames) {
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame and one met by the final frame still counts.
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        rt.RunFrames(1);
    }
    return done();
}

}  // namespace

TEST(ShippedWeapons, InLevelOneTheRangerShootsTheNearestEnemyDownAndTheRangersDeathFailsTheLevel) {
    test::ShippedGame game;
    engine::LogCapture log;
    engine::Runtime& rt = game.Rt();
    rt.Launch();
    ASSERT_TRUE(RunUntil(rt, [] { return engine::SceneManager::GetActiveScene().name == "Level1"; }, 20 * 60));
    ASSERT_NE(LevelManager::PlayerAttacker(), nullptr);
    rt.RunFrames(2);  // the level's first frame
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    hero->SetImmune("test", false);  // the enemies must not end the fight first

    auto* gun = dynamic_cast<Gun*>(LevelManager::PlayerAttacker()->GetHeldWeapon());
    ASSERT_NE(gun, nullptr) << "the Ranger holds its first gun from the first frame";
    EXPECT_EQ(gun->GetGameObject()->Name(), "Pistol");

    // The first enemy in range becomes the target: the registry's nearest at its last sort.
    ASSERT_TRUE(RunUntil(rt, [&] { return gun->GetClosestTarget() != nullptr; }, 60 * 60));
    Enemy* target = gun->GetClosestTarget();
    ASSERT_FALSE(EnemiesTracker::SpawnedUnits().empty());
    EXPECT_EQ(EnemiesTracker::SpawnedUnits().front().Get(), target);
    // A handle, because the enemy may be destroyed while frames run and a raw pointer would then
    // dangle.
    engine::Handle<HealthyTarget> health(target->GetHealthyTarget());
    ASSERT_TRUE(RunUntil(rt, [&] { return !health.Get() || health->IsDead(); }, 20 * 60)) << "the Ranger shoots it down";
    ASSERT_NE(health.Get(), nullptr);
    EXPECT_TRUE(health->IsDeadByPlayer());

    // The developer buttons on the hero's screen: kill every enemy, then the hero.
    ASSERT_TRUE(engine::Application::IsDebugBuild()) << "the developer buttons show in this build";
    ASSERT_TRUE(RunUntil(rt, [] { return EnemiesTracker::Count() >= 2; }, 30 * 60));
    std::vector<engine::Handle<HealthyTarget>> alive;
    for (const auto& e : EnemiesTracker::SpawnedUnits())
        if (Enemy* enemy = e.Get()) alive.emplace_back(enemy->GetHealthyTarget());
    // The press is scheduled for the coming frame; the frames run next let it arrive and its
    // damage take effect.
    engine::ScheduleButtonPress(game.script, rt.FramesRun() + 1, "LevelRig/Hero/HeroHUD/DevTools/KillAll", 1);
    rt.RunFrames(4);
    for (const auto& h : alive) EXPECT_TRUE(!h.Get() || (h->IsDead() && h->IsDeadByPlayer()));

    // Immunity has to be lifted first, or the Die button's damage would not kill the hero.
    hero->RemoveImmunity("test");
    hero->Heal(1000, true);
    engine::ScheduleButtonPress(game.script, rt.FramesRun() + 1, "LevelRig/Hero/HeroHUD/DevTools/Die", 1);
    rt.RunFrames(4);
    ASSERT_TRUE(hero->IsDead()) << "the Die button deals the hero's 100 health";
    EXPECT_EQ(LevelManager::Instance->GetRunState(), RunState::Lost);
    EXPECT_FALSE(LevelManager::Player()->IsActive());
    EXPECT_FALSE(gun->IsActive());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// Boss skills: the laser's aim and ticks, the demon's shared fire cooldown, the ogre's airborne
// window, its landing off the mesh and its cut-off, the custom event attack, the name on the bar.

#include <gtest/gtest.h>

#include "combat/health/Healthbar.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "level/bosses/BossSkills.h"
#include "tests/game/enemies/AttackFixture.h"

namespace enemytest {
namespace {

// The squared reach of 400 is 20 units, so a boss placed a few units from the hero can attack at
// once. The 60 s cooldown outlasts these runs, so an attack that completes here was completed by
// its skill and not by the framework.
constexpr const char* kReach = R"("attacksCount": -1, "sqrAttackDistance": 400, "attackCooldown": 60)";

class BossSkills : public AttackTest {
protected:
    template <class T>
    T* Skill() const {
        // The cast is unchecked, so T must match the "type" in the JSON given to SpawnAttack. A
        // null check on the result catches an absent behaviour but not one of another class.
        return static_cast<T*>(Attack().attackBehaviourListener.Get());
    }
    bool AgentOn() const { return enemy->GetComponent<NorvoKit::NavCharacterMotor>()->Agent()->Enabled(); }
    bool GotHitOn() const { return enemy->GetHealthyTarget()->canPlayGotHitAnimation; }
};

TEST_F(BossSkills, TheLaserStartsPastTheHeroAlongTheBossFacingFollowsItAndHitsOncePerTick) {
    MoveHero({0, 0, 0});
    SpawnAttack({0, 0, -6}, kReach, R"({"type": "BossLaserAttackBehaviour", "laserDuration": 1, "afterLaserDelay": 0.5,
        "laserHitLayer": 256, "laserDmgRadius": 0.5, "laserFollowSpeed": 2})");
    rt.Frames(1);
    auto* laser = Skill<BossLaserAttackBehaviour>();
    ASSERT_NE(laser, nullptr);
    RunFor(0.3f);
    ASSERT_TRUE(enemy->GetAttackState()) << "the attack started";
    EXPECT_FALSE(GotHitOn());
    // The distance to the hero plus 4 past it, along the boss's forward axis (6 + 4 from where it
    // was placed, less the steps it took while the attack began).
    engine::Transform* boss = AI()->GetTransform();
    // Read before Event1 with no frame in between, so that the expectation and the skill use the
    // same boss pose. The length is measured from the laser's origin but laid off from the boss's
    // position.
    const float reach = (hero->GetTransform()->Position() - laser->Origin()).Magnitude() + 4;
    const engine::Vector3 start = boss->Position() + boss->Forward() * reach;
    Redirector()->Event1();
    EXPECT_NEAR(reach, 10, 0.2);
    EXPECT_NEAR(laser->prevLaserPos.z, start.z, 1e-3);
    EXPECT_NEAR(laser->prevLaserPos.x, start.x, 1e-3);
    EXPECT_TRUE(laser->isAttacking);

    // The hero steps aside: the end moves 2/60 of the way to the new aim point each frame.
    MoveHero({3, 0, 0});
    const engine::Vector3 before = laser->prevLaserPos;
    const engine::Vector3 origin = laser->Origin();
    const engine::Vector3 hitPoint{3, 0, 0};
    // The aim point lies 4 units beyond the hero on the line from the laser's origin. With an
    // origin at (0, 0, -6) the direction is (3, 0, 6) / 6.71, which puts the aim near (4.79, 0,
    // 3.58).
    const engine::Vector3 aim = hitPoint + (hitPoint - origin).Normalized() * 4;
    rt.Frames(1);
    // The follow speed of 2 over a frame of 1/60 s gives a fraction of 1/30, so from x = 0 the end
    // moves about 0.16 towards x = 4.79.
    const engine::Vector3 expected = before + (aim - before) * (2.0f / 60);
    EXPECT_NEAR(laser->prevLaserPos.x, expected.x, 0.02);
    EXPECT_NEAR(laser->prevLaserPos.z, expected.z, 0.02);

    // Standing in the beam: at most one hit of 1 per 0.25 s.
    MoveHero({0, 0, 0});
    const int health = hero->GetCurHealth();
    RunFor(0.9f);
    const int lost = health - hero->GetCurHealth();
    // 0.9 s holds 3.6 intervals of 0.25 s, so four hits are the ceiling; the lower bound leaves
    // room for a lost tick.
    EXPECT_GE(lost, 2);
    EXPECT_LE(lost, 4);
    // Brings the time since Event1 to about 1.12 s: past the 1 s beam, but before the further 0.5
    // s delay has run out, so its routine must still be pending.
    RunFor(0.2f);
    EXPECT_FALSE(laser->isAttacking) << "the beam lasted its second";
    EXPECT_TRUE(laser->afterLaserEnumerator.IsValid());
    RunFor(0.6f);
    EXPECT_EQ(ActiveState(), 1) << "completed after the delay";
    EXPECT_TRUE(GotHitOn()) << "the boss flinches again once the skill ended";
}

TEST_F(BossSkills, TheDemonFireAndTheHerosFireShareOneCooldownAndOnlyTheLastFireFinishes) {
    AddTelegraphs();
    SpawnAttack({1, 0, 0}, kReach, R"({"type": "DemonBossFireSpawnBehaviour", "attackDamage": 10, "attackCooldown": 0.5,
        "restingDuration": 2, "playerLayer": 256, "demonFire": {"radius": 3},
        "playerFires": [{"radius": 1, "indicatorDelay": 0, "indicatorDuration": 0.1, "fireDuration": 3},
                        {"radius": 1, "indicatorDelay": 0, "indicatorDuration": 0.2, "fireDuration": 3},
                        {"radius": 1, "indicatorDelay": 0, "indicatorDuration": 0.3, "fireDuration": 3}]})");
    rt.Frames(1);
    auto* demon = Skill<DemonBossFireSpawnBehaviour>();
    ASSERT_NE(demon, nullptr);
    engine::GameObject* fire = engine::GameObject::Create("DemonFire");
    demon->demonFire.fireObjectTransform = engine::Handle<engine::Transform>(fire->GetTransform());
    RunFor(0.3f);
    ASSERT_TRUE(demon->isAttacking);
    Redirector()->Event1();
    ASSERT_TRUE(demon->isSendingDamage);
    const int health = hero->GetCurHealth();
    RunFor(1.9f);
    const int lost = health - hero->GetCurHealth();
    // Hits of 10 at 0, 0.5, 1 and 1.5 s make 40 at most. Were the cooldown kept per fire, the
    // overlapping fires could take several times as much.
    EXPECT_GE(lost, 30);
    EXPECT_LE(lost, 40) << "one hit per half second from all four fires together";
    EXPECT_EQ(ActiveState(), 0) << "the last fire finished at 0.3 s: the rest runs until 2.3 s";
    RunFor(0.5f);
    EXPECT_EQ(ActiveState(), 1);
    RunFor(1);
    EXPECT_EQ(CirclesOut(), 0) << "every telegraph went back";
    EXPECT_TRUE(GotHitOn());
}

TEST_F(BossSkills, TheOgreIsUntargetableFromItsJumpToItsLandingAndACutOffRestoresIt) {
    AddTelegraphs();
    engine::GameObject* barObject = engine::GameObject::Create("Bar");
    auto* bar = barObject->AddComponent<engine::UIElementGroup>();
    // Shown beforehand, so that the checks below can tell the jump's hiding from a bar that was
    // not visible to begin with.
    bar->Show(true);
    SpawnAttack({4, 0, 0}, kReach, R"({"type": "StoneOgreSpecialMeteorSkill", "landAttackDamage": 15, "landAttackRadius": 2,
        "landAttackIndicatorDelay": 0.2, "landAttackIndicatorDuration": 0.3, "restingDuration": 2, "playerLayer": 256,
        "meteors": [{"meteorPoolId": "none", "radius": 1, "indicatorDelay": 0, "indicatorDuration": 0.1}]})");
    rt.Frames(1);
    auto* ogre = Skill<StoneOgreSpecialMeteorSkill>();
    ASSERT_NE(ogre, nullptr);
    ogre->healthBar = engine::Handle<engine::UIElementGroup>(bar);
    RunFor(0.3f);
    ASSERT_TRUE(ogre->IsAirborne());
    EXPECT_FALSE(enemy->IsTargetable());
    EXPECT_FALSE(AgentOn());
    EXPECT_FALSE(bar->IsVisible());

    // Hero off the mesh: the ogre comes down where it stands.
    MoveHero({100, 0, 100});
    // Long enough for the landing circle's 0.2 s delay and 0.3 s showing. The landing spot is
    // settled by then, so the hero can be moved beside it.
    RunFor(0.7f);
    EXPECT_NEAR(enemy->GetTransform()->Position().x, 4, 0.05);
    // Half a unit from the ogre at x = 4, inside the landing radius of 2; 100 less the landing's
    // 15 leaves 85.
    MoveHero({4.5f, 0, 0});
    Redirector()->Event1();
    EXPECT_EQ(hero->GetCurHealth(), 85) << "the landing hits inside its circle";
    EXPECT_TRUE(enemy->IsTargetable());
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_FALSE(AgentOn()) << "the agent waits for the rest";
    RunFor(2.1f);
    EXPECT_TRUE(AgentOn());
    EXPECT_EQ(ActiveState(), 1);

    // A second leap cut off in the air.
    SpawnAttack({-4, 0, 0}, kReach, R"({"type": "StoneOgreSpecialMeteorSkill", "landAttackIndicatorDelay": 5,
        "meteors": [{"meteorPoolId": "none", "radius": 1, "indicatorDelay": 0, "indicatorDuration": 0.1}]})");
    rt.Frames(1);
    auto* second = Skill<StoneOgreSpecialMeteorSkill>();
    second->healthBar = engine::Handle<engine::UIElementGroup>(bar);
    RunFor(0.3f);
    ASSERT_TRUE(second->IsAirborne());
    // The 5 s indicator delay keeps the ogre in the air until this call. No frame runs before the
    // checks, so Terminate itself has to restore everything, not a later step of the routine.
    second->Terminate();
    EXPECT_FALSE(second->IsAirborne());
    EXPECT_TRUE(enemy->IsTargetable());
    EXPECT_TRUE(AgentOn());
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(GotHitOn());
    RunFor(1);
    EXPECT_EQ(CirclesOut(), 0);
}

TEST_F(BossSkills, TheCustomEventAttackRaisesItsEventOncePerAttackAtTheRightMoment) {
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "with animation" : "without animation");
        SpawnAttack({2, 0, 0}, kReach, std::string(R"({"type": "BossCustomEventAttack", "hasAttackAnimation": )") +
                                            (animated ? "true" : "false") + "}");
        rt.Frames(1);
        auto* custom = Skill<BossCustomEventAttack>();
        ASSERT_NE(custom, nullptr);
        int raised = 0;
        // The listener holds a reference to this iteration's counter, so the enemy is destroyed
        // before the iteration ends.
        custom->OnAttackEvent.AddListener([&] { ++raised; });
        RunFor(0.3f);
        // Without an animation the skill raises its event as the attack begins; with one it waits
        // for Event1.
        EXPECT_EQ(raised, animated ? 0 : 1);
        EXPECT_EQ(enemy->GetAttackState(), animated) << "without an animation the attack state clears at once";
        if (animated) {
            EXPECT_FALSE(GotHitOn());
            Redirector()->Event1();
            EXPECT_EQ(raised, 1);
            RunFor(0.3f);  // out of the blend into the strike
            Redirector()->Event2();
            EXPECT_TRUE(GotHitOn());
        }
        rt.Frames(10);
        EXPECT_EQ(raised, 1);
        engine::World::Current()->Destroy(enemy->GetGameObject());
        rt.Frames(1);
    }
}

TEST_F(BossSkills, TheBossNamesItselfOnItsBar) {
    // Both paths start at the template's root: the component on the bar writes "Bar/Name" for its
    // own child, not "Name".
    rt.WriteResource("Test/Boss.template.json", R"({"root": {"name": "Boss", "components": [
        {"type": "BossEnemyData", "healthBar": "Bar", "bossName": {"table": "Bosses", "key": "Ogre"}}],
      "children": [{"name": "Bar", "components": [{"type": "NorvoKit.BossHealthBar", "bossNameText": "Bar/Name"}],
                    "children": [{"name": "Name", "components": [{"type": "UI.Text"}]}]}]}})");
    engine::GameObject* boss = engine::Instantiate(engine::Resources::LoadTemplate("Test/Boss"));
    auto* text = boss->GetTransform()->GetChild(0)->GetChild(0)->GetGameObject()->GetComponent<engine::Text>();
    const NorvoKit::LocalizedString name{"Bosses", "Ogre"};
    EXPECT_EQ(text->text, name.GetLocalizedString());
    // A failed lookup could leave both sides of the comparison above empty and equal, so the name
    // must also have content.
    EXPECT_FALSE(text->text.empty());
}

}  // namespace
}  // namespace enemytest

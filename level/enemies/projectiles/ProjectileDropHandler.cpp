/*
 * Lobs a thrown copy along a curve that is fixed at launch, so a hero who keeps moving can leave
 * the landing point before the hit test. DroppingProjectile is a routine: it takes its aim from
 * LevelManager's hero once, moves the copy frame by frame, then tests for the hero once. A
 * ThrownCopy in the routine's frame hands the copy on at whichever exit is taken. The loot
 * functions share no state with the throw.
 */
#include "level/enemies/projectiles/ProjectileDropHandler.h"

#include "combat/health/Healthy.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Launch.h"
#include "engine/core/World.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/core/Yielders.h"
#include "kit/tween/MotionEquations.h"
#include "level/enemies/projectiles/ThrownProjectiles.h"
#include "level/run/LevelManager.h"

namespace {

[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::AfterSceneLoad, &ProjectileDropHandler::Initialize, "ProjectileDropHandler.Initialize");

// Gives the thrown copy back when the drop's routine frame goes, at its end or when its host stops
// it early: kept for the next throw when the thrown projectiles made it, destroyed otherwise.
struct ThrownCopy {
    engine::Handle<engine::GameObject> object;
    ~ThrownCopy() {
        engine::GameObject* o = object.Get();
        engine::World* world = engine::World::Current();
        if (!o || !world || o->IsDestroyed()) return;
        engine::Runtime* rt = engine::Runtime::Current();
        if (ThrownProjectiles* kept = rt ? rt->FindService<ThrownProjectiles>() : nullptr) kept->Give(o);
        else world->Destroy(o);
    }
};

}  // namespace

engine::Vector3 ProjectileDropHandler::GroundPointNear(engine::Vector3 point) {
    engine::NavHit hit;
    return engine::Navigation::SamplePosition(point, kGroundSearch, kInnerAreaMask, hit) ? hit.position : point;
}

engine::Routine ProjectileDropHandler::DroppingProjectile(engine::Collider* projectile, float throwForce) {
    if (!projectile) co_return;
    // Made before the hero check, so that the early return below also gives the copy back.
    ThrownCopy copy{projectile->GetGameObject()};
    engine::Handle<engine::Collider> unit(projectile);
    NorvoKit::PlayerMotor* heroMotor = LevelManager::PlayerMotor();
    if (!heroMotor) co_return;  // nobody to throw at: the copy goes at once

    engine::Transform* t = projectile->GetTransform();
    const engine::Vector3 start = t->Position();
    t->SetLocalScale({1, 1, 1});
    const engine::Vector3 end = GroundPointNear(heroMotor->GetTransform()->Position());
    // With start (0,0,0), end (10,0,0) and throwForce 4, controlBase is (8,0,0) and control is
    // (4,4,0), 40 percent of the way along. The curve bends towards control without reaching it:
    // halfway through the flight the copy is at (4.5,2,0), up by half of throwForce.
    const engine::Vector3 controlBase = start + (end - start) * kControlShare;
    const engine::Vector3 control = (start + controlBase) * 0.5f + engine::Vector3(0, throwForce, 0);

    const double begin = engine::Time::TimeAsDouble();
    for (double elapsed = 0; elapsed < kDropDuration; elapsed = engine::Time::TimeAsDouble() - begin) {
        // The collider can be gone after a wait, so it is looked up again in each pass.
        engine::Collider* c = unit.Get();
        if (!c) co_return;
        c->GetTransform()->SetPosition(NorvoKit::QBezier::GetPointOnQuadraticCurve(
            static_cast<float>(elapsed / kDropDuration), start, control, end));
        co_await engine::NextFrame{};
    }
    engine::Collider* c = unit.Get();
    if (!c) co_return;
    // One slot is enough: the test asks only whether something on the hero's layer is in range,
    // and the damage goes to LevelManager's hero, not to the collider found.
    engine::Collider* found[1] = {};
    if (engine::Physics::OverlapSphere(c->GetTransform()->Position(), kDropRadius, found, 1, kHeroLayerMask,
                                       engine::TriggerQuery::Ignore) > 0)
        if (NorvoKit::Healthy* hero = LevelManager::PlayerHealthy()) hero->TakeDamage(static_cast<int>(kDropDamage), false, false);
}

void ProjectileDropHandler::ResetLoot(engine::Collider* loot) {
    if (!loot) return;
    loot->GetGameObject()->SetLayer(0);
    loot->SetEnabled(true);
}

void ProjectileDropHandler::ActivateLoot(engine::Collider* loot) {
    if (!loot) return;
    engine::GameObject* o = loot->GetGameObject();
    o->SetLayer(7);
    loot->SetEnabled(true);
    // Off first, so that switching on is a real change even for an object that was already active.
    o->SetActive(false);
    o->SetActive(true);
}

engine::Routine ProjectileDropHandler::DroppingLootGroup(float betweenSpawnsDelay) {
    co_await NorvoKit::Yielders::GetWaitForSeconds(betweenSpawnsDelay);
}

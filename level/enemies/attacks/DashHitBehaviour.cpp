/*
 * Drives a charge attack as one coroutine, Dashing, which OnAttack starts and which waits, aims,
 * moves the enemy by its transform and rests before completing the behaviour. The clean-up is
 * split: EndDash undoes the animation flag, the immunity and the got-hit block, RestoreMotor gives
 * back the look type and the navigation agent, and ReleaseLine returns the telegraph. Complete
 * leaves the coroutine running while Terminate stops it, so ended_ tells the coroutine whether its
 * behaviour is already over. Initialize has to run before the first strike, because it records the
 * look type that is restored later.
 */
#include "level/enemies/attacks/DashHitBehaviour.h"

#include <algorithm>
#include <cmath>

#include "combat/ai/AIController.h"
#include "combat/health/HealthyTarget.h"
#include "engine/data/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"

using NorvoKit::CharacterMotor;

void DashHitBehaviour::Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attackBehaviour) {
    AttackBehaviourListener::Initialize(owner, attackBehaviour);
    // Remembered once, before a dash changes it. Without a motor here the header's
    // MovementDirection stays as the value to restore.
    if (NorvoKit::NavCharacterMotor* m = Motor()) defaultLookType = m->GetLookType();
}

void DashHitBehaviour::OnAttack() {
    AttackBehaviourListener::OnAttack();
    // isDashing is cleared when the dash arrives, before the rest. A strike during the dash is
    // therefore ignored, while one during the rest replaces the resting routine.
    if (!isDashing) StartDashingTowardsPlayer();
}

void DashHitBehaviour::StartDashingTowardsPlayer() {
    if (dashingIE.IsValid()) StopRoutine(dashingIE);
    // Cleared before the new routine starts: a true left from the previous strike would keep
    // Dashing from completing the behaviour.
    ended_ = false;
    dashingIE = StartRoutine(Dashing());
}

void DashHitBehaviour::StopDashingTowardsPlayer() {
    if (dashingIE.IsValid()) StopRoutine(dashingIE);
    dashingIE = {};
    EndDash();
}

// Shared by the normal arrival and by a forced stop. It leaves the motor and the agent alone, so
// after a normal dash the agent stays off through the rest until Complete or Terminate runs
// RestoreMotor.
void DashHitBehaviour::EndDash() {
    if (immuneWhileDashing)
        if (HealthyTarget* h = OwnHealth()) h->RemoveImmunity(kImmunityId);
    SetGotHitAnimation(true);
    isDashing = false;
    if (engine::Animator* a = EnemyAnimator()) a->SetBool(animatorIsDashingBool, false);
}

void DashHitBehaviour::RestoreMotor() const {
    if (NorvoKit::NavCharacterMotor* m = Motor()) m->SetLookType(defaultLookType);
    SetAgentEnabled(true);
}

// The handle is emptied before the handler is looked up, so a second call finds nothing to
// release. That matters because a normal dash releases the line on arrival and Complete calls this
// again.
void DashHitBehaviour::ReleaseLine() {
    LinearAttackIndicator* line = attackIndicator.Get();
    attackIndicator.Reset();
    if (!line) return;
    if (AttackIndicatorsHandler* handler = AttackIndicatorsHandler::Instance.Get()) handler->ReleaseLinearIndicator(line);
}

void DashHitBehaviour::Complete() {
    AttackBehaviourListener::Complete();
    ended_ = true;
    RestoreMotor();
    ReleaseLine();
}

// Ends the strike at whatever stage it has reached. The enemy stays where the dash had brought it,
// since the position is not reset.
void DashHitBehaviour::Terminate() {
    AttackBehaviourListener::Terminate();
    ended_ = true;
    isDashing = false;
    RestoreMotor();
    ReleaseLine();
    StopDashingTowardsPlayer();
}

// A distance of zero or less counts as clear. The contact is written only on a hit, so a caller's
// variable keeps its old value when the way is free.
bool DashHitBehaviour::Blocked(engine::Vector3 direction, float distance, engine::Vector3* contact) const {
    if (distance <= 0) return false;
    engine::PhysicsHit hit;
    const engine::Quaternion facing = engine::Quaternion::LookRotation(direction, engine::Vector3::Up());
    if (!engine::Physics::BoxCast(GetTransform()->Position(), boxCastHalfExtents, facing, direction, distance, &hit, obstaclesLayer))
        return false;
    if (contact) *contact = hit.point;
    return true;
}

engine::Routine DashHitBehaviour::Dashing() {
    // The dash direction: from the enemy to the hero, as things stand at each test.
    auto direction = [this] { return (HeroPosition() - EnemyPosition()).Normalized(); };
    auto distanceToHero = [this] { return engine::Vector3::Distance(GetTransform()->Position(), HeroPosition()); };

    // Scream, unless something stands between the enemy and the hero.
    if (Blocked(direction(), distanceToHero())) {
        dashingIE = {};  // forgotten first: terminating stops this routine
        TerminateBehaviour();
        co_return;
    }
    isDashing = true;
    SetGotHitAnimation(false);
    if (engine::Animator* a = EnemyAnimator()) a->SetTrigger(animatorScreamTrigger);
    if (beforeDashSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(beforeDashSFX);
    co_await engine::WaitForSeconds(durationBeforeDashing);

    // Aim: the path is tested again, as the hero may have moved behind a wall.
    const engine::Vector3 start = GetTransform()->Position();
    const engine::Vector3 dir = direction();
    const engine::Vector3 hero = HeroPosition();
    if (Blocked(dir, distanceToHero())) {
        dashingIE = {};
        TerminateBehaviour();
        co_return;
    }
    // With the hero 6 units away and distanceAfterPlayer 2, the dash aims 8 units out. If the
    // second sweep meets a wall 7 units out, that contact becomes the end.
    engine::Vector3 end = hero + dir * distanceAfterPlayer;
    engine::Vector3 contact;
    if (Blocked(dir, engine::Vector3::Distance(GetTransform()->Position(), end), &contact)) end = contact;
    end.y = 0;
    // Speed stays constant and the time varies: 8 units at dashingSpeed 8 take 1 second, 7 units
    // take 0.875. The length is measured after the end was shortened and put at height 0.
    const float duration = engine::Vector3::Distance(start, end) / dashingSpeed;
    bool heroHit = false;

    // The facing is fixed to the aimed direction, so the enemy does not turn after a hero who
    // sidesteps once the path is shown.
    if (NorvoKit::NavCharacterMotor* m = Motor()) {
        m->SetLookType(CharacterMotor::LookType::TargetDirection);
        m->LookAtFixedDirection(dir);
    }
    // From here the routine writes the position itself, so the agent must not be steering the same
    // transform.
    SetAgentEnabled(false);
    if (immuneWhileDashing)
        if (HealthyTarget* h = OwnHealth()) h->SetImmune(kImmunityId, false);
    // The far end sits on whole-number x and z (halves to even), just above the ground.
    const engine::Vector3 lineEnd{std::nearbyint(end.x), 0.11f, std::nearbyint(end.z)};
    ReleaseLine();
    if (AttackIndicatorsHandler* handler = AttackIndicatorsHandler::Instance.Get())
        attackIndicator = engine::Handle<LinearAttackIndicator>(handler->RequestLinearIndicator(
            start + engine::Vector3{0, 0.1f, 0}, lineEnd, 2 * std::sqrt(sqrSendDamageDistance)));
    co_await engine::WaitForSeconds(indicatorDurationBeforeDashing);

    if (engine::Animator* a = EnemyAnimator()) a->SetBool(animatorIsDashingBool, true);
    const float dashStart = engine::Time::TimeSinceStart();
    // The position comes from elapsed time rather than from added steps, so the frame rate does
    // not alter the path. When start and end coincide the duration is 0 and the loop is skipped,
    // which also keeps the division below from dividing by zero.
    while (engine::Time::TimeSinceStart() < dashStart + duration) {
        NorvoKit::AI::AIController* c = Controller();
        // Looked up again each frame, since the controller may be gone when the routine resumes.
        if (!c) co_return;
        const float t = std::clamp((engine::Time::TimeSinceStart() - dashStart) / duration, 0.0f, 1.0f);
        const engine::Vector3 pos = start + (end - start) * t;
        c->GetTransform()->SetPosition(pos);
        // The line shrinks from behind as the enemy advances. Its handle is empty if Complete
        // released it during the dash.
        if (LinearAttackIndicator* line = attackIndicator.Get()) line->SetStartPosition(pos + engine::Vector3{0, 0.1f, 0});
        // Both sides are squared, so no root is needed: at 1.4 units 1.96 is below 2 and hits, at
        // 1.42 units about 2.02 misses. heroHit then blocks further hits while the hero stays in
        // reach.
        if (!heroHit && SqrDistanceToHero() < sqrSendDamageDistance) {
            DamageHero(attackDamage);
            if (pushBackTarget) PushHero(pos, pushBackPower, pushBackDuration, ignorePushBackResistance);
            heroHit = true;
        }
        co_await engine::NextFrame{};
    }
    // The last frame of the dash falls short of its end by up to a frame: finish on the end.
    if (NorvoKit::AI::AIController* c = Controller()) c->GetTransform()->SetPosition(end);

    ReleaseLine();
    EndDash();
    co_await engine::WaitForSeconds(durationAfterDashing);
    dashingIE = {};
    // Completed from outside during the dash (its cooldown ran out first), or cut off: the
    // behaviour is not completed a second time.
    if (!ended_) CompleteBehaviour();
}

// Registers the settings only; the running state, such as isDashing, dashingIE and ended_, is left
// out.
ENGINE_REGISTER(DashHitBehaviour) {
    using D = DashHitBehaviour;
    type.Name("DashHitBehaviour")
        .Base<AttackBehaviourListener>()
        .Field("distanceAfterPlayer", &D::distanceAfterPlayer, "how far past the hero's position the dash aims")
        .Field("attackDamage", &D::attackDamage, "damage of the hit")
        .Field("dashingSpeed", &D::dashingSpeed, "units per second of the dash")
        .Field("sqrSendDamageDistance", &D::sqrSendDamageDistance, "squared reach of the hit; the line is twice its root wide")
        .Field("durationBeforeDashing", &D::durationBeforeDashing, "seconds of the scream")
        .Field("indicatorDurationBeforeDashing", &D::indicatorDurationBeforeDashing, "seconds the path shows before the dash")
        .Field("durationAfterDashing", &D::durationAfterDashing, "seconds of rest before the behaviour completes")
        .Field("immuneWhileDashing", &D::immuneWhileDashing, "immune from the path's showing to the dash's end")
        .Field("pushBackTarget", &D::pushBackTarget, "push the hero on the hit")
        .Field("pushBackPower", &D::pushBackPower, "distance of the push")
        .Field("pushBackDuration", &D::pushBackDuration, "seconds of the push")
        .Field("ignorePushBackResistance", &D::ignorePushBackResistance, "push whatever the hero's resistance")
        .Field("beforeDashSFX", &D::beforeDashSFX, "the scream")
        .Field("obstaclesLayer", &D::obstaclesLayer, "layer mask of what blocks a dash")
        .Field("boxCastHalfExtents", &D::boxCastHalfExtents, "half size of the box swept along the path");
}

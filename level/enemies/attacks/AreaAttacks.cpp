/*
 * Three enemy attacks that warn first and hurt later: a slam on the spot, a leap to the hero's
 * ground point and a charge that ends in the enemy's own death. OnAttack starts each of them. The
 * slam's damage waits for a separate call to SendAttackDamage, while the leap and the charge run
 * to their hit on timed routines. The warning circle is borrowed from a shared handler and kept in
 * attackIndicator, so the hit, Complete and Terminate all give it back through
 * attackutil::ReleaseCircle.
 */
#include "level/enemies/attacks/AreaAttacks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/ai/AIController.h"
#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/anim/Animator.h"
#include "engine/data/Registry.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/CompactRoutines.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"

using NorvoKit::CharacterMotor;

namespace {
// The immunity ids as strings made once: the bare texts would build a string (too long to sit
// inline) at every leap and charge.
const std::string& LeapImmunity() {
    // Built at the first call and kept for the rest of the program, so the returned reference
    // stays valid for callers.
    static const std::string id(JumpAttackBehaviour::kImmunityId);
    return id;
}
const std::string& ExplodingImmunity() {
    static const std::string id(ExplodingZombieBehaviour::kImmunityId);
    return id;
}
}  // namespace

namespace attackutil {

// One result slot is enough, since callers only ask whether anything on the mask is inside, not
// what or how many. Trigger colliders do not count.
bool SphereTouches(engine::Vector3 center, float radius, uint32_t layerMask) {
    engine::Collider* found[1] = {nullptr};
    return engine::Physics::OverlapSphere(center, radius, found, 1, layerMask, engine::TriggerQuery::Ignore) > 0;
}

// Gives null when there is no handler. The attacks do not test for it: an empty handle is fine for
// ReleaseCircle, so they simply run without a circle.
CircularAttackIndicator* RequestCircle(engine::Vector3 pos, float radius) {
    AttackIndicatorsHandler* handler = AttackIndicatorsHandler::Instance.Get();
    return handler ? handler->RequestCircularIndicator(pos, radius) : nullptr;
}

// The handle is emptied before anything else, so a second release does nothing. That lets each
// exit of an attack call this without knowing whether a circle is still up.
void ReleaseCircle(engine::Handle<CircularAttackIndicator>& held) {
    CircularAttackIndicator* circle = held.Get();
    held.Reset();
    if (!circle) return;
    if (AttackIndicatorsHandler* handler = AttackIndicatorsHandler::Instance.Get()) handler->ReleaseCircularIndicator(circle);
}

void PlayEffectAt(engine::ParticleSystem* effect, engine::Vector3 pos) {
    if (!effect) return;
    effect->GetTransform()->SetPosition(pos);
    effect->Play();
}

// Returns the id of the playing sound, or 0 when the clip is not set. Explode relies on that 0 to
// know there is nothing to stop.
int PlaySound(const NorvoKit::SFXClip& sound) { return sound.GetClip().IsSet() ? NorvoKit::SFXPlayer::Play(sound) : 0; }

// The target's height is replaced by 0 before the search, so a hero at height 3 is looked up from
// the ground below, within 10 units and only on the inner area.
engine::Vector3 LeapLanding(engine::Vector3 target, engine::Vector3 fallback) {
    constexpr int kInnerArea = 8;
    engine::NavHit hit;
    if (engine::Navigation::SamplePosition({target.x, 0, target.z}, 10, kInnerArea, hit)) return hit.position;
    // No mesh near the hero: land where the enemy stands, so its agent stays on the mesh.
    return fallback;
}

}  // namespace attackutil

namespace {
void Trigger(engine::Animator* animator, int hash) {
    if (animator) animator->SetTrigger(hash);
}
}  // namespace

// ---- slam ----------------------------------------------------------------------------------------

void AOEAttack::Awake() {
    // The names are hashed once here, so a trigger name changed afterwards has no effect on the
    // slam.
    animatorStartTrigger = engine::Animator::StringToHash(animationStartTrigger);
    animatorEndTrigger = engine::Animator::StringToHash(animationEndTrigger);
}

void AOEAttack::OnAttack() {
    AttackBehaviourListener::OnAttack();
    // The hit animation is off during the wind-up; SendAttackDamage turns it back on once the blow
    // has landed.
    SetGotHitAnimation(false);
    Trigger(EnemyAnimator(), animatorStartTrigger);
    StopAttacking();
    attackingEnumerator = StartRoutine(Attacking());
}

// Times only the circle and the end trigger. No damage is dealt here: the circle stays up after
// the routine ends, until SendAttackDamage or one of the clean-up paths releases it.
engine::Routine AOEAttack::Attacking() {
    // A slam whose hit never came leaves its circle: the new one replaces it.
    attackutil::ReleaseCircle(attackIndicator);
    attackIndicator = engine::Handle<CircularAttackIndicator>(attackutil::RequestCircle(GetTransform()->Position(), damageRadius));
    co_await engine::WaitForSeconds(attackIndicatorDuration);
    Trigger(EnemyAnimator(), animatorEndTrigger);
    // The finished routine forgets its own handle, so a later StopAttacking has nothing to stop.
    attackingEnumerator = {};
}

void AOEAttack::StopAttacking() {
    if (attackingEnumerator.IsValid()) StopRoutine(attackingEnumerator);
    attackingEnumerator = {};
}

// The area is tested at the moment of the blow, around where the enemy is now, so a hero who has
// left it in time is neither pushed nor hurt. The sphere only decides whether the blow hits; push
// and damage go straight to the hero. Effect, shake and completion follow on a miss too.
void AOEAttack::SendAttackDamage() {
    AttackBehaviourListener::SendAttackDamage();
    attackutil::ReleaseCircle(attackIndicator);
    if (attackutil::SphereTouches(GetTransform()->Position(), damageRadius, playerLayer)) {
        if (pushBackTarget) PushHero(EnemyPosition(), pushBackPower, pushBackDuration, ignorePushBackResistance);
        DamageHero(attackDamage);
    }
    SetGotHitAnimation(true);
    attackutil::PlayEffectAt(onAttackVFX.Get(), GetTransform()->Position());
    if (shakeOnAttack) ShakeCamera(shakeDuration);
    // Cancelling first leaves a single completion, counted from the latest hit. Hits at 0 s and
    // 0.3 s with a delay of 1 complete once, at 1.3 s.
    CancelInvoke("CompleteAttack");
    Invoke("CompleteAttack", durationAfterAttacking);
}

// Invoke and CancelInvoke find this method by its text name, so a rename must also change those
// strings and the registration below.
void AOEAttack::CompleteAttack() { CompleteBehaviour(); }

void AOEAttack::Complete() {
    AttackBehaviourListener::Complete();
    attackutil::ReleaseCircle(attackIndicator);
    StopAttacking();
    // A completion still pending would end a later slam early.
    CancelInvoke("CompleteAttack");
}

// Mirrors Complete for a slam cut short. Anything new that the slam borrows or schedules has to be
// given up in both.
void AOEAttack::Terminate() {
    AttackBehaviourListener::Terminate();
    attackutil::ReleaseCircle(attackIndicator);
    StopAttacking();
    CancelInvoke("CompleteAttack");
}

// ---- leap ----------------------------------------------------------------------------------------

void JumpAttackBehaviour::OnAttack() {
    AttackBehaviourListener::OnAttack();
    // Another attack call during a leap is ignored. isJumping stays up through the rest after
    // landing and is lowered only in EndLeap, so the rest counts as part of the leap.
    if (!isJumping) Jump();
}

void JumpAttackBehaviour::Jump() {
    if (jumpingEnumerator.IsValid()) StopRoutine(jumpingEnumerator);
    jumpingEnumerator = StartRoutine(Leap());
}

engine::Routine JumpAttackBehaviour::Leap() {
    isJumping = true;
    SetGotHitAnimation(false);
    if (immuneWhileJumping)
        if (HealthyTarget* h = OwnHealth()) h->SetImmune(LeapImmunity(), false);
    const engine::Vector3 from = EnemyPosition();
    if (NorvoKit::NavCharacterMotor* m = Motor()) {
        m->SetLookType(CharacterMotor::LookType::TargetDirection);
        m->LookAtFixedDirection((HeroPosition() - from).Normalized());
    }
    // The flight below writes the position directly, and an active agent would compete with it for
    // the same transform. EndLeap switches the agent back on.
    SetAgentEnabled(false);
    // The landing point is fixed before the two waits, so the leap goes where the hero stood when
    // the circle appeared and a hero who moves away can dodge it.
    const engine::Vector3 landing = attackutil::LeapLanding(HeroPosition(), from);
    attackutil::ReleaseCircle(attackIndicator);
    attackIndicator = engine::Handle<CircularAttackIndicator>(attackutil::RequestCircle(landing, damageRadius));
    co_await engine::WaitForSeconds(durationBeforeJumping);
    Trigger(EnemyAnimator(), animatorAttackTrigger);
    co_await engine::WaitForSeconds(slideDelayBeforeJumping);

    NorvoKit::AI::AIController* c = Controller();
    const float start = engine::Time::TimeSinceStart();
    // Progress follows the clock, not the frame count: with a jumpDuration of 0.5, a frame 0.2 s
    // after the start gives t = 0.4, so the enemy is 40% along the straight line. A duration of 0
    // skips the loop, so the division is never reached and the enemy lands at once.
    while (engine::Time::TimeSinceStart() < start + jumpDuration) {
        if (EnemyDead() || !c) co_return;  // stops where it is; the AI's terminate cleans up
        const float t = std::clamp((engine::Time::TimeSinceStart() - start) / jumpDuration, 0.0f, 1.0f);
        c->GetTransform()->SetPosition(from + (landing - from) * t);
        co_await engine::NextFrame{};
        // Fetched again after each wait, because the controller may have been destroyed while the
        // routine slept.
        c = Controller();
    }
    // The loop ends before t reaches 1, so the last frame leaves the enemy a little short; this
    // puts it exactly on the landing point.
    if (c) c->GetTransform()->SetPosition(landing);
    attackutil::ReleaseCircle(attackIndicator);
    // An enemy killed in flight does no landing damage. Its immunity and hit animation are then
    // restored by EndLeap, not here.
    if (EnemyDead()) co_return;
    // Uses the same centre and radius as the circle, so the area shown is the area that hurts.
    if (attackutil::SphereTouches(landing, damageRadius, playerLayer)) {
        if (pushBackTarget) PushHero(EnemyPosition(), pushBackPower, pushBackDuration, ignorePushBackResistance);
        DamageHero(attackDamage);
    }
    // Immunity ends at the landing and not at completion, which leaves durationAfterJumping as a
    // window in which the enemy can be hurt.
    if (immuneWhileJumping)
        if (HealthyTarget* h = OwnHealth()) h->RemoveImmunity(LeapImmunity());
    SetGotHitAnimation(true);
    attackutil::PlayEffectAt(onLandVFX.Get(), GetTransform()->Position());
    onLandEvent.Invoke();
    if (shakeOnPlayerDamage) ShakeCamera(shakeDuration);
    attackutil::PlaySound(onLandSFX);
    co_await engine::WaitForSeconds(durationAfterJumping);
    jumpingEnumerator = {};  // forgotten first: completing stops the leap routine
    CompleteBehaviour();
}

// The common end of a finished leap and a cut one. It can also run with no leap under way, so only
// the immunity and the hit animation depend on isJumping; circle, routine and agent are reset
// regardless.
void JumpAttackBehaviour::EndLeap() {
    attackutil::ReleaseCircle(attackIndicator);
    if (jumpingEnumerator.IsValid()) StopRoutine(jumpingEnumerator);
    jumpingEnumerator = {};
    // A leap cut off (the enemy died in flight, the hero died) would otherwise leave the enemy
    // immune and deaf to hits for good.
    if (isJumping) {
        if (immuneWhileJumping)
            if (HealthyTarget* h = OwnHealth()) h->RemoveImmunity(LeapImmunity());
        SetGotHitAnimation(true);
    }
    isJumping = false;
    SetAgentEnabled(true);
}

void JumpAttackBehaviour::Complete() {
    AttackBehaviourListener::Complete();
    EndLeap();
}

void JumpAttackBehaviour::Terminate() {
    AttackBehaviourListener::Terminate();
    EndLeap();
}

// ---- self-destruct -------------------------------------------------------------------------------

void ExplodingZombieBehaviour::Execute() {
    // Readies the behaviour for a new charge: OnAttack ignores calls while isSuciding is up, and a
    // leaping charge leaves the agent switched off.
    AttackBehaviourListener::Execute();
    isSuciding = false;
    SetAgentEnabled(true);
}

void ExplodingZombieBehaviour::OnAttack() {
    AttackBehaviourListener::OnAttack();
    if (isSuciding) return;
    SetGotHitAnimation(false);
    Suicide();
}

// Starts the charge on the controller's routine, with or without a leap. Immunity set here is
// lifted in Explode, just before the enemy kills itself.
void ExplodingZombieBehaviour::Suicide() {
    isSuciding = true;
    SetGotHitAnimation(false);
    if (immuneWhileSuciding)
        if (HealthyTarget* h = OwnHealth()) h->SetImmune(ExplodingImmunity(), false);
    explodingEnumerator = {};
    NorvoKit::AI::AIController* c = Controller();
    if (!c) return;
    // The reach is stored squared for the distance test in Explode, but the circle needs the plain
    // radius: 9 gives 3.
    const float radius = std::sqrt(sqrSendDamageDistance);
    // The callbacks run later on a routine owned by the controller, so they hold handles and not
    // raw pointers. If this behaviour is gone by then, they do nothing.
    engine::Handle<ExplodingZombieBehaviour> self(this);
    // Centres the circle on the enemy's position at the time of the call, not where it stood when
    // the charge was set up.
    auto showCircle = [self, radius] {
        if (ExplodingZombieBehaviour* me = self.Get()) {
            attackutil::ReleaseCircle(me->attackIndicator);
            me->attackIndicator =
                engine::Handle<CircularAttackIndicator>(attackutil::RequestCircle(me->GetTransform()->Position(), radius));
        }
    };
    auto explode = [self] {
        if (ExplodingZombieBehaviour* me = self.Get()) me->Explode();
    };
    if (jumpOnPlayer) {
        if (NorvoKit::NavCharacterMotor* m = Motor()) {
            m->SetLookType(CharacterMotor::LookType::TargetDirection);
            m->LookAtFixedDirection((HeroPosition() - EnemyPosition()).Normalized());
        }
        SetAgentEnabled(false);
        Trigger(EnemyAnimator(), animatorChargingTrigger);
        yellingSFXId = attackutil::PlaySound(sucideChargeSFX);
        // The hero's position is read once, before the charge, so the flight does not follow a
        // hero who moves during it.
        const engine::Vector3 hero = HeroPosition();
        const engine::Vector3 target{hero.x, 0, hero.z};
        const engine::Vector3 from = EnemyPosition();
        engine::Handle<NorvoKit::AI::AIController> owner(c);
        // Callables kept in the routine's own frame: a charge every few seconds per zombie
        // allocates nothing.
        explodingEnumerator = c->StartRoutine(NorvoKit::CompactRoutines::CompactRoutineOf(
            durationBeforeSuciding, jumpDuration,
            [self, owner, from, target](float t) {
                ExplodingZombieBehaviour* me = self.Get();
                NorvoKit::AI::AIController* ai = owner.Get();
                // A dead enemy stays where it fell and is not carried on to the target.
                if (!me || !ai || me->EnemyDead()) return;
                // A straight line between the two fixed points: from x = 2 to x = 6, t = 0.25 puts
                // the enemy at x = 3. The clamp keeps it from passing the target.
                ai->GetTransform()->SetPosition(from + (target - from) * std::clamp(t, 0.0f, 1.0f));
            },
            [self, showCircle] {
                if (ExplodingZombieBehaviour* me = self.Get()) Trigger(me->EnemyAnimator(), animatorAttackTrigger);
                showCircle();
            },
            explode));
    } else {
        Trigger(EnemyAnimator(), animatorChargingTrigger);
        // The standing charge has no delay and no movement: durationBeforeSuciding is the length
        // of the routine itself, where the leaping charge uses it as the wait before the flight.
        explodingEnumerator = c->StartRoutine(NorvoKit::CompactRoutines::CompactRoutineOf(
            0, durationBeforeSuciding, NorvoKit::CompactRoutines::Nothing{},
            [self, showCircle] {
                if (ExplodingZombieBehaviour* me = self.Get()) me->yellingSFXId = attackutil::PlaySound(me->sucideChargeSFX);
                showCircle();
            },
            explode));
    }
    SetGotHitAnimation(true);
}

void ExplodingZombieBehaviour::Explode() {
    attackutil::ReleaseCircle(attackIndicator);
    // An enemy killed during its charge does not explode, so the hero takes nothing from it.
    if (EnemyDead()) return;
    // A plain distance test with no physics query, so the hero's colliders and layer play no part.
    // A hero exactly at the reach is not hit.
    if (SqrDistanceToHero() < sqrSendDamageDistance) DamageHero(attackDamage);
    // Must come before the damage below, which is meant to kill the enemy and would otherwise meet
    // its own immunity.
    if (immuneWhileSuciding)
        if (HealthyTarget* h = OwnHealth()) h->RemoveImmunity(ExplodingImmunity());
    // The enemy dies by ordinary damage to its own health, equal to what it has left. The amount
    // is rounded to a whole number: 37.6 becomes 38.
    if (HealthyTarget* h = OwnHealth()) h->TakeDamage(static_cast<int>(std::nearbyint(h->GetCurHealth())), false, false);
    // The charge sound may outlast the charge, so it is stopped here, and the id is zeroed so that
    // it is not stopped twice.
    if (yellingSFXId) NorvoKit::SFXPlayer::Stop(yellingSFXId, 0);
    yellingSFXId = 0;
    explodingEnumerator = {};
}

void ExplodingZombieBehaviour::Complete() {
    AttackBehaviourListener::Complete();
    attackutil::ReleaseCircle(attackIndicator);
    explodingEnumerator = {};
}

void ExplodingZombieBehaviour::Terminate() {
    AttackBehaviourListener::Terminate();
    attackutil::ReleaseCircle(attackIndicator);
    explodingEnumerator = {};
}

// ---- registration --------------------------------------------------------------------------------

ENGINE_REGISTER(AOEAttack) {
    using A = AOEAttack;
    type.Name("AOEAttack")
        .Base<AttackBehaviourListener>()
        .Field("attackDamage", &A::attackDamage, "damage of the slam")
        .Field("damageRadius", &A::damageRadius, "radius of the slam and its circle")
        .Field("attackIndicatorDuration", &A::attackIndicatorDuration, "seconds the circle shows before the end animation")
        .Field("playerLayer", &A::playerLayer, "layer mask of the hero")
        .Field("durationAfterAttacking", &A::durationAfterAttacking, "seconds from the hit to the behaviour's completion")
        .Field("animationStartTrigger", &A::animationStartTrigger, "animator trigger of the wind-up")
        .Field("animationEndTrigger", &A::animationEndTrigger, "animator trigger of the slam")
        .Field("pushBackTarget", &A::pushBackTarget, "push the hero on the hit")
        .Field("pushBackPower", &A::pushBackPower, "distance of the push")
        .Field("pushBackDuration", &A::pushBackDuration, "seconds of the push")
        .Field("ignorePushBackResistance", &A::ignorePushBackResistance, "push whatever the hero's resistance")
        .Field("onAttackVFX", &A::onAttackVFX, "effect played where the slam lands (optional)")
        .Field("shakeOnAttack", &A::shakeOnAttack, "shake the camera on every slam")
        .Field("shakeDuration", &A::shakeDuration, "seconds of the shake")
        .Method("CompleteAttack", &A::CompleteAttack);
}

ENGINE_REGISTER(JumpAttackBehaviour) {
    using J = JumpAttackBehaviour;
    type.Name("JumpAttackBehaviour")
        .Base<AttackBehaviourListener>()
        .Field("attackDamage", &J::attackDamage, "damage of the landing")
        .Field("damageRadius", &J::damageRadius, "radius of the landing and its circle")
        .Field("durationBeforeJumping", &J::durationBeforeJumping, "seconds the circle shows before the jump")
        .Field("slideDelayBeforeJumping", &J::slideDelayBeforeJumping, "seconds from the jump animation to the flight")
        .Field("durationAfterJumping", &J::durationAfterJumping, "seconds of rest after landing")
        .Field("immuneWhileJumping", &J::immuneWhileJumping, "immune from the leap's start to the landing")
        .Field("playerLayer", &J::playerLayer, "layer mask of the hero")
        .Field("jumpDuration", &J::jumpDuration, "seconds of the flight")
        .Field("pushBackTarget", &J::pushBackTarget, "push the hero on the hit")
        .Field("pushBackPower", &J::pushBackPower, "distance of the push")
        .Field("pushBackDuration", &J::pushBackDuration, "seconds of the push")
        .Field("ignorePushBackResistance", &J::ignorePushBackResistance, "push whatever the hero's resistance")
        .Field("onLandVFX", &J::onLandVFX, "effect played on landing (optional)")
        .Field("onLandSFX", &J::onLandSFX, "sound of the landing")
        .Field("shakeOnPlayerDamage", &J::shakeOnPlayerDamage, "shake the camera on every landing")
        .Field("shakeDuration", &J::shakeDuration, "seconds of the shake")
        .Event("onLandEvent", &J::onLandEvent, "the enemy landed");
}

// sqrSendDamageDistance is entered already squared, and it sets both the damage reach and the
// circle: for a reach of 4 units, enter 16.
ENGINE_REGISTER(ExplodingZombieBehaviour) {
    using E = ExplodingZombieBehaviour;
    type.Name("ExplodingZombieBehaviour")
        .Base<AttackBehaviourListener>()
        .Field("attackDamage", &E::attackDamage, "damage of the explosion")
        .Field("sqrSendDamageDistance", &E::sqrSendDamageDistance, "squared reach of the explosion")
        .Field("durationBeforeSuciding", &E::durationBeforeSuciding, "seconds of the charge")
        .Field("immuneWhileSuciding", &E::immuneWhileSuciding, "immune during the charge")
        .Field("jumpOnPlayer", &E::jumpOnPlayer, "leap onto the hero's ground point before exploding")
        .Field("jumpDuration", &E::jumpDuration, "seconds of the leap")
        .Field("sucideChargeSFX", &E::sucideChargeSFX, "sound of the charge");
}

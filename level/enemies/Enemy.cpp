/*
 * Turns health events, the hero's death and revival and freeze influences into virtual hooks that
 * stop or wake an enemy's motor, agent, collider and AI. Awake must come before OnEnable: it
 * caches the sibling components through OnCreated, and OnEnable subscribes only to a health
 * already cached. SmartEnemy wraps the base hooks with a switch of its AI controller, while
 * SimpleAIEnemy polls the hero's distance in Update and lets animation events finish the strike it
 * began. FlyingEnemy stands apart from these hooks and moves a separate body with one routine at a
 * time.
 */
#include "level/enemies/Enemy.h"

#include "combat/ai/AIController.h"
#include "combat/health/HealthyTarget.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/data/Registry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/time/Time.h"
#include "kit/ui/input/Joystick.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/CameraShaker.h"
#include "rewards/loot/LootDropper.h"
#include "level/run/LevelManager.h"  // its accessors need the classes above complete

using NorvoKit::CharacterMotor;

// ---- Enemy ---------------------------------------------------------------------------------------

Enemy::Enemy()
    : freezeInfluenceReceiver(
          // A new freeze replaces the active one only when it differs (true never replaces true).
          [](const bool& newValue, const bool& oldValue) { return newValue != oldValue; },
          [this](const bool& value) {
              // The flag changes before the hook runs, so an override that asks IsFrozen already
              // sees the new state.
              isFrozen = value;
              OnFreeze();
          },
          {},
          [this] {
              isFrozen = false;
              OnUnFreeze();
          }) {}

::HealthyTarget* Enemy::GetHealthyTarget() {
    // The lookup repeats whenever the handle is empty, so callers may ask before Awake has cached
    // anything.
    if (!healthy.Get()) healthy = engine::Handle<::HealthyTarget>(GetComponent<::HealthyTarget>());
    return healthy.Get();
}

NorvoKit::NavCharacterMotor* Enemy::GetMotor() const { return motor.Get(); }

::LootDropper* Enemy::GetLootDropper() const { return lootDropper.Get(); }

// An enemy without a health component counts as alive.
bool Enemy::IsDead() {
    ::HealthyTarget* h = GetHealthyTarget();
    return h && h->IsDead();
}

void Enemy::Freeze(const std::string& controllerID) {
    // Checked only when the freeze is requested: an enemy that dies while frozen keeps the
    // influences it already has until their ids are removed.
    if (IsDead() || immuneToFreeze) return;
    freezeInfluenceReceiver.SetInfluence(controllerID, true);
}

// Has no check for death or immunity, so a freeze taken earlier can still be released on a dead
// enemy and does not stay with it in the pool.
void Enemy::UnFreeze(const std::string& controllerID) { freezeInfluenceReceiver.RemoveInfluence(controllerID); }

void Enemy::SetActiveState(bool active) {
    // isActive starts true, so activating a fresh enemy runs no hook; only a real change reaches
    // OnActivated or OnDeactivated.
    if (active == isActive) return;
    isActive = active;
    if (active) OnActivated();
    else OnDeactivated();
}

// Unlike SetActiveState this does not compare with the old value. Registering twice is harmless
// because the tracker ignores duplicates, but each call with false raises OnUnregister again while
// invokeUnregisterEvent is set.
void Enemy::SetIsTargetable(bool targetable) {
    isTargetable = targetable;
    if (targetable) {
        EnemiesTracker::RegisterLiveEnemy(this);
        return;
    }
    EnemiesTracker::UnregisterLiveEnemy(this);
    // Raised after the removal, so a weapon that answers by picking another target no longer finds
    // this enemy in the tracker.
    if (invokeUnregisterEvent) OnUnregister.Invoke();
}

void Enemy::Awake() { OnCreated(); }

// Caches the sibling components that the hooks read through handles. An override has to call this
// version, or the motor, collider and health subscriptions silently do nothing.
void Enemy::OnCreated() {
    motor = engine::Handle<NorvoKit::NavCharacterMotor>(GetComponent<NorvoKit::NavCharacterMotor>());
    healthy = engine::Handle<::HealthyTarget>(GetComponent<::HealthyTarget>());
    myCollider = engine::Handle<engine::Collider>(GetComponent<engine::Collider>());
    lootDropper = engine::Handle<::LootDropper>(GetComponent<::LootDropper>());
    ::HealthyTarget* h = healthy.Get();
    // Links the health back to its enemy, so code that is handed only a health can find the enemy
    // it belongs to.
    if (h) h->SetEnemy(this);
    // Room for a few freezes at once (a trap's shock, the launcher's burst, a booster), so a
    // first freeze in a fight allocates nothing.
    freezeInfluenceReceiver.controllerInfluences.reserve(4);
    // Room for the listeners that come and go as weapons pick the enemy (the light strike, the
    // spider robot and each drone on its despawn and unregister events; the launcher's freeze, an
    // electric shock and the hero's weapons on its death, beside its own components' listeners),
    // so that a first pick of a pooled enemy allocates nothing.
    OnDespawn.Reserve(kPickListenerRoom);
    OnUnregister.Reserve(kPickListenerRoom);
    if (h) h->OnDeath.Reserve(kDeathListenerRoom);
    // Room on the point weapons hit for the effects they hang there (an electric shock), so the
    // first one parented allocates nothing.
    engine::Transform* anchor = h && h->GetDamageTarget() ? h->GetDamageTarget() : GetTransform();
    // The room is added to the children already there: an anchor with 5 children reserves 7.
    // Without a damage target the enemy's own transform serves as the anchor.
    anchor->ReserveChildren(anchor->ChildCount() + kCarriedEffectRoom);
}

void Enemy::OnEnable() {
    // The hero is looked up at the first enable only; later enables of a pooled enemy reuse the
    // same handles.
    if (!playerDataInitialized) {
        playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
        playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
        playerDataInitialized = true;
    }
    if (::HealthyTarget* h = healthy.Get()) {
        h->OnDeath.AddListener(this, &Enemy::HandleDeath);
        h->OnRevive.AddListener(this, &Enemy::HandleRevive);
    }
    // Remembers which health was subscribed to, so OnDisable unsubscribes from that same one even
    // if playerHealthy has been assigned anew in between.
    listenedPlayer_ = playerHealthy;
    if (NorvoKit::Healthy* hero = listenedPlayer_.Get()) {
        hero->OnDeath.AddListener(this, &Enemy::HandlePlayerDeath);
        hero->OnRevive.AddListener(this, &Enemy::HandlePlayerRevive);
    }
}

// Mirrors OnEnable listener by listener. An addition there needs its removal here, or a pooled
// enemy would collect one more subscription at each enable.
void Enemy::OnDisable() {
    if (::HealthyTarget* h = healthy.Get()) {
        h->OnDeath.RemoveListener(this, &Enemy::HandleDeath);
        h->OnRevive.RemoveListener(this, &Enemy::HandleRevive);
    }
    if (NorvoKit::Healthy* hero = listenedPlayer_.Get()) {
        hero->OnDeath.RemoveListener(this, &Enemy::HandlePlayerDeath);
        hero->OnRevive.RemoveListener(this, &Enemy::HandlePlayerRevive);
    }
    listenedPlayer_.Reset();
}

// The agent and collider go off before OnDespawn is raised, so its listeners meet a body that no
// longer navigates or collides.
void Enemy::OnDeath() {
    if (NorvoKit::NavCharacterMotor* m = motor.Get())
        if (engine::NavMeshAgent* agent = m->Agent()) agent->SetEnabled(false);
    if (engine::Collider* c = myCollider.Get()) c->SetEnabled(false);
    OnDespawn.Invoke();
}

void Enemy::OnRevive() {
    if (NorvoKit::NavCharacterMotor* m = motor.Get())
        if (engine::NavMeshAgent* agent = m->Agent()) agent->SetEnabled(true);
    if (engine::Collider* c = myCollider.Get()) c->SetEnabled(true);
    // Restores the flag alone. Entering the tracker's list again takes a call to
    // SetIsTargetable(true).
    isTargetable = true;
}

// Holds the motor and stops the animation on its current pose; speed 0 keeps the animator's state,
// so the clip goes on from there after the thaw.
void Enemy::OnFreeze() {
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) {
        m->SetIsFrozen(true);
        m->SetIsControllable(false);
    }
    if (engine::Animator* a = myAnimator.Get()) a->speed = 0;
}

// Also runs on a dead enemy, which clears the motor's frozen state before the enemy is used again.
// The animator returns to speed 1, not to a remembered value.
void Enemy::OnUnFreeze() {
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) {
        m->SetIsFrozen(false);
        m->SetIsControllable(true);
    }
    if (engine::Animator* a = myAnimator.Get()) a->speed = 1;
}

// Reached only through a change of isActive, as the counterpart of the stop in OnDeactivated.
void Enemy::OnActivated() {
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) m->Restart();
}

void Enemy::OnDeactivated() {
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) m->Stop(true);
}

// ---- SmartEnemy ----------------------------------------------------------------------------------

void SmartEnemy::SetAttackState(bool attack) {
    // Stored before the event, so a listener that calls GetAttackState reads the same value it was
    // passed.
    isAttacking = attack;
    OnAttackStateChanged.Invoke(attack);
}

NorvoKit::AI::AIController* SmartEnemy::GetAIController() const { return aiController.Get(); }

// Does nothing without an AI controller, which includes calls made before OnCreated has cached it.
void SmartEnemy::SetAI(bool on) {
    if (NorvoKit::AI::AIController* ai = aiController.Get()) ai->SetActivation(on);
}

void SmartEnemy::OnCreated() {
    Enemy::OnCreated();
    aiController = engine::Handle<NorvoKit::AI::AIController>(GetComponent<NorvoKit::AI::AIController>());
}

void SmartEnemy::OnFreeze() {
    Enemy::OnFreeze();
    // A dead enemy's AI was already switched off by OnDeath, so only a living one is touched.
    if (!IsDead()) SetAI(false);
}

void SmartEnemy::OnDeactivated() {
    Enemy::OnDeactivated();
    if (!IsDead()) SetAI(false);
}

void SmartEnemy::OnUnFreeze() {
    Enemy::OnUnFreeze();
    // A freeze may run out on a corpse. Without this check the thaw would set a dead enemy
    // thinking again; the base call above still clears its frozen motor.
    if (!IsDead()) SetAI(true);
}

void SmartEnemy::OnActivated() {
    Enemy::OnActivated();
    // Activating a dead enemy leaves its AI off, and its revival then decides through
    // autoActivateAiOnRevive.
    if (!IsDead()) SetAI(true);
}

void SmartEnemy::OnPlayerDeath() {
    SetAI(false);
    Enemy::OnPlayerDeath();
}

void SmartEnemy::OnPlayerRevive() {
    // A dead enemy skips the base hook as well, so the hero's return changes nothing on it.
    if (IsDead()) return;
    SetAI(true);
    Enemy::OnPlayerRevive();
}

void SmartEnemy::OnDeath() {
    // The AI stops before the base disables the agent and raises OnDespawn, so it gives no orders
    // to an agent that is off.
    SetAI(false);
    Enemy::OnDeath();
}

void SmartEnemy::OnRevive() {
    // With the setting off, the AI waits for a later activation, thaw or hero revival to switch it
    // on.
    if (autoActivateAiOnRevive) SetAI(true);
    Enemy::OnRevive();
}

// ---- SimpleAIEnemy -------------------------------------------------------------------------------

void SimpleAIEnemy::Update() {
    // Only decisions pause here. The cooldown is compared with game time, so it keeps running out
    // while the enemy is frozen or inactive.
    if (!isActive || isFrozen || IsDead()) return;
    NorvoKit::Healthy* hero = playerHealthy.Get();
    NorvoKit::PlayerMotor* heroMotor = playerMotor.Get();
    NorvoKit::NavCharacterMotor* m = motor.Get();
    if (!hero || !heroMotor || !m) return;
    // The chase is called off once; after that isChasing is false and the enemy just waits for the
    // hero to revive.
    if (hero->IsDead()) {
        if (isChasing) StopChasing();
        return;
    }
    // Squared to save a root: the default reach of 2 means about 1.41 units. Height counts too,
    // and SendAttackDamage later reads this stored value.
    sqrDistanceToPlayer = (heroMotor->GetTransform()->Position() - GetTransform()->Position()).SqrMagnitude();
    // Both comparisons are strict, so at exactly the attack distance the enemy keeps doing what it
    // did. A chase does not begin during a strike, which would slide the enemy along in mid-swing.
    if (isChasing && sqrDistanceToPlayer < sqrAttackDistance) {
        StopChasing();
    } else if (!isChasing && !isAttacking && sqrDistanceToPlayer > sqrAttackDistance) {
        m->SetLookType(CharacterMotor::LookType::MovementDirection);
        m->ChaseTarget(heroMotor->GetTransform());
        isChasing = true;
    }
    const float now = engine::Time::TimeSinceStart();
    // A strike whose end event never came stops blocking the chase two cooldowns after it began.
    if (isAttacking && now > nextAttackTime + attackCooldown) isAttacking = false;
    // isAttacking is not consulted: with the hero still in reach, the next strike begins when the
    // cooldown ends even if EndAttack never came. nextAttackTime starts at 0, so the first strike
    // needs no wait.
    if (sqrDistanceToPlayer < sqrAttackDistance && now > nextAttackTime) {
        if (isChasing) StopChasing();
        Attack();
    }
}

// After the stop the motor turns to look at the hero instead of along its movement, so the enemy
// faces the hero while it strikes. Update sets the look type back when a chase starts.
void SimpleAIEnemy::StopChasing() {
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) {
        m->Stop(false);
        m->SetLookType(CharacterMotor::LookType::TargetPoint);
        if (NorvoKit::PlayerMotor* heroMotor = playerMotor.Get()) m->LookAtFixedPoint(heroMotor->GetTransform());
    }
    isChasing = false;
}

// Only starts the strike. The damage and the end come later, when the triggered animation's events
// call SendAttackDamage and EndAttack.
void SimpleAIEnemy::Attack() {
    isAttacking = true;
    // Hit reactions are held off for the strike; EndAttack allows them again.
    if (::HealthyTarget* h = healthy.Get()) h->SetCanPlayGotHitAnimation(false);
    // A strike at time 10 with a cooldown of 2 sets this to 12. If its end event is lost, Update
    // clears isAttacking once the time passes 14.
    nextAttackTime = engine::Time::TimeSinceStart() + attackCooldown;
    if (engine::Animator* a = myAnimator.Get()) a->SetTrigger(kAttackTrigger);
}

void SimpleAIEnemy::SendAttackDamage() {
    // Uses the distance of the last Update, so a hero who stepped back during the swing is missed:
    // with a damage reach of 2, a stored 2.3 does no harm, and neither does exactly 2.
    if (IsDead() || sqrDistanceToPlayer >= sqrSendDamageDistance) return;
    if (NorvoKit::Healthy* hero = playerHealthy.Get()) hero->TakeDamage(attackDamage, false, false);
}

void SimpleAIEnemy::EndAttack() {
    isAttacking = false;
    if (::HealthyTarget* h = healthy.Get()) h->SetCanPlayGotHitAnimation(true);
}

void SimpleAIEnemy::OnFreeze() {
    Enemy::OnFreeze();
    // isChasing keeps its value, so after the thaw Update does not order the chase again and
    // resuming is left to the motor's Restart.
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) m->Stop(true);
}

void SimpleAIEnemy::OnUnFreeze() {
    Enemy::OnUnFreeze();
    // Death has disabled the agent, so a corpse that thaws must not have its motor restarted.
    if (IsDead()) return;
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) m->Restart();
}

// ---- FlyingEnemy ---------------------------------------------------------------------------------

void FlyingEnemy::Start() {
    healthy = engine::Handle<::HealthyTarget>(GetComponent<::HealthyTarget>());
    // A subscription of its own, separate from the one held by the Enemy component beside it.
    if (::HealthyTarget* h = healthy.Get()) h->OnDeath.AddListener(this, &FlyingEnemy::OnDeath);
    playerHealthy = engine::Handle<NorvoKit::Healthy>(LevelManager::PlayerHealthy());
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
}

// Stopping the running move first keeps two routines from pulling the body in different
// directions. Starting from its current position means an interrupted move goes on without a jump.
void FlyingEnemy::MoveTo(engine::Vector3 to, const NorvoKit::EasingType& easing) {
    engine::Transform* body = mesh.Get();
    if (!body) return;
    StopRoutine(movingEnum);
    movingEnum = StartRoutine(Moving(body->Position(), to, &easing, kMoveDuration));
}

void FlyingEnemy::OnAttack() {
    engine::Transform* body = mesh.Get();
    NorvoKit::PlayerMotor* hero = playerMotor.Get();
    if (!body || !hero) return;
    StopRoutine(movingEnum);
    // Where the dive starts is where OnAttackEnd brings the body back to.
    originPos = body->Position();
    // Read once, so a hero who moves on during the dive is not followed. attackY replaces the
    // hero's height: a hero at (3, 0, 5) gives the target (3, -2, 5) by default.
    const engine::Vector3 target = hero->GetTransform()->Position();
    MoveTo({target.x, attackY, target.z}, attackMotionType);
}

void FlyingEnemy::OnAttackEnd() { MoveTo(originPos, attackMotionType); }

// Takes over from a dive or climb still under way, since MoveTo stops that routine.
void FlyingEnemy::OnDeath() {
    engine::Transform* body = mesh.Get();
    if (!body) return;
    // Down to the enemy's own ground height (its root), straight below.
    const engine::Vector3 p = body->Position();
    MoveTo({p.x, GetTransform()->Position().y, p.z}, deathMotionType);
}

// Each frame places the body by elapsed time, not by adding steps, so the frame rate does not
// change the path: 0.07 s into a 0.35 s move t is 0.2. A duration of 0 skips the loop, and with it
// the division.
engine::Routine FlyingEnemy::Moving(engine::Vector3 from, engine::Vector3 to, const NorvoKit::EasingType* easingType,
                                    float duration) {
    const float start = engine::Time::TimeSinceStart();
    while (engine::Time::TimeSinceStart() < start + duration) {
        const float t = (engine::Time::TimeSinceStart() - start) / duration;
        const float e = NorvoKit::MotionEquations::GetEaseFloat(t, *easingType);
        // The body is fetched again after each wait because it may have been destroyed between
        // frames.
        if (engine::Transform* body = mesh.Get()) body->SetPosition(from + (to - from) * e);
        co_await engine::NextFrame{};
    }
    // The loop's last frame falls short of t = 1, so the exact end point is set here.
    if (engine::Transform* body = mesh.Get()) body->SetPosition(to);
}

// ---- registration --------------------------------------------------------------------------------

ENGINE_REGISTER(Enemy) {
    // Exposes settings and events only; run-time state such as isFrozen, isActive and poolId stays
    // out.
    type.Name("Enemy")
        .Base<engine::Component>()
        .Field("myAnimator", &Enemy::myAnimator, "the enemy's animator")
        .Field("isFlyingEnemy", &Enemy::isFlyingEnemy, "in the air: area weapons that push enemies leave it alone")
        .Field("immuneToFreeze", &Enemy::immuneToFreeze, "freeze requests are ignored")
        .Event("OnDespawn", &Enemy::OnDespawn, "at death and when a director despawns the enemy")
        .Event("OnUnregister", &Enemy::OnUnregister, "made untargetable while invokeUnregisterEvent is set")
        .Method("Despawned", &Enemy::Despawned);
}

ENGINE_REGISTER(SmartEnemy) {
    type.Name("SmartEnemy")
        .Base<Enemy>()
        .Field("autoActivateAiOnRevive", &SmartEnemy::autoActivateAiOnRevive, "switch the AI on when revived")
        .Event("OnAttackStateChanged", &SmartEnemy::OnAttackStateChanged, "a strike started (true) or ended (false)")
        .Method("SetAttackState", &SmartEnemy::SetAttackState);
}

ENGINE_REGISTER(SimpleAIEnemy) {
    using S = SimpleAIEnemy;
    // SendAttackDamage and EndAttack are called by the animation's events, so removing them here
    // would leave a strike without its hit or its end.
    type.Name("SimpleAIEnemy")
        .Base<Enemy>()
        .Field("attackDamage", &S::attackDamage, "damage of one hit")
        .Field("sqrAttackDistance", &S::sqrAttackDistance, "squared reach: it stops and strikes within it")
        .Field("sqrSendDamageDistance", &S::sqrSendDamageDistance, "squared reach in which the hit lands")
        .Field("attackCooldown", &S::attackCooldown, "seconds between strikes")
        .Field("firstAttackDelay", &S::firstAttackDelay, "no behaviour reads it")
        .Method("Attack", &S::Attack)
        .Method("StopChasing", &S::StopChasing)
        .Method("SendAttackDamage", &S::SendAttackDamage)
        .Method("EndAttack", &S::EndAttack);
}

ENGINE_REGISTER(FlyingEnemy) {
    using F = FlyingEnemy;
    // The base is Component, not Enemy: this part adds a body to an enemy and is not one itself.
    type.Name("FlyingEnemy")
        .Base<engine::Component>()
        .Field("mesh", &F::mesh, "the flying body")
        .Field("deathMotionType", &F::deathMotionType, "easing of the fall on death")
        .Field("attackMotionType", &F::attackMotionType, "easing of the dive and the climb back")
        .Field("attackY", &F::attackY, "height of the dive")
        .Method("OnAttack", &F::OnAttack)
        .Method("OnAttackEnd", &F::OnAttackEnd);
}

/*
 * Runs a pack of wolves that serve as a weapon's projectiles. The spawner keeps a list of wolves
 * ready to be sent; each attack takes the one at the front, which chases the enemy, leaps and
 * explodes. The explosion event makes the spawner bring in a replacement, and the spent wolf
 * returns to its pool when it is switched off. A wolf that loses its enemy before the leap goes
 * back to the hero and rejoins the list. A wolf's state lives in a few flags that its routines,
 * Update and FixedUpdate share, and its events drive the animation component at the end.
 */
#include "combat/weapons/Wolves.h"

#include <algorithm>
#include <cmath>

#include "combat/weapons/ThrowingArms.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/Yielders.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"

// ---- The spawner -------------------------------------------------------------------------------

void WolvesSpawner::OnCreated() {
    // Attack wraps its combo index at this count, so the count goes through the check before the
    // first attack can use it.
    comboAttacks = throwing::CheckedComboCount(GetGameObject()->Name(), comboAttacks);
    if (NorvoKit::PlayerMotor* m = LevelManager::PlayerMotor()) playerTransform = engine::Handle<engine::Transform>(m->GetTransform());
    // Both pools are set up here because Start already takes wolves from one of them.
    wolvesPool.Initialize();
    wolfExplosionVFXPool.Initialize();
    readyToFireWolvesList.reserve(static_cast<size_t>(std::max(wolvesToSpawn, 0)) + 1);
}

// Looks up the hero's animator and hand, then brings in the whole pack. Without a tagged hand the
// socket stays empty, and Attack then plays the cast effect without moving it.
void WolvesSpawner::Start() {
    playerAnimator = engine::Handle<engine::Animator>(throwing::HeroAnimator());
    engine::GameObject* hand = engine::World::Current()->FindWithTag(throwing::kRightHandTag);
    muzzleSocket = engine::Handle<engine::Transform>(hand ? hand->GetTransform() : nullptr);
    if (!hand)
        engine::Log::Error(GetGameObject()->Name() + ": the hero's rig has no object tagged \"" + throwing::kRightHandTag +
                           "\"; the cast effect stays on the weapon.");
    for (int i = 0; i < wolvesToSpawn; ++i) SpawnWolf();
}

// Places one pooled wolf around the hero, or around the weapon when there is no hero. It does not
// check the pack size: Start and OnWolfExploded decide how often it runs.
void WolvesSpawner::SpawnWolf() {
    engine::Transform* hero = playerTransform.Get();
    const engine::Vector3 heroPosition = hero ? hero->Position() : GetTransform()->Position();
    engine::Vector2 circle = engine::Random::InsideUnitCircle();
    engine::Vector3 direction{circle.x, 0, circle.y};
    // A random point almost at the centre has no usable direction to normalize, so the wolf then
    // goes along the world's z axis.
    direction = direction.SqrMagnitude() > 1e-8f ? direction.Normalized() : engine::Vector3{0, 0, 1};
    const engine::Vector3 spot = heroPosition + direction * kSpawnDistance;
    engine::NavHit hit;
    // No mesh near enough: the wolf appears at the hero.
    const engine::Vector3 at = engine::Navigation::SamplePosition(spot, kSpawnSearchRadius, kInnerAreaMask, hit) ? hit.position
                                                                                                                : heroPosition;

    // When the pool gives no unit the count stays as it was, since curSpawnedWolves is raised only
    // at the end for a wolf that was really placed.
    WolfBullet* wolf = wolvesPool.RequestUnit(nullptr, true, false).Get();
    if (!wolf) return;
    // The agent stays off until the wolf has its position, so that navigation does not hold it to
    // the place of its last life; it is switched on again below.
    wolf->SetAgent(false);
    // Damage is copied at spawn, so a later change of the weapon's damage reaches only wolves
    // spawned after it. With curDamage 40 and a share of 0.5, the target takes 40 and the other
    // enemies in the blast 20.
    wolf->InitializeWolf(this, static_cast<float>(curDamage), secondaryDamagePercentage * static_cast<float>(curDamage),
                         explosionRadius);
    engine::Transform* t = wolf->GetTransform();
    // Detached from any parent so that the wolf moves on its own and not along with the weapon.
    if (t->Parent()) t->SetParent(nullptr, true);
    engine::Vector3 facing = hero ? hero->Forward() : engine::Vector3{0, 0, 1};
    facing.y = 0;
    t->SetPositionAndRotation(at, facing.SqrMagnitude() > 1e-8f ? engine::Quaternion::LookRotation(facing.Normalized())
                                                                 : engine::Quaternion::Identity());
    // Added once per life and removed in OnWolfExploded; a listener left on a reused wolf would
    // count its next explosion twice.
    wolf->OnExplode.AddListener(this, &WolvesSpawner::OnWolfExploded);
    wolf->SetAgent(true);
    // The wolf is listed even while it is still growing in; until that ends AttackTarget refuses
    // the order.
    AddWolfToAvailableList(wolf);
    ++curSpawnedWolves;
}

// Runs inside the wolf's Explode, before that wolf is switched off. It is therefore still out of
// the pool when its replacement is requested, and a pack of 3 needs a fourth wolf unit for that
// moment.
void WolvesSpawner::OnWolfExploded(WolfBullet* wolf) {
    if (wolf) wolf->OnExplode.RemoveListener(this, &WolvesSpawner::OnWolfExploded);
    --curSpawnedWolves;
    if (curSpawnedWolves < wolvesToSpawn) SpawnWolf();
}

// Grows the blast pool to the number of effects that can show at once: the time one effect stays
// visible over the shortest gap between attacks. With a duration of 1 s, a lifetime of 0.5 s, a
// cooldown of 0.5 s and a jitter of 0.1 s, that is 1.5 / 0.4 = 3.75, rounded up to 4.
void WolvesSpawner::ReservePools() {
    engine::GameObject* blast = wolfExplosionVFXPool.GetSampleUnit();
    if (!blast && !wolfExplosionVFXPool.pool.empty())
        blast = decltype(wolfExplosionVFXPool)::GetUnitSceneObject(wolfExplosionVFXPool.pool.front());
    const engine::ParticleSystem* effect = blast ? blast->GetComponent<engine::ParticleSystem>() : nullptr;
    const float gap = curAttackCooldown - cooldownRandomRange;
    // Without an effect to measure, or with a gap of zero or less, there is nothing to divide by
    // and the pool is left alone.
    if (!effect || !(gap > 0)) return;
    const float shown = std::max(effect->main.duration, 0.0f) + std::max(effect->main.startLifetime.max, 0.0f);
    // The cap is applied while the value is still a float, because a tiny gap could give a
    // quotient too large for an int.
    const float blasts = std::min(std::ceil(shown / gap), static_cast<float>(kMaxReservedShots));
    ReservePoolUnits(wolfExplosionVFXPool, std::max(static_cast<int>(blasts), 1));
}

ParticleSystemEventsHandler* WolvesSpawner::RequestVFXUnit() { return wolfExplosionVFXPool.RequestUnit(nullptr, true, false).Get(); }

void WolvesSpawner::ReleaseVFXUnit(ParticleSystemEventsHandler* unit) {
    if (unit) wolfExplosionVFXPool.ReleaseUnit(engine::Handle<ParticleSystemEventsHandler>(unit), false);
}

// Called from the wolf's OnDisable. The wolf leaves the ready list first, so Fire cannot pick one
// that is lying in the pool.
void WolvesSpawner::ReleaseUnit(WolfBullet* wolf) {
    if (!wolf) return;
    RemoveWolfFromAvailableList(wolf);
    wolvesPool.ReleaseUnit(engine::Handle<WolfBullet>(wolf), false);
}

// A wolf is listed at most once, and new entries go to the back, so wolves are sent in the order
// they became ready.
void WolvesSpawner::AddWolfToAvailableList(WolfBullet* wolf) {
    const engine::Handle<WolfBullet> h(wolf);
    if (std::find(readyToFireWolvesList.begin(), readyToFireWolvesList.end(), h) == readyToFireWolvesList.end())
        readyToFireWolvesList.push_back(h);
}

void WolvesSpawner::RemoveWolfFromAvailableList(WolfBullet* wolf) {
    const engine::Handle<WolfBullet> h(wolf);
    std::erase(readyToFireWolvesList, h);
}

float WolvesSpawner::ChaseSpeed() const {
    // Long cooldowns would give a speed of 0 or less and the wolves would never arrive.
    return std::max(kMinChaseSpeed, oneSecSpeed + speedIncrement * (1 - GetCooldown()));
}

// The base call comes first because it rolls the critical hit and schedules the next attack. The
// combo index is advanced before it is sent to the animator: with comboAttacks 3 and a start at 0,
// the casts use 1, 2, 0, 1. The cast animation and effect play even when no wolf is ready.
void WolvesSpawner::Attack() {
    Weapon::Attack();
    if (++currAttack >= comboAttacks) currAttack = 0;
    if (engine::Animator* a = playerAnimator.Get()) a->SetInteger(animatorAttackIndex, currAttack);
    Fire(TargetHealth());
    if (engine::ParticleSystem* vfx = muzzleVFX.Get()) {
        if (engine::Transform* hand = muzzleSocket.Get()) vfx->GetTransform()->SetPosition(hand->Position());
        vfx->Play();
    }
}

void WolvesSpawner::Fire(HealthyTarget* targetHealthy) {
    if (!targetHealthy || targetHealthy->IsDead()) return;
    // Wolves destroyed with their scene drop off the front of the list.
    while (!readyToFireWolvesList.empty() && !readyToFireWolvesList.front()) readyToFireWolvesList.erase(readyToFireWolvesList.begin());
    if (readyToFireWolvesList.empty()) return;
    WolfBullet* wolf = readyToFireWolvesList.front().Get();
    // The wolf takes itself off the ready list when it accepts. The callback runs inside this call
    // and only on acceptance, so an attack that sends no wolf raises no attacked event.
    wolf->AttackTarget(targetHealthy, ChaseSpeed(), [this] { RaiseAttacked(); });
}

void WolvesSpawner::OnSwitchToPassive() {
    if (resetComboOnPassive) currAttack = 0;
}

// Destroys the wolves, the blasts and both samples. It can run twice, from OnDisarm and then from
// OnDestroy; handles whose object is gone are skipped.
void WolvesSpawner::DestroyPools() {
    engine::World* world = engine::World::Current();
    for (const auto& unit : wolvesPool.GetAllPoolUnits())
        if (WolfBullet* w = unit.Get()) {
            // Cutting the link first keeps the wolf's OnDisable from handing it back to the pool
            // while that pool is being torn down.
            w->spawner.Reset();
            world->Destroy(w->GetGameObject());
        }
    if (engine::GameObject* sample = wolvesPool.GetSampleUnit()) world->Destroy(sample);
    for (const auto& unit : wolfExplosionVFXPool.GetAllPoolUnits())
        if (ParticleSystemEventsHandler* e = unit.Get()) world->Destroy(e->GetGameObject());
    if (engine::GameObject* sample = wolfExplosionVFXPool.GetSampleUnit()) world->Destroy(sample);
    readyToFireWolvesList.clear();
}

void WolvesSpawner::OnDisarm() { DestroyPools(); }

// The wolves and their blasts live outside the weapon: they go with it.
void WolvesSpawner::OnDestroy() { DestroyPools(); }

// ---- A wolf ------------------------------------------------------------------------------------

void WolfBullet::Awake() {
    motor = engine::Handle<NorvoKit::NavCharacterMotor>(GetComponent<NorvoKit::NavCharacterMotor>());
    if (NorvoKit::PlayerMotor* m = LevelManager::PlayerMotor()) playerTransform = engine::Handle<engine::Transform>(m->GetTransform());
    // The full size is read once, before any growing in has changed it; Deploying and OnDisable
    // both rely on it.
    if (engine::Transform* body = mesh.Get()) normalScale_ = body->LocalScale();
    // Sized once per wolf, so that a blast allocates nothing.
    blastBuffer_.assign(kBlastBufferSize, nullptr);
}

// Runs for every life of a pooled wolf, so a reused one grows in again. The animator must be
// switched back on because Explode turned it off.
void WolfBullet::OnEnable() {
    SetAgent(true);
    deployingEnum = StartRoutine(Deploying());
    if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
}

// The death listener is removed before the target handle is cleared, since ListenToTargetDeath
// finds the enemy through that handle. The scale is restored in case the wolf was switched off
// halfway through growing in. Going back to the pool comes last, once the state is clean.
void WolfBullet::OnDisable() {
    ListenToTargetDeath(false);
    targetHealthy.Reset();
    isChasingEnemy = isFollowPlayer = isJumpingOnTarget = isDeploying = false;
    if (engine::Transform* body = mesh.Get()) body->SetLocalScale(normalScale_);
    if (WolvesSpawner* s = spawner.Get()) s->ReleaseUnit(this);
}

void WolfBullet::InitializeWolf(WolvesSpawner* wolvesSpawner, float wolfDamage, float secondary, float wolfExplosionSize) {
    spawner = engine::Handle<WolvesSpawner>(wolvesSpawner);
    damage = wolfDamage;
    secondaryDamage = secondary;
    explosionSize = wolfExplosionSize;
}

void WolfBullet::SetAgent(bool value) {
    if (NorvoKit::NavCharacterMotor* m = motor.Get())
        if (engine::NavMeshAgent* agent = m->Agent()) agent->SetEnabled(value);
}

// Scales the body from nothing to full size: a quarter of the way through kDeployDuration it
// stands at a quarter of its scale. While isDeploying is set the wolf takes no target; the routine
// ends by sending it to the hero.
engine::Routine WolfBullet::Deploying() {
    isDeploying = true;
    const float start = engine::Time::TimeSinceStart();
    engine::Transform* body = mesh.Get();
    for (float elapsed = 0; elapsed < kDeployDuration; elapsed = engine::Time::TimeSinceStart() - start) {
        if (body) body->SetLocalScale(normalScale_ * std::clamp(elapsed / kDeployDuration, 0.0f, 1.0f));
        co_await engine::NextFrame{};
    }
    if (body) body->SetLocalScale(normalScale_);
    isDeploying = false;
    FollowPlayer();
}

// Sets speed, destination and stopping distance together, because a chase leaves the motor with
// the attack speed and the enemy as its destination. It does not touch the ready list.
void WolfBullet::FollowPlayer() {
    isFollowPlayer = true;
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) {
        m->SetMovementSpeed(playerFollowSpeed);
        m->ChaseTarget(playerTransform.Get());
        if (engine::NavMeshAgent* agent = m->Agent()) agent->stoppingDistance = playerStoppingDistance;
    }
    OnFollowPlayer.Invoke();
}

void WolfBullet::Update() {
    NorvoKit::NavCharacterMotor* m = motor.Get();
    if (!isFollowPlayer || !m || !m->Agent() || !m->Agent()->IsActiveAndEnabled()) return;
    // With a stopping distance of 3 and a margin of 1, the wolf stops below 3 and starts again
    // above 4. In between it keeps doing what it did, so it does not flicker between the two.
    const float remaining = m->Agent()->RemainingDistance();
    // Stops close to the hero and only sets off again once it is clearly farther.
    if (m->IsChasing() && remaining < playerStoppingDistance) m->Stop(true);
    else if (!m->IsChasing() && remaining > playerStoppingDistance + kFollowHysteresis) m->ChaseTarget(playerTransform.Get());
}

bool WolfBullet::TargetExists() const {
    // An enemy taken back by its pool is switched off, not destroyed.
    HealthyTarget* h = targetHealthy.Get();
    return h && h->GetGameObject()->ActiveInHierarchy();
}

// The flag keeps it to one subscription at a time, and repeated calls do nothing. It works on the
// current targetHealthy, so call it with false before changing that handle and with true after. If
// the enemy is already gone, only the flag is cleared.
void WolfBullet::ListenToTargetDeath(bool listen) {
    HealthyTarget* h = targetHealthy.Get();
    if (listen == listeningToTarget_) return;
    listeningToTarget_ = listen && h;
    if (!h) return;
    if (listen) h->OnDeath.AddListener(this, &WolfBullet::OnTargetDeath);
    else h->OnDeath.RemoveListener(this, &WolfBullet::OnTargetDeath);
}

// Sends the wolf after an enemy. Clearing isFollowPlayer keeps Update from stopping it or turning
// it back to the hero during the chase. It leaves the ready list here, so the next attack picks
// another wolf.
void WolfBullet::AttackTarget(HealthyTarget* enemy, float chaseSpeed, const std::function<void()>& onAttack) {
    if (!enemy || isDeploying) return;
    isFollowPlayer = false;
    NorvoKit::NavCharacterMotor* m = motor.Get();
    if (m) m->SetMovementSpeed(chaseSpeed);
    ListenToTargetDeath(false);
    targetHealthy = engine::Handle<HealthyTarget>(enemy);
    ListenToTargetDeath(true);
    isChasingEnemy = true;
    if (m) m->ChaseTarget(enemy->GetTransform());
    OnTargetFound.Invoke();
    if (WolvesSpawner* s = spawner.Get()) s->RemoveWolfFromAvailableList(this);
    if (onAttack) onAttack();
}

void WolfBullet::FixedUpdate() {
    if (!TargetExists() && isChasingEnemy && !isJumpingOnTarget) {
        // The chased enemy is gone: back to the hero's side and the ready list.
        isChasingEnemy = false;
        ListenToTargetDeath(false);
        targetHealthy.Reset();
        if (!isFollowPlayer) FollowPlayer();
        if (WolvesSpawner* s = spawner.Get()) s->AddWolfToAvailableList(this);
        return;
    }
    NorvoKit::NavCharacterMotor* m = motor.Get();
    if (isDeploying || isJumpingOnTarget || !TargetExists()) return;
    // The leap waits until the path to the enemy has been worked out.
    if (m && m->Agent() && m->Agent()->IsActiveAndEnabled() && m->Agent()->PathPending()) return;
    const engine::Vector3 to = targetHealthy->GetTransform()->Position() - GetTransform()->Position();
    // Compares squared distances, height included: a setting of 4 means the leap starts nearer
    // than 2 units.
    if (to.SqrMagnitude() < sqrStoppingDistance) {
        // From here the enemy's death no longer calls OnTargetDeath, which would send the wolf
        // back to the hero in mid-leap.
        ListenToTargetDeath(false);
        isJumpingOnTarget = true;
        if (m) {
            m->Stop(true);
            m->StopChasing();
        }
        Jump();
    }
}

// The agent goes off because Jumping sets the position itself each frame, and an active agent
// would pull against it. It comes back on with the wolf's next life.
void WolfBullet::Jump() {
    SetAgent(false);
    if (jumpingEnum.IsValid()) StopRoutine(jumpingEnum);
    jumpingEnum = StartRoutine(Jumping());
    if (wolfAttackSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(wolfAttackSFX);
    OnJumped.Invoke();
}

// Moves the wolf from its take-off point towards the enemy, reading the enemy's position again
// each frame. If the enemy vanishes, the wolf flies on to its last known position and explodes
// there. Of a 0.5 s leap, 0.1 s covers 20% of the way. A duration of zero skips the loop and
// explodes on the spot.
engine::Routine WolfBullet::Jumping() {
    engine::Transform* t = GetTransform();
    const engine::Vector3 from = t->Position();
    engine::Vector3 to = TargetExists() ? targetHealthy->GetTransform()->Position() : from;
    const float start = engine::Time::TimeSinceStart();
    for (float elapsed = 0; elapsed < jumpDuration; elapsed = engine::Time::TimeSinceStart() - start) {
        if (TargetExists()) to = targetHealthy->GetTransform()->Position();
        t->SetPosition(from + (to - from) * std::clamp(jumpDuration > 0 ? elapsed / jumpDuration : 1.0f, 0.0f, 1.0f));
        engine::Vector3 look = to - t->Position();
        // The height difference is dropped so that the wolf turns towards the enemy without
        // tilting.
        look.y = 0;
        if (look.SqrMagnitude() > 1e-8f) t->SetRotation(engine::Quaternion::LookRotation(look.Normalized()));
        co_await engine::NextFrame{};
    }
    isJumpingOnTarget = false;
    Explode();
}

void WolfBullet::Explode() {
    engine::Transform* t = GetTransform();
    // A blast still showing from this wolf's last life goes back first.
    if (ParticleSystemEventsHandler* previous = explosionVFX.Get()) {
        previous->OnStopped.RemoveListener(this, &WolfBullet::OnVFXStopped);
        if (WolvesSpawner* s = spawner.Get()) s->ReleaseVFXUnit(previous);
        explosionVFX.Reset();
    }
    if (WolvesSpawner* s = spawner.Get())
        if (ParticleSystemEventsHandler* vfx = s->RequestVFXUnit()) {
            // The handle and the listener outlast the wolf's own switch-off, so the effect can
            // play to its end and OnVFXStopped returns it while the wolf is already in the pool.
            explosionVFX = engine::Handle<ParticleSystemEventsHandler>(vfx);
            engine::Transform* vt = vfx->GetTransform();
            if (vt->Parent()) vt->SetParent(nullptr, true);
            vfx->OnStopped.AddListener(this, &WolfBullet::OnVFXStopped);
            vt->SetPosition(t->Position());
            if (engine::ParticleSystem* ps = vfx->particleSystem.Get()) ps->Play();
        }

    HealthyTarget* target = targetHealthy.Get();
    // Stays null when the enemy is gone; no collider then matches it, and every enemy hit takes
    // the secondary damage.
    engine::GameObject* targetObject = target ? target->GetGameObject() : nullptr;
    // The buffer has a fixed size, so one blast handles at most kBlastBufferSize colliders.
    const int found = engine::Physics::OverlapSphere(t->Position(), explosionSize, blastBuffer_.data(), kBlastBufferSize, targetLayerMask);
    bool targetHit = false;
    for (int i = 0; i < found; ++i) {
        engine::Collider* c = blastBuffer_[static_cast<size_t>(i)];
        Enemy* enemy = c ? EnemiesTracker::EnemyOf(c->GetGameObject()) : nullptr;
        HealthyTarget* h = enemy ? enemy->GetHealthyTarget() : nullptr;
        if (!h) continue;
        // The target takes the wolf's damage once, from its first collider; everyone else a share.
        const bool isTarget = !targetHit && enemy->GetGameObject() == targetObject;
        targetHit = targetHit || isTarget;
        // Halves go to the even integer: 2.5 becomes 2 and 3.5 becomes 4.
        h->TakeDamage(engine::Mathf::RoundHalfEven(isTarget ? damage : secondaryDamage), true, false);
    }

    ListenToTargetDeath(false);
    targetHealthy.Reset();
    isChasingEnemy = false;
    if (engine::Animator* a = animator.Get()) a->SetEnabled(false);
    // The event comes before the switch-off because SetActive(false) runs OnDisable, which gives
    // the wolf back to the pool. In the other order the replacement could be this same wolf,
    // switched off again by the line below.
    OnExplode.Invoke(this);
    GetGameObject()->SetActive(false);
}

// Turns the wolf back to the hero at once. isChasingEnemy is left set: the next FixedUpdate sees a
// chase without a target, clears the flag and puts the wolf back on the ready list.
void WolfBullet::OnTargetDeath() {
    if (NorvoKit::NavCharacterMotor* m = motor.Get()) m->Stop(true);
    if (targetHealthy) {
        ListenToTargetDeath(false);
        targetHealthy.Reset();
    }
    FollowPlayer();
}

// The listener goes before the effect is released, as the next wolf to get this effect adds its
// own.
void WolfBullet::OnVFXStopped() {
    ParticleSystemEventsHandler* vfx = explosionVFX.Get();
    if (!vfx) return;
    vfx->OnStopped.RemoveListener(this, &WolfBullet::OnVFXStopped);
    if (WolvesSpawner* s = spawner.Get()) s->ReleaseVFXUnit(vfx);
    explosionVFX.Reset();
}

// ---- The wolf's animations ---------------------------------------------------------------------

void WolfAnimator::OnEnable() {
    NavCharacterMotorAnimator::OnEnable();
    WolfBullet* wolf = wolfMotor.Get();
    // The flag pairs each subscription with one removal, so enabling twice does not make a handler
    // run twice.
    if (!wolf || listening_) return;
    listening_ = true;
    wolf->OnJumped.AddListener(this, &WolfAnimator::OnJump);
    wolf->OnFollowPlayer.AddListener(this, &WolfAnimator::OnFollowPlayer);
    wolf->OnTargetFound.AddListener(this, &WolfAnimator::OnTargetFound);
}

void WolfAnimator::OnDisable() {
    NavCharacterMotorAnimator::OnDisable();
    WolfBullet* wolf = wolfMotor.Get();
    if (!wolf || !listening_) return;
    listening_ = false;
    wolf->OnJumped.RemoveListener(this, &WolfAnimator::OnJump);
    wolf->OnFollowPlayer.RemoveListener(this, &WolfAnimator::OnFollowPlayer);
    wolf->OnTargetFound.RemoveListener(this, &WolfAnimator::OnTargetFound);
}

void WolfAnimator::OnJump() {
    if (engine::Animator* a = GetAnimator()) a->SetTrigger(kJumpHash);
}

// Following and chasing use different movement speeds, so the run cycle is switched with them:
// this one on the way to the hero, the next one when an enemy is assigned.
void WolfAnimator::OnFollowPlayer() { SetMovementSpeed(playerFollowMoveAnimationSpeed); }

void WolfAnimator::OnTargetFound() { SetMovementSpeed(moveAnimationSpeed); }

// ---- Registration ------------------------------------------------------------------------------

ENGINE_REGISTER(NorvoKit::DynamicPool<WolfBullet>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.WolfBullet"); }
ENGINE_REGISTER(NorvoKit::DynamicPool<ParticleSystemEventsHandler>) {
    NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.ParticleSystemEventsHandler");
}

ENGINE_REGISTER(WolvesSpawner) {
    using T = WolvesSpawner;
    type.Name("WolvesSpawner")
        .Base<Weapon>()
        .Field("wolvesPool", &T::wolvesPool, "the pack's wolves")
        .Field("wolfExplosionVFXPool", &T::wolfExplosionVFXPool, "the wolves' blast effects")
        .Field("muzzleVFX", &T::muzzleVFX, "optional cast effect at the hero's right hand")
        .Field("explosionRadius", &T::explosionRadius, "blast radius of each wolf, units")
        .Field("secondaryDamagePercentage", &T::secondaryDamagePercentage,
               "share (0 to 1) of a wolf's damage dealt to the other enemies in its blast")
        .Field("wolvesToSpawn", &T::wolvesToSpawn, "size of the pack")
        .Field("oneSecSpeed", &T::oneSecSpeed, "chase speed for a cooldown of 1 second")
        .Field("speedIncrement", &T::speedIncrement, "chase speed added per second of cooldown below 1")
        .Field("resetComboOnPassive", &T::resetComboOnPassive, "going passive restarts the cast combo")
        .Field("comboAttacks", &T::comboAttacks, "cast animations in the combo (at least 1)")
        .Method("SpawnWolf", &T::SpawnWolf);
}

// The spawner, damage and blast radius are not listed, because InitializeWolf sets them at each
// spawn.
ENGINE_REGISTER(WolfBullet) {
    using T = WolfBullet;
    type.Name("WolfBullet")
        .Base<engine::Component>()
        .Field("animator", &T::animator, "the wolf's animator")
        .Field("mesh", &T::mesh, "the wolf's body, scaled up while it grows in")
        .Field("targetLayerMask", &T::targetLayerMask, "layers hit by the blast")
        .Field("playerFollowSpeed", &T::playerFollowSpeed, "units per second while following the hero")
        .Field("sqrStoppingDistance", &T::sqrStoppingDistance, "leaps when the target is nearer than this, squared units")
        .Field("playerStoppingDistance", &T::playerStoppingDistance, "distance kept from the hero, units")
        .Field("jumpDuration", &T::jumpDuration, "seconds of the leap")
        .Field("wolfAttackSFX", &T::wolfAttackSFX, "played at the leap")
        .Event("OnTargetFound", &T::OnTargetFound)
        .Event("OnFollowPlayer", &T::OnFollowPlayer)
        .Event("OnJumped", &T::OnJumped);
}

ENGINE_REGISTER(WolfAnimator) {
    using T = WolfAnimator;
    type.Name("WolfAnimator")
        .Base<NorvoKit::NavCharacterMotorAnimator>()
        .Field("wolfMotor", &T::wolfMotor, "the wolf")
        .Field("playerFollowMoveAnimationSpeed", &T::playerFollowMoveAnimationSpeed,
               "run cycle speed while following the hero");
}

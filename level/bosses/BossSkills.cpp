#include "level/bosses/BossSkills.h"

#include <cmath>

#include "combat/ai/AIController.h"
#include "combat/health/Healthbar.h"
#include "combat/health/Healthy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/core/SmallBehaviours.h"
#include "kit/pools/game/LocalBulletPools.h"
#include "level/enemies/Enemy.h"
#include "level/enemies/attacks/AreaAttacks.h"
#include "level/enemies/projectiles/EnemyBullet.h"
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"
#include "level/run/LevelManager.h"

namespace {

constexpr int kInnerArea = 8;

// The nearest inner-area point within `search` of `point`; the point itself when the mesh is
// farther (an ogre aiming at a hero off the mesh then lands where it was aimed from).
engine::Vector3 SnapToInner(engine::Vector3 point, float search, engine::Vector3 fallback) {
    engine::NavHit hit;
    if (engine::Navigation::SamplePosition(point, search, kInnerArea, hit)) return hit.position;
    return fallback;
}

void Trigger(engine::Animator* animator, int hash) {
    if (animator) animator->SetTrigger(hash);
}

void Play(const engine::Handle<engine::ParticleSystem>& fx) {
    if (engine::ParticleSystem* p = fx.Get()) p->Play();
}

void Stop(const engine::Handle<engine::ParticleSystem>& fx) {
    if (engine::ParticleSystem* p = fx.Get()) p->Stop();
}

void SetActive(const engine::Handle<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.Get()) g->SetActive(on);
}

engine::Transform* HeroHitPoint() {
    NorvoKit::Healthy* hero = LevelManager::PlayerHealthy();
    if (!hero) return nullptr;
    return hero->damageTarget.Get() ? hero->damageTarget.Get() : hero->GetTransform();
}

}  // namespace

// ---- BossEnemyData ----------------------------------------------------------------------------

void BossEnemyData::Awake() {
    if (NorvoKit::BossHealthBar* bar = healthBar.Get()) bar->SetBossName(bossName.GetLocalizedString());
}

// ---- BossLaserAttackBehaviour -----------------------------------------------------------------

engine::LineRendererData* BossLaserAttackBehaviour::Line() const {
    engine::LineRenderer* r = lineRend.Get();
    return r ? &r->line : nullptr;
}

engine::Vector3 BossLaserAttackBehaviour::Origin() const {
    engine::Transform* start = laserStartPoint.Get();
    return start ? start->Position() : GetTransform()->Position();
}

void BossLaserAttackBehaviour::Start() {
    if (engine::LineRendererData* line = Line()) {
        line->startWidth = laserStartWidth;
        line->endWidth = laserEndWidth;
        line->SetPositionCount(2);
        line->enabled = false;
    }
    playerHitPoint = engine::Handle<engine::Transform>(HeroHitPoint());
}

void BossLaserAttackBehaviour::Execute() {
    AttackBehaviourListener::Execute();
    isAttacking = false;
}

void BossLaserAttackBehaviour::OnAttack() {
    AttackBehaviourListener::OnAttack();
    SetGotHitAnimation(false);
    Trigger(EnemyAnimator(), animatorLaserStartTrigger);
    Play(laserStartVFX);
}

void BossLaserAttackBehaviour::SendAttackDamage() {
    AttackBehaviourListener::SendAttackDamage();
    if (!playerHitPoint.Get()) playerHitPoint = engine::Handle<engine::Transform>(HeroHitPoint());
    engine::Transform* target = playerHitPoint.Get();
    const engine::Vector3 origin = Origin();
    const float d = (target ? (target->Position() - origin).Magnitude() : 0) + distanceAfterTarget;
    engine::Transform* boss = Controller() ? Controller()->GetTransform() : GetTransform();
    prevLaserPos = boss->Position() + boss->Forward() * d;
    if (engine::LineRendererData* line = Line()) {
        line->SetPositionCount(2);
        line->SetPosition(0, origin);
        line->SetPosition(1, prevLaserPos);
        line->enabled = true;
    }
    if (engine::ParticleSystem* end = laserEndVFX.Get()) {
        end->GetTransform()->SetPosition(prevLaserPos);
        end->Play();
    }
    isAttacking = true;
}

void BossLaserAttackBehaviour::Tick() {
    AttackBehaviourListener::Tick();
    if (!isAttacking) return;
    const float dt = engine::Time::DeltaTime();
    const engine::Vector3 origin = Origin();
    engine::LineRendererData* line = Line();
    if (line) line->SetPosition(0, origin);
    engine::Transform* target = playerHitPoint.Get();
    const engine::Vector3 hitPoint = target ? target->Position() : prevLaserPos;
    const engine::Vector3 aim = hitPoint + (hitPoint - origin).Normalized() * distanceAfterTarget;
    const engine::Vector3 end = engine::Vector3::Lerp(prevLaserPos, aim, engine::Mathf::Clamp01(laserFollowSpeed * dt));

    engine::Vector3 beamEnd = end;
    const engine::Vector3 toEnd = end - origin;
    engine::PhysicsHit hit;
    if (toEnd.SqrMagnitude() > 0 &&
        engine::Physics::SphereCast(origin, laserDmgRadius, toEnd.Normalized(), toEnd.Magnitude(), &hit, laserHitLayer)) {
        NorvoKit::Healthy* hero = playerHealthy.Get();
        engine::GameObject* hitObject = hit.GetGameObject();
        if (curCooldown >= tickCooldown && hero && hitObject && hitObject == hero->GetGameObject()) {
            DamageHero(engine::Mathf::RoundHalfEven(damagePerTick));
            curCooldown = 0;
        }
        beamEnd = hit.point;
    }
    if (line) line->SetPosition(1, beamEnd);
    if (engine::ParticleSystem* fx = laserEndVFX.Get()) fx->GetTransform()->SetPosition(beamEnd);
    prevLaserPos = end;
    curCooldown += dt;
    curLaserDurationTimer += dt;
    if (curLaserDurationTimer >= laserDuration) {
        isAttacking = false;
        Trigger(EnemyAnimator(), animatorLaserEndTrigger);
        curLaserDurationTimer = 0;
        Stop(laserStartVFX);
        Stop(laserEndVFX);
        if (line) line->enabled = false;
        if (afterLaserEnumerator.IsValid()) StopRoutine(afterLaserEnumerator);
        afterLaserEnumerator = StartRoutine(C_AfterLaserDelay());
    }
}

engine::Routine BossLaserAttackBehaviour::C_AfterLaserDelay() {
    co_await engine::WaitForSeconds(afterLaserDelay);
    afterLaserEnumerator = {};
    CompleteBehaviour();
}

void BossLaserAttackBehaviour::StopLaser() {
    curLaserDurationTimer = 0;
    isAttacking = false;
    Stop(laserStartVFX);
    Stop(laserEndVFX);
    if (engine::LineRendererData* line = Line()) line->enabled = false;
    if (afterLaserEnumerator.IsValid()) StopRoutine(afterLaserEnumerator);
    afterLaserEnumerator = {};
    SetGotHitAnimation(true);
}

void BossLaserAttackBehaviour::Complete() {
    AttackBehaviourListener::Complete();
    StopLaser();
}

void BossLaserAttackBehaviour::Terminate() {
    AttackBehaviourListener::Terminate();
    StopLaser();
}

// ---- DemonBossFireSpawnBehaviour --------------------------------------------------------------

void DemonBossFireSpawnBehaviour::Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attackBehaviour) {
    AttackBehaviourListener::Initialize(owner, attackBehaviour);
    auto detach = [](FireObject& fire) {
        if (engine::Transform* t = fire.fireObjectTransform.Get()) {
            t->SetParent(nullptr, true);
            const float s = fire.radius / scaleOneToRadius;
            t->SetLocalScale({s, s, s});
        }
    };
    detach(demonFire);
    for (FireObject& fire : playerFires) detach(fire);
}

void DemonBossFireSpawnBehaviour::ListenToThirdEvent(bool listen) {
    if (NorvoKit::AnimationClipEventRedirector* old = listened_.Get(); old && thirdEventListener_)
        old->OnEvent3.RemoveListener(thirdEventListener_);
    listened_.Reset();
    thirdEventListener_ = 0;
    if (!listen) return;
    NorvoKit::AI::AIController* c = Controller();
    NorvoKit::AnimationClipEventRedirector* redirector = c ? c->AnimEventRedirector() : nullptr;
    if (!redirector) return;
    listened_ = redirector;
    thirdEventListener_ = redirector->OnEvent3.AddListener(this, &DemonBossFireSpawnBehaviour::ShowHandFlame);
}

void DemonBossFireSpawnBehaviour::Execute() {
    AttackBehaviourListener::Execute();
    ListenToThirdEvent(true);
}

void DemonBossFireSpawnBehaviour::ShowHandFlame() { SetActive(handFlameGO, true); }

void DemonBossFireSpawnBehaviour::OnAttack() {
    AttackBehaviourListener::OnAttack();
    if (isAttacking) return;
    isAttacking = true;
    SetGotHitAnimation(false);
    attackutil::PlaySound(beforeAttackSFX);
    Trigger(EnemyAnimator(), animatorAttackTrigger);
    const engine::Vector3 at = EnemyPosition();
    if (engine::Transform* t = demonFire.fireObjectTransform.Get()) t->SetPosition(at);
    attackutil::ReleaseCircle(demonIndicator);
    demonIndicator = engine::Handle<CircularAttackIndicator>(attackutil::RequestCircle(at, demonFire.radius));
    for (size_t i = 0; i < playerFires.size(); ++i) {
        FireObject& fire = playerFires[i];
        if (fire.fireEnumerator.IsValid()) StopRoutine(fire.fireEnumerator);
        fire.fireEnumerator = StartRoutine(C_DamagingArea(fire.indicatorDelay, fire.indicatorDuration, fire.fireDuration, i,
                                                          i + 1 == playerFires.size()));
    }
}

void DemonBossFireSpawnBehaviour::TryBurn(engine::Vector3 center, float radius) {
    const float now = engine::Time::TimeSinceStart();
    if (now <= lastDamageTakenTime + attackCooldown) return;
    if (!attackutil::SphereTouches(center, radius, playerLayer)) return;
    DamageHero(attackDamage);
    lastDamageTakenTime = now;
}

engine::Routine DemonBossFireSpawnBehaviour::C_DamagingArea(float indicatorDelay, float indicatorDuration, float fireDuration,
                                                            size_t fireIndex, bool finishAttack) {
    co_await engine::WaitForSeconds(indicatorDelay);
    const engine::Vector3 at = SnapToInner(HeroPosition(), 25, HeroPosition());
    {
        FireObject& fire = playerFires[fireIndex];
        if (engine::Transform* t = fire.fireObjectTransform.Get()) t->SetPosition(at);
        attackutil::ReleaseCircle(fire.playerIndicator);
        fire.playerIndicator = engine::Handle<CircularAttackIndicator>(attackutil::RequestCircle(at, fire.radius));
    }
    co_await engine::WaitForSeconds(indicatorDuration);
    if (finishAttack) {
        Trigger(EnemyAnimator(), animatorEndAttackTrigger);
        CancelInvoke("CompleteAttack");
        Invoke("CompleteAttack", restingDuration);
    }
    Play(playerFires[fireIndex].firePS);
    float t = 0;
    while (t < fireDuration) {
        TryBurn(at, playerFires[fireIndex].radius);
        co_await engine::NextFrame{};
        t += engine::Time::DeltaTime();
    }
    FireObject& fire = playerFires[fireIndex];
    Stop(fire.firePS);
    attackutil::ReleaseCircle(fire.playerIndicator);
    fire.fireEnumerator = {};
}

void DemonBossFireSpawnBehaviour::SendAttackDamage() {
    AttackBehaviourListener::SendAttackDamage();
    attackutil::ReleaseCircle(demonIndicator);
    isSendingDamage = true;
    SetActive(handFlameGO, false);
    Play(demonFire.firePS);
    Play(groundExplosionVFX);
}

void DemonBossFireSpawnBehaviour::EndAttack() { AttackBehaviourListener::EndAttack(); }

void DemonBossFireSpawnBehaviour::Tick() {
    AttackBehaviourListener::Tick();
    if (isAttacking && isSendingDamage)
        if (engine::Transform* t = demonFire.fireObjectTransform.Get()) TryBurn(t->Position(), demonFire.radius);
}

void DemonBossFireSpawnBehaviour::CompleteAttack() {
    isSendingDamage = false;
    CompleteBehaviour();
}

void DemonBossFireSpawnBehaviour::ResetFireObjects() {
    for (FireObject& fire : playerFires) {
        if (fire.fireEnumerator.IsValid()) StopRoutine(fire.fireEnumerator);
        fire.fireEnumerator = {};
        attackutil::ReleaseCircle(fire.playerIndicator);
        Stop(fire.firePS);
    }
}

void DemonBossFireSpawnBehaviour::EndSkill() {
    ResetFireObjects();
    ListenToThirdEvent(false);
    CancelInvoke("CompleteAttack");
    Stop(demonFire.firePS);
    SetActive(handFlameGO, false);
    isAttacking = false;
    isSendingDamage = false;
    attackutil::ReleaseCircle(demonIndicator);
    SetGotHitAnimation(true);
}

void DemonBossFireSpawnBehaviour::Complete() {
    AttackBehaviourListener::Complete();
    EndSkill();
}

void DemonBossFireSpawnBehaviour::Terminate() {
    AttackBehaviourListener::Terminate();
    EndSkill();
}

// ---- Meteors ----------------------------------------------------------------------------------

void MeteorSkillBase::Initialize(NorvoKit::AI::AIController* owner, AttackBehaviour* attackBehaviour) {
    AttackBehaviourListener::Initialize(owner, attackBehaviour);
    localPools = LocalBulletPools::Instance.Get();
}

void MeteorSkillBase::StartMeteors() {
    for (size_t i = 0; i < meteors.size(); ++i) {
        MeteorObject& m = meteors[i];
        if (m.meteorEnumerator.IsValid()) StopRoutine(m.meteorEnumerator);
        m.meteorEnumerator = StartRoutine(C_DamagingArea(m.indicatorDelay, m.indicatorDuration, i, i + 1 == meteors.size()));
    }
}

void MeteorSkillBase::LaunchMeteor(size_t meteorIndex, engine::Vector3 at) {
    LocalBulletPools* pools = localPools.Get();
    MeteorObject& m = meteors[meteorIndex];
    Bullet* unit = pools ? pools->RequestBulletUnit(m.meteorPoolId).Get() : nullptr;
    auto* projectile = dynamic_cast<EnemyBullet*>(unit);
    if (!projectile) {
        if (unit) pools->ReleaseBulletUnit(unit);
        attackutil::ReleaseCircle(m.meteorIndicator);
        return;
    }
    engine::Handle<MeteorSkillBase> self(this);
    projectile->Initialize(attackDamage, at, nullptr, true, m.radius, [self, meteorIndex] {
        if (MeteorSkillBase* skill = self.Get(); skill && meteorIndex < skill->meteors.size())
            attackutil::ReleaseCircle(skill->meteors[meteorIndex].meteorIndicator);
    });
    projectile->GetTransform()->SetParent(nullptr, true);
}

engine::Routine MeteorSkillBase::C_DamagingArea(float indicatorDelay, float indicatorDuration, size_t meteorIndex,
                                                bool finishAttack) {
    co_await engine::WaitForSeconds(indicatorDelay);
    engine::Vector3 target = HeroPosition();
    float search = 25;
    if (spawnRandomlyAroundPlayer) {
        const float angle = engine::Random::Range(0.0f, 2 * engine::Mathf::PI);
        const float r = randomSpawnRadius * std::sqrt(engine::Random::Value());
        target += engine::Vector3{std::cos(angle) * r, 0, std::sin(angle) * r};
        search = 10;
    }
    const engine::Vector3 at = SnapToInner(target, search, target);
    {
        MeteorObject& m = meteors[meteorIndex];
        attackutil::ReleaseCircle(m.meteorIndicator);
        m.meteorIndicator = engine::Handle<CircularAttackIndicator>(attackutil::RequestCircle(at, m.radius));
    }
    co_await engine::WaitForSeconds(indicatorDuration);
    LaunchMeteor(meteorIndex, at);
    if (finishAttack) co_await FinishAttack();
    meteors[meteorIndex].meteorEnumerator = {};
}

void MeteorSkillBase::CompleteAttack() {
    OnCompleteAttack();
    CompleteBehaviour();
}

void MeteorSkillBase::ResetFireObjects() {
    for (MeteorObject& m : meteors) {
        if (m.meteorEnumerator.IsValid()) StopRoutine(m.meteorEnumerator);
        m.meteorEnumerator = {};
        attackutil::ReleaseCircle(m.meteorIndicator);
    }
}

// The mage.

void MageMeteorAttack::Execute() {
    AttackBehaviourListener::Execute();
    if (NorvoKit::AnimationClipEventRedirector* old = listened_.Get(); old && thirdEventListener_)
        old->OnEvent3.RemoveListener(thirdEventListener_);
    NorvoKit::AI::AIController* c = Controller();
    NorvoKit::AnimationClipEventRedirector* redirector = c ? c->AnimEventRedirector() : nullptr;
    listened_ = redirector;
    thirdEventListener_ = redirector ? redirector->OnEvent3.AddListener(this, &MageMeteorAttack::ShowHandFlame) : 0;
}

void MageMeteorAttack::ShowHandFlame() { SetActive(staffChargeVFX, true); }

void MageMeteorAttack::OnAttack() {
    AttackBehaviourListener::OnAttack();
    if (isAttacking) return;
    isAttacking = true;
    SetGotHitAnimation(false);
    attackutil::PlaySound(beforeAttackSFX);
    Trigger(EnemyAnimator(), animatorAttackTrigger);
    StartMeteors();
}

engine::Routine MageMeteorAttack::FinishAttack() {
    Trigger(EnemyAnimator(), animatorEndAttackTrigger);
    Stop(groundExplosionVFX);
    CancelInvoke("CompleteAttack");
    Invoke("CompleteAttack", restingDuration);
    co_return;
}

void MageMeteorAttack::SendAttackDamage() {
    AttackBehaviourListener::SendAttackDamage();
    SetActive(staffChargeVFX, false);
    Play(groundExplosionVFX);
}

void MageMeteorAttack::EndAttack() { AttackBehaviourListener::EndAttack(); }
void MageMeteorAttack::Tick() { AttackBehaviourListener::Tick(); }

void MageMeteorAttack::EndSkill() {
    ResetFireObjects();
    CancelInvoke("CompleteAttack");
    isAttacking = false;
    if (NorvoKit::AnimationClipEventRedirector* old = listened_.Get(); old && thirdEventListener_)
        old->OnEvent3.RemoveListener(thirdEventListener_);
    listened_.Reset();
    thirdEventListener_ = 0;
    SetActive(staffChargeVFX, false);
    Stop(groundExplosionVFX);
    SetGotHitAnimation(true);
}

void MageMeteorAttack::Complete() {
    AttackBehaviourListener::Complete();
    EndSkill();
}

void MageMeteorAttack::Terminate() {
    AttackBehaviourListener::Terminate();
    EndSkill();
}

// The ogre.

void StoneOgreSpecialMeteorSkill::OnAttack() {
    AttackBehaviourListener::OnAttack();
    if (isAttacking) return;
    isAttacking = true;
    airborne_ = true;
    SetGotHitAnimation(false);
    if (::SmartEnemy* e = OwnEnemy()) e->SetIsTargetable(false);
    SetAgentEnabled(false);
    Trigger(EnemyAnimator(), animatorAttackTrigger);
    if (engine::UIElementGroup* bar = healthBar.Get()) bar->Hide(true);
    Play(jumpVFX);
    StartMeteors();
}

engine::Routine StoneOgreSpecialMeteorSkill::FinishAttack() {
    co_await engine::WaitForSeconds(landAttackIndicatorDelay);
    // No mesh near the hero: the ogre comes down where it stands.
    engine::Transform* boss = Controller() ? Controller()->GetTransform() : GetTransform();
    landingPoint = SnapToInner(HeroPosition(), 25, boss->Position());
    boss->SetPosition(landingPoint);
    attackutil::ReleaseCircle(landAttackIndicator);
    landAttackIndicator = engine::Handle<CircularAttackIndicator>(attackutil::RequestCircle(landingPoint, landAttackRadius));
    co_await engine::WaitForSeconds(landAttackIndicatorDuration);
    Trigger(EnemyAnimator(), animatorEndAttackTrigger);
}

void StoneOgreSpecialMeteorSkill::SendAttackDamage() {
    AttackBehaviourListener::SendAttackDamage();
    Play(groundExplosionVFX);
    if (shakeOnLandAttack) ShakeCamera(shakeDuration);
    if (attackutil::SphereTouches(landingPoint, landAttackRadius, playerLayer)) {
        if (pushBackTarget) PushHero(EnemyPosition(), pushBackPower, pushBackDuration, ignorePushBackResistance);
        DamageHero(landAttackDamage);
    }
    attackutil::ReleaseCircle(landAttackIndicator);
    if (engine::UIElementGroup* bar = healthBar.Get()) bar->Show(true);
    if (::SmartEnemy* e = OwnEnemy()) e->SetIsTargetable(true);
    airborne_ = false;
    CancelInvoke("CompleteAttack");
    Invoke("CompleteAttack", restingDuration);
}

void StoneOgreSpecialMeteorSkill::EndAttack() { AttackBehaviourListener::EndAttack(); }
void StoneOgreSpecialMeteorSkill::Tick() { AttackBehaviourListener::Tick(); }

void StoneOgreSpecialMeteorSkill::OnCompleteAttack() { SetAgentEnabled(true); }

void StoneOgreSpecialMeteorSkill::Restore() {
    SetAgentEnabled(true);
    if (::SmartEnemy* e = OwnEnemy(); e && !EnemyDead()) e->SetIsTargetable(true);
    if (engine::UIElementGroup* bar = healthBar.Get(); bar && !EnemyDead()) bar->Show(true);
    airborne_ = false;
}

void StoneOgreSpecialMeteorSkill::EndSkill() {
    ResetFireObjects();
    attackutil::ReleaseCircle(landAttackIndicator);
    CancelInvoke("CompleteAttack");
    isAttacking = false;
    Restore();
    SetGotHitAnimation(true);
}

void StoneOgreSpecialMeteorSkill::Complete() {
    AttackBehaviourListener::Complete();
    EndSkill();
}

void StoneOgreSpecialMeteorSkill::Terminate() {
    AttackBehaviourListener::Terminate();
    EndSkill();
}

// ---- BossCustomEventAttack --------------------------------------------------------------------

void BossCustomEventAttack::Start() { animatorAttackTrigger = engine::Animator::StringToHash(attackAnimationTrigger); }

void BossCustomEventAttack::OnAttack() {
    AttackBehaviourListener::OnAttack();
    if (hasAttackAnimation) {
        SetGotHitAnimation(false);
        Trigger(EnemyAnimator(), animatorAttackTrigger);
    } else {
        OnAttackEvent.Invoke();
        if (::SmartEnemy* e = OwnEnemy()) e->SetAttackState(false);
    }
}

void BossCustomEventAttack::SendAttackDamage() {
    AttackBehaviourListener::SendAttackDamage();
    OnAttackEvent.Invoke();
}

void BossCustomEventAttack::EndAttack() {
    AttackBehaviourListener::EndAttack();
    SetGotHitAnimation(true);
}

// ---- registration -----------------------------------------------------------------------------

ENGINE_REGISTER(BossEnemyData) {
    type.Name("BossEnemyData")
        .Base<engine::Component>()
        .Field("healthBar", &BossEnemyData::healthBar, "the boss health bar that shows the name")
        .Field("bossName", &BossEnemyData::bossName, "the boss's localized name");
}

ENGINE_REGISTER(BossLaserAttackBehaviour) {
    using T = BossLaserAttackBehaviour;
    type.Name("BossLaserAttackBehaviour")
        .Base<AttackBehaviourListener>()
        .Field("damagePerTick", &T::damagePerTick, "damage per tick (nearest integer)")
        .Field("tickCooldown", &T::tickCooldown, "seconds between two hits")
        .Field("laserDuration", &T::laserDuration, "seconds the beam lasts")
        .Field("afterLaserDelay", &T::afterLaserDelay, "seconds from the beam's end to the completion")
        .Field("laserStartWidth", &T::laserStartWidth)
        .Field("laserEndWidth", &T::laserEndWidth)
        .Field("lineRend", &T::lineRend, "the beam")
        .Field("laserStartPoint", &T::laserStartPoint, "the beam's origin")
        .Field("laserDmgRadius", &T::laserDmgRadius, "radius of the swept sphere")
        .Field("laserHitLayer", &T::laserHitLayer, "layers the beam stops at")
        .Field("distanceAfterTarget", &T::distanceAfterTarget, "units the beam reaches past the hero")
        .Field("laserFollowSpeed", &T::laserFollowSpeed, "0 keeps the end where it started")
        .Field("laserStartVFX", &T::laserStartVFX)
        .Field("laserEndVFX", &T::laserEndVFX);
}

ENGINE_REGISTER(DemonBossFireSpawnBehaviour::FireObject) {
    using F = DemonBossFireSpawnBehaviour::FireObject;
    type.Name("DemonBossFireSpawnBehaviour.FireObject")
        .Field("fireObjectTransform", &F::fireObjectTransform)
        .Field("radius", &F::radius)
        .Field("firePS", &F::firePS)
        .Field("indicatorDelay", &F::indicatorDelay)
        .Field("indicatorDuration", &F::indicatorDuration)
        .Field("fireDuration", &F::fireDuration);
}

ENGINE_REGISTER(DemonBossFireSpawnBehaviour) {
    using T = DemonBossFireSpawnBehaviour;
    type.Name("DemonBossFireSpawnBehaviour")
        .Base<AttackBehaviourListener>()
        .Field("attackDamage", &T::attackDamage)
        .Field("attackCooldown", &T::attackCooldown, "least seconds between two fire hits on the hero")
        .Field("restingDuration", &T::restingDuration)
        .Field("demonFire", &T::demonFire, "the fire around the boss")
        .Field("playerFires", &T::playerFires, "fires placed under the hero; the last finishes the attack")
        .Field("handFlameGO", &T::handFlameGO)
        .Field("groundExplosionVFX", &T::groundExplosionVFX)
        .Field("playerLayer", &T::playerLayer)
        .Field("beforeAttackSFX", &T::beforeAttackSFX)
        .Method("CompleteAttack", &T::CompleteAttack);
}

ENGINE_REGISTER(MeteorObject) {
    type.Name("MeteorObject")
        .Field("meteorPoolId", &MeteorObject::meteorPoolId, "the projectile's local pool")
        .Field("radius", &MeteorObject::radius)
        .Field("indicatorDelay", &MeteorObject::indicatorDelay)
        .Field("indicatorDuration", &MeteorObject::indicatorDuration);
}

ENGINE_REGISTER(MeteorSkillBase) {
    using T = MeteorSkillBase;
    type.Name("MeteorSkillBase")
        .Base<AttackBehaviourListener>()
        .Field("attackDamage", &T::attackDamage, "each meteor's damage")
        .Field("restingDuration", &T::restingDuration, "Duration to rest after finishing the attack")
        .Field("meteors", &T::meteors)
        .Field("groundExplosionVFX", &T::groundExplosionVFX)
        .Field("playerLayer", &T::playerLayer)
        .Field("spawnRandomlyAroundPlayer", &T::spawnRandomlyAroundPlayer)
        .Field("randomSpawnRadius", &T::randomSpawnRadius)
        .Method("CompleteAttack", &T::CompleteAttack);
}

ENGINE_REGISTER(MageMeteorAttack) {
    using T = MageMeteorAttack;
    type.Name("MageMeteorAttack")
        .Base<MeteorSkillBase>()
        .Field("staffChargeVFX", &T::staffChargeVFX)
        .Field("beforeAttackSFX", &T::beforeAttackSFX);
}

ENGINE_REGISTER(StoneOgreSpecialMeteorSkill) {
    using T = StoneOgreSpecialMeteorSkill;
    type.Name("StoneOgreSpecialMeteorSkill")
        .Base<MeteorSkillBase>()
        .Field("jumpVFX", &T::jumpVFX)
        .Field("healthBar", &T::healthBar, "the boss bar's group, hidden in the air")
        .Field("landAttackDamage", &T::landAttackDamage)
        .Field("landAttackRadius", &T::landAttackRadius)
        .Field("landAttackIndicatorDuration", &T::landAttackIndicatorDuration)
        .Field("landAttackIndicatorDelay", &T::landAttackIndicatorDelay, "Duration before showing the landAttack Indicator")
        .Field("shakeOnLandAttack", &T::shakeOnLandAttack)
        .Field("shakeDuration", &T::shakeDuration)
        .Field("pushBackTarget", &T::pushBackTarget)
        .Field("pushBackPower", &T::pushBackPower)
        .Field("pushBackDuration", &T::pushBackDuration)
        .Field("ignorePushBackResistance", &T::ignorePushBackResistance);
}

ENGINE_REGISTER(BossCustomEventAttack) {
    using T = BossCustomEventAttack;
    type.Name("BossCustomEventAttack")
        .Base<AttackBehaviourListener>()
        .Event("OnAttackEvent", &T::OnAttackEvent, "raised at the strike")
        .Field("hasAttackAnimation", &T::hasAttackAnimation)
        .Field("attackAnimationTrigger", &T::attackAnimationTrigger);
}

/*
 * Flies pooled projectiles toward a target and deals damage at contact, in four ways: one hit,
 * hits through a row of enemies, jumps between enemies and a blast. A flight begins with
 * Initialize, which resets what the last flight left; Update then runs while alive is set, homing
 * through HomeOnTarget or going straight when the first target is gone. Contacts and a lost first
 * target both lead to RestartReturnRoutine, whose timer ends in Deactivate, which gives the
 * projectile back to its pool or destroys it. The subclasses replace Update and call
 * Bullet::Initialize before setting their own state.
 */
#include "combat/weapons/Bullet.h"

#include <algorithm>
#include <cmath>

#include "combat/motors/CharacterMotor.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/core/Yielders.h"
#include "kit/pools/game/BulletPools.h"
#include "level/enemies/EnemiesTracker.h"

namespace {

// The health of the enemy a collider belongs to, through the registry's map; null for anything
// that is not a registered enemy.
HealthyTarget* EnemyHealthOf(engine::Collider* collider) {
    if (!collider) return nullptr;
    Enemy* enemy = EnemiesTracker::EnemyOf(collider->GetGameObject());
    return enemy ? enemy->GetHealthyTarget() : nullptr;
}

// The collider buffers shared by every projectile of a kind, and the ricochet's sort scratch.
engine::Collider** RicochetBuffer() {
    static engine::Collider* buffer[RicochetBullet::kBufferSize] = {};
    return buffer;
}
engine::Collider** AreaBuffer() {
    static engine::Collider* buffer[AOEBullet::kBufferSize] = {};
    return buffer;
}
std::vector<std::pair<float, engine::Handle<HealthyTarget>>>& RicochetDistances() {
    static std::vector<std::pair<float, engine::Handle<HealthyTarget>>> distances;
    return distances;
}

}  // namespace

// ---- Bullet --------------------------------------------------------------------------------------

void Bullet::Initialize(int dmg, HealthyTarget* buylletTarget, NorvoKit::DynamicPool<Bullet>* myPool, bool aliveByDefault,
                        bool isPlayer, bool isCritical) {
    // A pooled projectile arrives with the state of its last flight, so target, flags and timer
    // handle are set again and the mesh that HideMesh switched off is shown. With aliveByDefault
    // false, Update does nothing until alive is set.
    SetTarget(buylletTarget);
    damage = dmg;
    isCriticalDamage = isCritical;
    pool = myPool;
    orphaned = false;
    shotByPlayer = isPlayer;
    alive = aliveByDefault;
    madeContact = false;
    targetlessReturnStarted_ = false;
    deactivatingEnum = {};
    if (engine::GameObject* m = mesh.Get()) m->SetActive(true);
}

void Bullet::SetTarget(HealthyTarget* bulletTarget) {
    target = engine::Handle<HealthyTarget>(bulletTarget);
    targetDamagePoint = engine::Handle<engine::Transform>(
        bulletTarget ? (bulletTarget->GetDamageTarget() ? bulletTarget->GetDamageTarget() : bulletTarget->GetTransform())
                     : nullptr);
}

void Bullet::SetTrailActive(bool state) {
    if (engine::ParticleSystem* trail = trailPS.Get()) trail->GetGameObject()->SetActive(state);
}

bool Bullet::TargetExists() const {
    HealthyTarget* h = target.Get();
    return h && h->GetGameObject()->ActiveInHierarchy();
}

float Bullet::SecondsOut(float range) const {
    // With a range of 20, a speed of 10 and a destroyAfter of 1.5 this gives 3.5 seconds. A speed
    // of 0 or less gives 0, which the overrides test for before they divide by speed.
    if (!(speed > 0)) return 0;
    return std::max(range, 0.0f) / speed + std::max(destroyAfter, 0.0f);
}

engine::Vector3 Bullet::DamagePointPosition() const {
    if (engine::Transform* p = targetDamagePoint.Get()) return p->Position();
    HealthyTarget* h = target.Get();
    return h ? h->GetTransform()->Position() : GetTransform()->Position();
}

bool Bullet::HomeOnTarget(float dt) {
    engine::Transform* t = GetTransform();
    const engine::Vector3 point = DamagePointPosition();
    const engine::Vector3 at = engine::Vector3::MoveTowards(t->Position(), point, speed * dt);
    t->SetPosition(at);
    return (point - at).SqrMagnitude() < kContactSqrDistance;
}

void Bullet::MoveStraight(float dt) { GetTransform()->Translate(GetTransform()->Forward() * (speed * dt)); }

void Bullet::FaceDamagePoint() {
    engine::Transform* t = GetTransform();
    const engine::Vector3 to = DamagePointPosition() - t->Position();
    // MoveStraight and the penetrating flight go along this facing. A vector of almost no length
    // has no direction, so the rotation is kept.
    if (to.SqrMagnitude() > 1e-8f) t->SetRotation(engine::Quaternion::LookRotation(to));
}

void Bullet::PlayImpact() {
    if (engine::ParticleSystem* ps = explosionPS.Get()) ps->Play();
}

void Bullet::HideMesh() {
    if (engine::GameObject* m = mesh.Get()) m->SetActive(false);
}

void Bullet::RestartReturnRoutine() {
    // Only one timer may run: an older one left going would return the projectile early. With a
    // destroyAfter of 2, contacts at 0 and 1.5 seconds put the return at 3.5.
    if (deactivatingEnum.IsValid()) StopRoutine(deactivatingEnum);
    deactivatingEnum = StartRoutine(DeactivateAfter(destroyAfter));
}

void Bullet::ReturnWhenTargetless() {
    // The Update methods call this in each frame without a first target. Without the flag every
    // call would start the delay over, and the projectile would not come back while frames keep
    // coming.
    if (targetlessReturnStarted_) return;
    targetlessReturnStarted_ = true;
    RestartReturnRoutine();
}

engine::Routine Bullet::DeactivateAfter(float delay) {
    co_await NorvoKit::Yielders::GetWaitForSeconds(delay);
    Deactivate();
}

void Bullet::Deactivate() {
    deactivatingEnum = {};
    const engine::Handle<Bullet> self(this);
    // An orphaned projectile skips the pools and is destroyed. Otherwise its own pool is searched,
    // or the global pools are asked if it has none, and one found in neither place is destroyed as
    // well.
    if (!orphaned) {
        if (pool) {
            auto& taken = pool->GetAllTakenUnits();
            if (std::find(taken.begin(), taken.end(), self) != taken.end()) {
                pool->ReleaseUnit(self, true);
                return;
            }
            // Already back (a second return, wired or called by hand): nothing more to do.
            if (std::find(pool->pool.begin(), pool->pool.end(), self) != pool->pool.end()) return;
        } else if (ReleaseToUnownedPools(self)) {
            return;
        }
    }
    engine::World::Current()->Destroy(GetGameObject());
}

bool Bullet::ReleaseToUnownedPools(const engine::Handle<Bullet>& self) {
    GlobalBulletPools* global = GlobalBulletPools::Instance.Get();
    return global && global->ReleaseBulletUnit(self);
}

void Bullet::Update() {
    if (!alive) return;
    const float dt = engine::Time::DeltaTime();
    if (!TargetExists()) {
        MoveStraight(dt);
        ReturnWhenTargetless();
        return;
    }
    if (madeContact || !HomeOnTarget(dt)) return;
    HideMesh();
    alive = false;
    PlayImpact();
    target.Get()->TakeDamage(damage, shotByPlayer, isCriticalDamage);
    RestartReturnRoutine();
    madeContact = true;
}

// ---- PenetratingBullet ---------------------------------------------------------------------------

void PenetratingBullet::Initialize(int dmg, HealthyTarget* buylletTarget, NorvoKit::DynamicPool<Bullet>* myPool,
                                   bool aliveByDefault, bool isPlayer, bool isCritical) {
    Bullet::Initialize(dmg, buylletTarget, myPool, aliveByDefault, isPlayer, isCritical);
    // Facing and prevPosition are taken from the transform, so the projectile has to be placed
    // before Initialize is called.
    if (target) FaceDamagePoint();
    curDamage = static_cast<float>(dmg);
    penetrationDamage = static_cast<float>(dmg) * (1 - damagePercentageReductionPerPenetration / 100.0f);
    curPenetrationCount = 0;
    prevPosition = curPosition = GetTransform()->Position();
}

void PenetratingBullet::StopAfterLastContact() {
    HideMesh();
    alive = false;
    madeContact = true;
}

void PenetratingBullet::PushBackFrom(HealthyTarget* h) {
    // The push starts from where the projectile stood at the end of the last frame, which lies on
    // the side it came from. An enemy without a motor is not pushed.
    if (NorvoKit::CharacterMotor* m = h->GetMotor()) m->PushBack(prevPosition, pushBackAmount, pushBackDuration, false);
}

void PenetratingBullet::Update() {
    if (!alive) return;
    const float dt = engine::Time::DeltaTime();
    engine::Transform* t = GetTransform();
    // Three phases follow from the count: at 0 with a target it homes, from 1 up to the limit it
    // flies level and sweeps for more enemies, and at 0 without a target it flies straight until
    // its return.
    if (curPenetrationCount == 0 && TargetExists()) {
        if (HomeOnTarget(dt)) {
            ++curPenetrationCount;
            PlayImpact();
            HealthyTarget* first = target.Get();
            first->TakeDamage(damage, shotByPlayer, isCriticalDamage);
            if (canPushBack) PushBackFrom(first);
            RestartReturnRoutine();
            if (curPenetrationCount >= penetrationCount) StopAfterLastContact();
        }
    } else if (curPenetrationCount > 0 && curPenetrationCount < penetrationCount) {
        // The height is dropped so that the path after the first contact stays level; a vertical
        // flight has nothing left and falls back to the default forward.
        engine::Vector3 forward = t->Forward();
        forward.y = 0;
        if (forward.SqrMagnitude() < 1e-8f) forward = engine::Vector3::Forward();
        forward = forward.Normalized();
        t->SetRotation(engine::Quaternion::LookRotation(forward));
        const float travelled = speed * dt;
        t->Translate(forward * travelled);
        engine::PhysicsHit hit;
        // The box sweeps exactly this frame's path, from prevPosition over the distance travelled,
        // so a fast projectile does not jump over an enemy between frames. A step of 0, as with a
        // frame time of 0, is skipped. One sweep fills one hit, so at most one further enemy is
        // counted per frame.
        if (travelled > 0 &&
            engine::Physics::BoxCast(prevPosition, boxHalfExtents, t->Rotation(), forward, travelled, &hit, enemiesLayer)) {
            HealthyTarget* further = EnemyHealthOf(hit.GetCollider());
            // A sweep that starts inside an enemy does not report it, so each is hit where the
            // projectile enters it.
            if (further && further != target.Get()) {
                ++curPenetrationCount;
                PlayImpact();
                // From 100 with a reduction of 50, the flat mode deals 50 to each further enemy
                // and the other mode 50, 25, then 12. curDamage keeps the 12.5, as only the dealt
                // value is cut to a whole number; a reduction of 0 leaves the damage alone.
                const float reduction = damagePercentageReductionPerPenetration;
                if (reduction > 0)
                    curDamage = unitePenetrationDamage ? penetrationDamage : curDamage * (1 - reduction / 100.0f);
                further->TakeDamage(static_cast<int>(std::trunc(curDamage)), shotByPlayer, isCriticalDamage);
                if (canPushBack && pushBackPenetratedTargets) PushBackFrom(further);
                RestartReturnRoutine();
                if (curPenetrationCount >= penetrationCount) StopAfterLastContact();
            }
        }
    } else {
        MoveStraight(dt);
        if (curPenetrationCount == 0) ReturnWhenTargetless();
    }
    curPosition = t->Position();
    // Kept up in the homing phase too, so the first sweep starts at the point of contact.
    prevPosition = curPosition;
}

float PenetratingBullet::SecondsOut(float range) const {
    const float out = Bullet::SecondsOut(range);
    // Each further contact is allowed one more range of flight: range 10, speed 20, a destroyAfter
    // of 1 and a penetrationCount of 3 give 1.5 + 2 * 10 / 20 = 2.5 seconds.
    return out > 0 ? out + static_cast<float>(std::max(penetrationCount - 1, 0)) * std::max(range, 0.0f) / speed : 0;
}

float PenetratingBullet::GetPenetrationDamage(float secondaryUnitsCount, float baseDamage) {
    // Unlike EstimatePenetrationDamage this changes the projectile: curDamage ends up as the last
    // term of the sum, or stays as it was for a negative count.
    float last = curDamage;
    const float sum = PenetrationSum(curDamage, secondaryUnitsCount, baseDamage, &last);
    curDamage = last;
    return sum;
}

float PenetratingBullet::EstimatePenetrationDamage(float firstDamage, float secondaryUnitsCount, float baseDamage) const {
    return PenetrationSum(firstDamage, secondaryUnitsCount, baseDamage, nullptr);
}

float PenetratingBullet::PenetrationSum(float start, float secondaryUnitsCount, float baseDamage, float* lastTerm) const {
    const float whole = std::floor(secondaryUnitsCount);
    if (whole < 0) return 0;
    const float reduction = damagePercentageReductionPerPenetration;
    // There is one term per whole unit and a last one weighted by the fraction. With start and
    // base 100, a reduction of 20 and 2.5 units the terms are 80, 60 and 40 * 0.5 = 20, in all
    // 160; the flat mode gives 80 + 80 + 40 = 200. A whole count makes the last term 0.
    const int terms = static_cast<int>(whole) + 1;
    float value = start;
    float sum = 0;
    for (int i = 0; i < terms; ++i) {
        value = unitePenetrationDamage ? baseDamage * (1 - reduction / 100.0f) : value - reduction * baseDamage / 100.0f;
        const float term = i == terms - 1 ? value * (secondaryUnitsCount - whole) : value;
        sum += term;
        if (i == terms - 1 && lastTerm) *lastTerm = term;
    }
    return sum;
}

// ---- RicochetBullet ------------------------------------------------------------------------------

void RicochetBullet::Initialize(int dmg, HealthyTarget* buylletTarget, NorvoKit::DynamicPool<Bullet>* myPool,
                                bool aliveByDefault, bool isPlayer, bool isCritical) {
    Bullet::Initialize(dmg, buylletTarget, myPool, aliveByDefault, isPlayer, isCritical);
    secondryDamage = dmg * secondryDamagePercentage / 100;
    if (target) FaceDamagePoint();
    targets.clear();
}

float RicochetBullet::SecondsOut(float range) const {
    const float out = Bullet::SecondsOut(range);
    // Each jump is allowed the diameter of the search sphere, hence twice the radius. Three
    // targets, a radius of 4 and a speed of 16 add 2 * 2 * 4 / 16 = 1 second.
    return out > 0 ? out + static_cast<float>(std::max(maxTargets - 1, 0)) * 2 * std::max(detectionRadius, 0.0f) / speed : 0;
}

void RicochetBullet::FirstContact(HealthyTarget* first) {
    PlayImpact();
    first->TakeDamage(damage, shotByPlayer, isCriticalDamage);
    firstHitPoint = DamagePointPosition();
    engine::Collider** buffer = RicochetBuffer();
    const int found = engine::Physics::OverlapSphere(GetTransform()->Position(), detectionRadius, buffer, kBufferSize,
                                                     enemiesLayer);
    auto& distances = RicochetDistances();
    distances.clear();
    const engine::Vector3 firstPosition = first->GetTransform()->Position();
    for (int i = 0; i < found; ++i) {
        HealthyTarget* h = EnemyHealthOf(buffer[i]);
        if (!h || h == first) continue;
        // One entry per enemy, however many of its colliders the sphere found. Squared distances
        // are enough, since they are only compared.
        const bool listed = std::any_of(distances.begin(), distances.end(),
                                        [h](const auto& entry) { return entry.second.Get() == h; });
        if (!listed) distances.emplace_back((h->GetTransform()->Position() - firstPosition).SqrMagnitude(), h);
    }
    targets.clear();
    if (!distances.empty()) {
        std::sort(distances.begin(), distances.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The first target uses up one of maxTargets: with 3, the two nearest are kept. The clamp
        // to 0 comes before the cast because a negative number would turn into a huge size_t.
        const size_t keep = std::min(distances.size(), static_cast<size_t>(std::max(maxTargets - 1, 0)));
        for (size_t i = 0; i < keep; ++i) targets.push_back(distances[i].second);
    }
    if (!targets.empty()) {
        SetTarget(targets.front().Get());
        FaceDamagePoint();
    } else {
        HideMesh();
        alive = false;
    }
    // The delay restarts even with targets left, so a jump that takes longer than destroyAfter is
    // cut short by the return.
    RestartReturnRoutine();
    madeContact = true;
}

void RicochetBullet::Update() {
    if (!alive) return;
    const float dt = engine::Time::DeltaTime();
    if (!madeContact && TargetExists()) {
        if (HomeOnTarget(dt)) FirstContact(target.Get());
        return;
    }
    if (madeContact && !targets.empty()) {
        // A further target that is gone holds the projectile where it is until its return.
        if (!TargetExists()) return;
        if (!HomeOnTarget(dt)) return;
        PlayImpact();
        target.Get()->TakeDamage(secondryDamage, shotByPlayer, isCriticalDamage);
        // While jumps remain, the front of targets is the one being flown to, so it is removed
        // only after its hit and the next one becomes the target. The order stays by distance from
        // the first target, not from the latest one.
        targets.erase(targets.begin());
        if (targets.empty()) {
            HideMesh();
            alive = false;
        } else {
            SetTarget(targets.front().Get());
            FaceDamagePoint();
        }
        RestartReturnRoutine();
        return;
    }
    MoveStraight(dt);
    if (!madeContact) ReturnWhenTargetless();
}

// ---- AOEBullet -----------------------------------------------------------------------------------

void AOEBullet::Initialize(int dmg, HealthyTarget* buylletTarget, NorvoKit::DynamicPool<Bullet>* myPool,
                           bool aliveByDefault, bool isPlayer, bool isCritical) {
    Bullet::Initialize(dmg, buylletTarget, myPool, aliveByDefault, isPlayer, isCritical);
    secondryDamage = dmg * secondryDamagePercentage / 100;
}

void AOEBullet::Update() {
    if (!alive) return;
    const float dt = engine::Time::DeltaTime();
    if (!TargetExists()) {
        MoveStraight(dt);
        ReturnWhenTargetless();
        return;
    }
    if (!HomeOnTarget(dt)) return;
    PlayImpact();
    HealthyTarget* hit = target.Get();
    hit->TakeDamage(damage, shotByPlayer, isCriticalDamage);
    engine::Collider** buffer = AreaBuffer();
    // The blast is centred on the projectile's position at contact. The target itself is left out
    // below, having just taken the full damage.
    const int found = engine::Physics::OverlapSphere(GetTransform()->Position(), aoeRadius, buffer, kBufferSize, enemiesLayer);
    for (int i = 0; i < found; ++i) {
        HealthyTarget* h = EnemyHealthOf(buffer[i]);
        // The blast is always the hero's own damage.
        if (h && h != hit) h->TakeDamage(secondryDamage, true, isCriticalDamage);
    }
    RestartReturnRoutine();
    HideMesh();
    alive = false;
    madeContact = true;
}

// ---- Registration --------------------------------------------------------------------------------

ENGINE_REGISTER(Bullet) {
    using T = Bullet;
    // destroyAfter also times the return of a projectile that lost its target, through
    // ReturnWhenTargetless.
    type.Name("Bullet")
        .Base<engine::Component>()
        .Field("explosionPS", &T::explosionPS, "impact effect, played at each contact")
        .Field("trailPS", &T::trailPS, "optional trail, switched by SetTrailActive")
        .Field("mesh", &T::mesh, "the visible body, hidden after the last contact")
        .Field("speed", &T::speed, "flight speed, units per second")
        .Field("destroyAfter", &T::destroyAfter, "seconds from the latest contact to the return to the pool")
        .Method("SetAlive", &T::SetAlive)
        .Method("SetTrailActive", &T::SetTrailActive)
        .Method("Deactivate", &T::Deactivate);
}

ENGINE_REGISTER(PenetratingBullet) {
    using T = PenetratingBullet;
    type.Name("PenetratingBullet")
        .Base<Bullet>()
        .Field("penetrationCount", &T::penetrationCount, "contacts before the projectile stops, the first target included")
        .Field("enemiesLayer", &T::enemiesLayer, "layer mask swept for further enemies")
        .Field("unitePenetrationDamage", &T::unitePenetrationDamage,
               "every further enemy takes the same reduced damage instead of a compounding reduction")
        .Field("damagePercentageReductionPerPenetration", &T::damagePercentageReductionPerPenetration,
               "percent less damage per further enemy")
        .Field("boxHalfExtents", &T::boxHalfExtents, "half size of the swept box")
        .Field("canPushBack", &T::canPushBack, "push the first target back on contact")
        .Field("pushBackPenetratedTargets", &T::pushBackPenetratedTargets, "also push back each further enemy")
        .Field("pushBackAmount", &T::pushBackAmount, "push strength")
        .Field("pushBackDuration", &T::pushBackDuration, "push duration, seconds");
}

ENGINE_REGISTER(RicochetBullet) {
    using T = RicochetBullet;
    // A maxTargets of 1 leaves no jumps, so only the first target is hit.
    type.Name("RicochetBullet")
        .Base<Bullet>()
        .Field("detectionRadius", &T::detectionRadius, "radius searched around the first contact")
        .Field("maxTargets", &T::maxTargets, "targets in all, the first included")
        .Field("secondryDamagePercentage", &T::secondryDamagePercentage, "percent of the damage dealt to further targets")
        .Field("enemiesLayer", &T::enemiesLayer, "layer mask searched");
}

ENGINE_REGISTER(AOEBullet) {
    using T = AOEBullet;
    type.Name("AOEBullet")
        .Base<Bullet>()
        .Field("aoeRadius", &T::aoeRadius, "radius hurt around the impact")
        .Field("secondryDamagePercentage", &T::secondryDamagePercentage, "percent of the damage dealt around")
        .Field("enemiesLayer", &T::enemiesLayer, "layer mask searched");
}

ENGINE_REGISTER(NorvoKit::DynamicPool<Bullet>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.Bullet"); }

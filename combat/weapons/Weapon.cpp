/*
 * Runs the cycle the weapons share: Update looks for the nearest enemy at intervals,
 * FoundTargetInRange and LostTarget switch aggression on and off, and Attack is called while it is
 * on and the cooldown has passed. Damage and cooldown are worked out from base values and shared
 * numbers, and again whenever one of those numbers changes. The guns add the last step, in which
 * Fire hands the rolled damage to a pooled projectile. Attack must run before Fire, because the
 * roll is left in curDamage and isCriticalDamage.
 */
#include "combat/weapons/Weapon.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/core/Yielders.h"
#include "level/enemies/EnemiesTracker.h"

namespace {
// An unset number gives the neutral value, 1 for a factor and 0 for an addend, so it leaves the
// formula unchanged.
float ValueOr(const engine::Handle<NorvoKit::ScriptableFloat>& number, float neutral) {
    NorvoKit::ScriptableFloat* n = number.Get();
    return n ? n->GetValue() : neutral;
}
}  // namespace

// ---- Weapon --------------------------------------------------------------------------------------

void Weapon::OnEnable() {
    // Each listener id is kept with the handle of its number, so OnDisable removes exactly what
    // was added here even if a field has since been pointed at another number.
    for (const auto* number : {&extraDamageSF, &cooldownMultiplierSF, &boostedDamageMultiplier, &boostedCooldownMultiplier})
        if (NorvoKit::ScriptableFloat* n = number->Get())
            numberListeners_.emplace_back(*number, n->OnChange.AddListener(this, &Weapon::OnNumberChanged));
}

void Weapon::OnDisable() {
    for (auto& [number, id] : numberListeners_)
        if (NorvoKit::ScriptableFloat* n = number.Get()) n->OnChange.RemoveListener(id);
    numberListeners_.clear();
}

void Weapon::OnNumberChanged(bool) {
    UpdateCooldown();
    UpdateDamage();
}

void Weapon::UpdateCooldown() {
    // A base of 2 s with factors 0.8 and 0.5 gives 0.8 s and a random range of 0.04 s either way.
    // ReservePools comes last because ReserveShots reads both values.
    curAttackCooldown = baseAttackCooldown * ValueOr(cooldownMultiplierSF, 1) * ValueOr(boostedCooldownMultiplier, 1);
    cooldownRandomRange = 0.05f * curAttackCooldown;
    ReservePools();
}

// Grows a flexible pool to the number of shots that can be in the air at once. The gap is the
// shortest possible one, the cooldown less its random range: a cooldown of 1 s gives 0.95 s, and a
// projectile that is out for 2 s needs ceil(2 / 0.95) = 3 attacks' worth of units. Extra units in
// held are added, and the sum is capped at kMaxReservedShots.
void Weapon::ReserveShots(BulletsPool& pool, int shotsPerAttack, int held) const {
    if (!pool.initialized || !pool.flexibleSize || shotsPerAttack < 1) return;
    const Bullet* shot = FirstProjectileOf<Bullet>(pool);
    const float gap = curAttackCooldown - cooldownRandomRange;
    const float out = shot ? shot->SecondsOut(std::sqrt(std::max(attackSqrDistance, 0.0f))) : 0;
    // Written as negated comparisons so that a NaN is turned away together with zero and negative
    // values, before the division.
    if (!(gap > 0) || !(out > 0)) return;
    const float attacks = std::ceil(out / gap);
    const float wanted = std::min(attacks * static_cast<float>(shotsPerAttack) + static_cast<float>(std::max(held, 0)),
                                  static_cast<float>(kMaxReservedShots));
    ReservePoolUnits(pool, static_cast<int>(wanted));
}

void Weapon::UpdateDamage() {
    // Factor and addend are rounded to whole numbers, with halves going to the even neighbour: a
    // factor of 1.5 becomes 2, but 2.5 also becomes 2. With base damage 10, an extra 2.5 and a
    // factor of 1.5 the damage is 2 * (10 + 2) = 24. _curDamage keeps this ordinary damage, while
    // curDamage may be raised by a critical roll.
    const int factor = engine::Mathf::RoundHalfEven(ValueOr(boostedDamageMultiplier, 1));
    _curDamage = curDamage = factor * (baseDamage + engine::Mathf::RoundHalfEven(ValueOr(extraDamageSF, 0)));
}

// The boosters' factor is left out, unlike in curAttackCooldown.
float Weapon::GetCooldown() const { return baseAttackCooldown * ValueOr(cooldownMultiplierSF, 1); }

float Weapon::GetTemplateDPS(const engine::Template* weaponTemplate, float baseCharacterDamage) {
    if (!weaponTemplate) return 0;
    // Damage per second depends on the weapon's own class and projectiles, so a dormant copy is
    // built just to ask it, and it is discarded again whether or not it holds a Weapon.
    engine::GameObject* root = engine::BuildDormant(weaponTemplate);
    if (!root) return 0;
    float dps = 0;
    if (const Weapon* w = root->GetComponent<Weapon>()) dps = w->GetDPS(baseCharacterDamage);
    engine::World::Current()->DiscardDormant(root);
    return dps;
}

// The addition is permanent and repeated calls add up. The current damage changes only at the next
// UpdateDamage.
void Weapon::AddAdditionalBaseDamage(float damage) { baseDamage += engine::Mathf::RoundHalfEven(damage); }

void Weapon::OnEquip(bool trivial) {
    if (!trivial && equipSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(equipSFX);
    UpdateCooldown();
    UpdateDamage();
}

void Weapon::Deactivate() {
    // Update does nothing from here on, so the target has to be dropped now; that also removes the
    // death listener and ends aggression.
    isActive = false;
    if (closestTarget) LostTarget();
}

HealthyTarget* Weapon::TargetHealth() const {
    Enemy* e = closestTarget.Get();
    return e ? e->GetHealthyTarget() : nullptr;
}

void Weapon::Update() {
    if (!isActive) return;
    const float now = engine::Time::TimeSinceStart();
    // The attack is checked every frame and the target only at intervals, so an attack uses the
    // target of the last detection.
    if (isAggressive && now > nextAttackTime) Attack();
    if (now <= nextTargetDetectionTime) return;
    const auto& units = EnemiesTracker::SpawnedUnits();
    if (!units.empty()) {
        Enemy* nearest = units.front().Get();
        // Only the front of the list is tested, which relies on the list being sorted by distance.
        // The comparison is of squares and strict: with attackSqrDistance 25, an enemy at exactly
        // 5 units is out of range.
        if (nearest && EnemiesTracker::SqrDistanceOf(nearest) < attackSqrDistance) {
            // Only a change of target goes further, so the events are not raised again at each
            // detection of the same enemy.
            if (nearest != closestTarget.Get()) FoundTargetInRange(nearest);
            nextTargetDetectionTime = now + kTargetDetectionInterval;
            return;
        }
    }
    if (closestTarget) LostTarget();
    nextTargetDetectionTime = now + kTargetDetectionInterval;
}

void Weapon::ListenToTargetDeath(Enemy* target, bool listen) {
    HealthyTarget* h = target ? target->GetHealthyTarget() : nullptr;
    if (!h) return;
    if (listen) h->OnDeath.AddListener(this, &Weapon::HandleTargetDeath);
    else h->OnDeath.RemoveListener(this, &Weapon::HandleTargetDeath);
}

void Weapon::FoundTargetInRange(Enemy* target) {
    // The old target's listener has to go before closestTarget is overwritten, or the death of an
    // enemy no longer aimed at would still be handled.
    ListenToTargetDeath(closestTarget.Get(), false);
    closestTarget = engine::Handle<Enemy>(target);
    OnTargetUpdate(target);
    OnTargetUpdated.Invoke(target);
    ListenToTargetDeath(target, true);
    // Aggression is switched last, so that the hooks it calls already find the new target in
    // closestTarget.
    if (!isAggressive) SwitchAggressionMode(true);
}

void Weapon::LostTarget() {
    ListenToTargetDeath(closestTarget.Get(), false);
    // The handle is cleared before the event and the switch to passive, so listeners that ask for
    // the target find none.
    closestTarget.Reset();
    OnTargetUpdated.Invoke(nullptr);
    if (isAggressive) SwitchAggressionMode(false);
}

void Weapon::SwitchAggressionMode(bool aggressive) {
    if (aggressive == isAggressive) return;
    isAggressive = aggressive;
    if (aggressive) {
        OnSwitchToAggressive();
        // Becoming aggressive starts a full cooldown, so the first attack does not come at the
        // moment a target is found.
        UpdateNextAttackTime();
        OnSwitchedToAggressive.Invoke();
    } else {
        OnSwitchToPassive();
        OnSwitchedToPassive.Invoke();
    }
}

void Weapon::UpdateNextAttackTime() {
    // With a cooldown of 1 s the wait falls between 0.95 and 1.05 s, which keeps weapons of the
    // same kind from attacking in lockstep.
    nextAttackTime = engine::Time::TimeSinceStart() + curAttackCooldown +
                     engine::Random::Range(-cooldownRandomRange, cooldownRandomRange);
}

void Weapon::Attack() {
    // Starts from the ordinary damage each time, so the critical factor of the last attack does
    // not carry over.
    curDamage = _curDamage;
    isCriticalDamage = false;
    // r = 1 is a critical hit even at rate 0.
    const float r = engine::Random::Value();
    // With a rate of 0.2, values from 0.8 up are critical. The multiplier is rounded to a whole
    // number too, so 1.5 doubles the damage.
    if (r >= 1 - ValueOr(criticalRate, 0)) {
        curDamage *= engine::Mathf::RoundHalfEven(ValueOr(criticalMultiplier, 1));
        isCriticalDamage = true;
    }
    UpdateNextAttackTime();
    OnAttack();
}

// ---- Gun -----------------------------------------------------------------------------------------

void Gun::OnCreated() { bulletsPool.Initialize(); }

void Gun::Attack() {
    Weapon::Attack();
    Fire(TargetHealth());
}

void Gun::Fire(HealthyTarget* targetHealthy) {
    if (!targetHealthy || targetHealthy->IsDead()) return;
    if (fireSFX.GetClip().IsSet()) NorvoKit::SFXPlayer::Play(fireSFX);
    if (engine::ParticleSystem* flash = muzzleFlashPS.Get()) flash->Play();
    Bullet* bullet = bulletsPool.RequestUnit(nullptr, true, true).Get();
    // If the pool gives no unit, the attack ends here without OnAttacked, though the sound and
    // flash have played.
    if (!bullet) return;
    engine::Transform* from = bulletSpawnPoint ? bulletSpawnPoint.Get() : GetTransform();
    bullet->GetTransform()->SetPositionAndRotation(from->Position(), from->Rotation());
    bullet->Initialize(curDamage, targetHealthy, &bulletsPool, true, true, isCriticalDamage);
    OnAttacked.Invoke();
}

void DestroyPoolProjectiles(BulletsPool& pool) {
    engine::World* world = engine::World::Current();
    // Walks all units of the pool, not just those in flight, and skips those already destroyed.
    for (const auto& unit : pool.GetAllPoolUnits())
        if (Bullet* b = unit.Get()) world->Destroy(b->GetGameObject());
    if (engine::GameObject* sample = pool.GetSampleUnit()) world->Destroy(sample);
}

void OrphanTakenProjectiles(BulletsPool& pool) {
    // Fire gives each projectile the address of this pool, which is a member of the weapon and
    // ends with it, so the units still out are told that it is gone.
    for (const auto& unit : pool.GetAllTakenUnits())
        if (Bullet* b = unit.Get()) b->OnPoolDestroyed();
}

void Gun::OnDisarm() { DestroyPoolProjectiles(bulletsPool); }

// Projectiles still flying outlive the pool inside this component.
void Gun::OnDestroy() { OrphanTakenProjectiles(bulletsPool); }

// ---- GunMultiTargets -----------------------------------------------------------------------------

void GunMultiTargets::OnCreated() {
    Gun::OnCreated();
    // A negative count is taken as 0, since a cast to size_t would turn it into a huge size.
    curTargets.assign(static_cast<size_t>(std::max(shootingTargetsCount, 0)), {});
}

void GunMultiTargets::Attack() {
    // The first shot is fired at once at the current target and counts as shot number one; the
    // rest of this method only plans the others.
    Gun::Attack();
    StopPendingRoutines();
    delayedShots_.clear();
    const auto& units = EnemiesTracker::SpawnedUnits();
    if (shootingTargetsCount < 2 || units.empty()) return;
    if (curTargets.size() < static_cast<size_t>(shootingTargetsCount)) curTargets.resize(shootingTargetsCount);

    HealthyTarget* current = TargetHealth();
    curTargets[0] = engine::Handle<HealthyTarget>(current);
    int n = 1;
    // Starts at 1 because the front enemy is the one Update aims at. The first enemy out of range
    // ends the search, as the list runs from near to far; an empty entry ends it as well.
    for (size_t i = 1; i < units.size() && n < shootingTargetsCount; ++i) {
        Enemy* e = units[i].Get();
        if (!e || !(EnemiesTracker::SqrDistanceOf(e) < attackSqrDistance)) break;
        HealthyTarget* h = e->GetHealthyTarget();
        // The registry may list the current target again after a re-sort: it has its shot.
        if (!h || h == current) continue;
        curTargets[n++] = engine::Handle<HealthyTarget>(h);
    }

    // The shots left over are spread over the same targets in repeated passes. With 5 shots, 2
    // targets, 0.1 s between targets and 0.3 s between passes, the delayed shots leave after 0.1,
    // 0.3, 0.4 and 0.6 s, which with the immediate one makes 5. n is at least 1, so each pass uses
    // up a shot and the loop ends.
    for (int k = 1; k < n; ++k) delayedShots_.push_back(StartRoutine(ShootAfterDelay(curTargets[k], shootingTargetsDelay * k)));
    int shots = n;
    for (int pass = 1; shots < shootingTargetsCount; ++pass)
        for (int j = 0; j < n && shots < shootingTargetsCount; ++j, ++shots)
            delayedShots_.push_back(
                StartRoutine(ShootAfterDelay(curTargets[j], singleTargetDelay * pass + shootingTargetsDelay * j)));
}

void GunMultiTargets::StopDelayedShots() {
    for (const engine::RoutineHandle& h : delayedShots_) StopRoutine(h);
    delayedShots_.clear();
}

// The target is passed as a handle by value, because curTargets may be refilled by the next attack
// during the wait. Fire ignores a target that has died or gone by then, and it reads the damage
// when the delay ends.
engine::Routine GunMultiTargets::ShootAfterDelay(engine::Handle<HealthyTarget> target, float delay) {
    if (delay > 0.001f) co_await NorvoKit::Yielders::GetWaitForSeconds(delay);
    Fire(target.Get());
}

// ---- Registration --------------------------------------------------------------------------------

ENGINE_REGISTER(Weapon) {
    using T = Weapon;
    // Only settings are listed as fields; values worked out at run time, such as curDamage and
    // nextAttackTime, are not.
    type.Name("Weapon")
        .Base<engine::Component>()
        .Field("controller", &T::controller, "the hero's animations for this weapon, applied at equip")
        .Field("baseAttackCooldown", &T::baseAttackCooldown, "seconds between attacks before factors")
        .Field("baseDamage", &T::baseDamage, "damage of one hit before factors; the hero's damage is added at equip")
        .Field("attackSqrDistance", &T::attackSqrDistance, "squared range: in range when the squared distance is below")
        .Field("extraDamageSF", &T::extraDamageSF, "flat damage added to the base")
        .Field("cooldownMultiplierSF", &T::cooldownMultiplierSF, "cooldown factor")
        .Field("criticalRate", &T::criticalRate, "chance of a critical hit, 0 to 1")
        .Field("criticalMultiplier", &T::criticalMultiplier, "damage factor of a critical hit")
        .Field("boostedDamageMultiplier", &T::boostedDamageMultiplier, "boosters' damage factor (an integer factor)")
        .Field("boostedCooldownMultiplier", &T::boostedCooldownMultiplier, "boosters' cooldown factor")
        .Field("equipSFX", &T::equipSFX, "played at a non-silent equip")
        .Event("OnAttacked", &T::OnAttacked)
        .Event("OnSwitchedToAggressive", &T::OnSwitchedToAggressive)
        .Event("OnSwitchedToPassive", &T::OnSwitchedToPassive)
        .Event("OnTargetUpdated", &T::OnTargetUpdated)
        .Method("Activate", &T::Activate)
        .Method("Deactivate", &T::Deactivate)
        .Method("AddAdditionalBaseDamage", &T::AddAdditionalBaseDamage);
}

ENGINE_REGISTER(Gun) {
    using T = Gun;
    type.Name("Gun")
        .Base<Weapon>()
        .Field("bulletSpawnPoint", &T::bulletSpawnPoint, "where the projectiles leave from")
        .Field("bulletsPool", &T::bulletsPool, "the weapon's own projectiles")
        .Field("muzzleFlashPS", &T::muzzleFlashPS, "optional muzzle flash")
        .Field("fireSFX", &T::fireSFX, "played at each shot");
}

ENGINE_REGISTER(GunMultiTargets) {
    using T = GunMultiTargets;
    type.Name("GunMultiTargets")
        .Base<Gun>()
        .Field("shootingTargetsCount", &T::shootingTargetsCount, "shots per attack")
        .Field("shootingTargetsDelay", &T::shootingTargetsDelay, "seconds between consecutive targets")
        .Field("singleTargetDelay", &T::singleTargetDelay, "seconds between repeated passes over the same targets");
}

/*
 * Keeps a spinning model on the hero for a limited time and damages enemies in a sphere around it
 * at intervals. OnActivate holds the weapon and grows the model; once grown, Releasing waits out
 * the duration, shrinks it and calls Release. ChangeVisibility sets the two flags the frame
 * methods read: activated, from the start of growth to the end of the shrink, gates following and
 * spinning, and isVisible, set when growth ends and cleared when the shrink ends, gates damage.
 * OnLockUnlocked cuts the cycle short.
 */
#include "secondary/area/FanBlades.h"

#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "kit/core/CompactRoutines.h"
#include "kit/tween/MotionEquations.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

using engine::Mathf;
using engine::Vector3;

// One result buffer serves all instances. Each query overwrites it, so its contents count only
// from the query to the end of the loop in the same FixedUpdate.
std::array<engine::Collider*, FanBlades::kMaxHits>* FanBlades::hitColliders = nullptr;

void FanBlades::Awake() {
    SecondaryWeapon::Awake();
    rotationDirection = Vector3(0, 1, 0);
    // Made by the first fan blades and kept for the process, like the weapons' shared numbers.
    static std::array<engine::Collider*, kMaxHits> shared{};
    if (!hitColliders) hitColliders = &shared;
}

void FanBlades::OnEnable() { SecondaryWeapon::OnEnable(); }

void FanBlades::OnDisable() { SecondaryWeapon::OnDisable(); }

void FanBlades::OnInitialize() {
    // Must be read while the model has its full size. After a shrink the scale is zero, and every
    // later growth would then aim at zero.
    if (engine::Transform* model = graphicTransform.Get()) defaultBaseScale = model->LocalScale();
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
}

int FanBlades::DamagePerHit() const {
    NorvoKit::ScriptableFloat* own = damageSF.Get();
    // Each part is truncated by itself: 2.7 and 3.6 give 2 + 3 = 5, not 6.
    return Mathf::Truncate(own ? own->GetValue() : 0.0f) + Mathf::Truncate(DataDamage());
}

void FanBlades::OnActivate() {
    Hold();
    // The countdown starts from the growth's callback, so growing does not eat into the duration.
    // A countdown still running is stopped first, so that an old one cannot end the new activation
    // early.
    ChangeVisibility(true, 0, [this] {
        if (releasingEnumerator.IsValid()) StopRoutine(releasingEnumerator);
        releasingEnumerator = StartRoutine(Releasing());
    });
}

void FanBlades::OnLockUnlocked() {
    SecondaryWeapon::OnLockUnlocked();
    if (releasingEnumerator.IsValid()) {
        // Without this stop the countdown would run out later and start a second shrink, followed
        // by Release.
        StopRoutine(releasingEnumerator);
        releasingEnumerator = {};
    }
    // This also cancels a growth in progress, whose callback would otherwise start a new
    // countdown. No callback is passed, so this shrink does not call Release.
    ChangeVisibility(false, 0, nullptr);
}

engine::Routine FanBlades::Releasing() {
    NorvoKit::ScriptableFloat* own = durationSF.Get();
    // Both parts are read once, as the wait begins, so later changes to them do not affect this
    // activation. A data duration of 4 with 1.5 from durationSF keeps the blades out for 5.5 s
    // before they shrink.
    co_await engine::WaitForSeconds(DataDuration() + (own ? own->GetValue() : 0.0f));
    // The routine is about to end, so its handle is cleared and later calls do not try to stop it.
    releasingEnumerator = {};
    ChangeVisibility(false, 0, [this] { Release(); });
}

void FanBlades::FollowHero() {
    if (NorvoKit::PlayerMotor* hero = playerMotor.Get()) GetTransform()->SetPosition(hero->GetTransform()->Position());
}

void FanBlades::ChangeVisibility(bool visible, float delay, std::function<void()> onFinished) {
    // One growth or shrink at a time.
    if (visibilityEnum_.IsValid()) {
        // Stopping the running change also drops its onFinished.
        StopRoutine(visibilityEnum_);
        visibilityEnum_ = {};
    }
    if (visible) {
        activated = true;
        // Moves to the hero before the model is switched on, so it does not appear for a frame
        // where it was last used.
        FollowHero();
        if (engine::Transform* model = graphicTransform.Get()) model->GetGameObject()->SetActive(true);
        visibilityEnum_ = StartRoutine(NorvoKit::CompactRoutines::CompactRoutineOf(
            delay, kGrowDuration,
            [this](float t) {
                if (engine::Transform* m = graphicTransform.Get())
                    m->SetLocalScale(defaultBaseScale * Mathf::Clamp01(NorvoKit::MotionEquations::EaseOutElastic(t, 0.7f)));
            },
            NorvoKit::CompactRoutines::Nothing{},
            [this, onFinished = std::move(onFinished)] {
                // Cleared before onFinished, which may start another change and store a new handle
                // here; clearing afterwards would lose that handle.
                visibilityEnum_ = {};
                isVisible = true;
                if (engine::Transform* m = graphicTransform.Get()) m->SetLocalScale(defaultBaseScale);
                if (onFinished) onFinished();
            }));
        return;
    }
    // isVisible stays set until the shrink ends, so blades that had fully grown go on doing damage
    // while they shrink.
    visibilityEnum_ = StartRoutine(NorvoKit::CompactRoutines::CompactRoutineOf(
        delay, kShrinkDuration,
        [this](float t) {
            if (engine::Transform* m = graphicTransform.Get())
                m->SetLocalScale(Vector3::LerpUnclamped(defaultBaseScale, Vector3::Zero(),
                                                        Mathf::Clamp01(NorvoKit::MotionEquations::EaseInOut(t, 2))));
        },
        NorvoKit::CompactRoutines::Nothing{},
        [this, onFinished = std::move(onFinished)] {
            visibilityEnum_ = {};
            isVisible = false;
            // Following and spinning stop only now, so the model stays on the hero while it
            // shrinks.
            activated = false;
            if (engine::Transform* m = graphicTransform.Get()) {
                m->SetLocalScale(Vector3::Zero());
                m->GetGameObject()->SetActive(false);
            }
            if (onFinished) onFinished();
        }));
}

void FanBlades::Update() {
    SecondaryWeaponMeterScope scope;
    if (!activated) return;
    FollowHero();
    engine::Transform* t = GetTransform();
    // Multiplying on the left applies the step after the present rotation, so the axis does not
    // tilt with the object. At 360 degrees per second, a 0.02 s frame turns it by 7.2 degrees.
    t->SetRotation(engine::Quaternion::AngleAxis(rotationSpeed * engine::Time::DeltaTime(), rotationDirection) * t->Rotation());
}

void FanBlades::FixedUpdate() {
    SecondaryWeaponMeterScope scope;
    if (!activated || !isVisible) return;
    if (remainingDamageCooldown > 0) {
        remainingDamageCooldown -= engine::Time::FixedDeltaTime();
        // The step that uses up the cooldown still returns, so the hit falls on the next one: 0.05
        // s with 0.02 s steps takes three steps to count down and hits on the fourth.
        return;
    }
    const Vector3 center = GetTransform()->Position();
    // At most kMaxHits colliders are returned, so in a larger crowd some go unhit in this pass.
    const int found = engine::Physics::OverlapSphere(center, damageRadius, hitColliders->data(), kMaxHits, enemiesLayer);
    // Leaves the cooldown unset, so an empty sphere is tested again on the next step and a
    // newcomer is hit without waiting.
    if (found == 0) return;
    const int damage = DamagePerHit();
    for (int i = 0; i < found; ++i) {
        engine::Collider* collider = (*hitColliders)[static_cast<size_t>(i)];
        Enemy* enemy = collider ? EnemiesTracker::EnemyOf(collider->GetGameObject()) : nullptr;
        if (!enemy) continue;
        if (HealthyTarget* health = enemy->GetHealthyTarget()) {
            // Lives for the TakeDamage call alone, so the push below falls outside it.
            SecondaryWeaponMeterDamage metered;
            health->TakeDamage(damage, false, false);
        }
        // Separate from the damage: an enemy without a health target can still be pushed.
        if (canPushBack)
            if (NorvoKit::CharacterMotor* motor = enemy->GetMotor()) motor->PushBack(center, pushBackAmount, pushBackDuration, false);
    }
    // One cooldown covers the whole sphere, not each enemy, and it starts after any overlap, even
    // if no collider belonged to an enemy.
    remainingDamageCooldown = damageCooldown;
}

ENGINE_REGISTER(FanBlades) {
    using T = FanBlades;
    type.Name("FanBlades")
        .Base<SecondaryWeapon>()
        .Field("damageSF", &T::damageSF, "damage per hit, added to the data's Damage")
        .Field("durationSF", &T::durationSF, "seconds the blades stay out, added to the data's Duration")
        .Field("graphicTransform", &T::graphicTransform, "the blades' model, scaled in and out")
        .Field("enemiesLayer", &T::enemiesLayer, "physics layers of the damage sphere")
        .Field("damageRadius", &T::damageRadius, "radius of the damage sphere")
        .Field("damageCooldown", &T::damageCooldown, "seconds between hits")
        .Field("rotationSpeed", &T::rotationSpeed, "spin in degrees per second")
        .Field("canPushBack", &T::canPushBack, "knock hit enemies back")
        .Field("pushBackAmount", &T::pushBackAmount, "knock-back power")
        .Field("pushBackDuration", &T::pushBackDuration, "knock-back seconds");
}

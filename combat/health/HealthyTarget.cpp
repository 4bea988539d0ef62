/*
 * Lets the base class handle each hit and death first, then adds the visible reaction: an animator
 * trigger, an overlay flash driven by a routine and a damage number. Awake copies the valid
 * entries of renderers into materials, the list every flash writes to, so a renderer added to
 * renderers later is not picked up. The multiplier is read at creation and again on each change
 * event heard between OnEnable and OnDisable.
 */
#include "combat/health/HealthyTarget.h"

#include "combat/health/DamageTextUIHandler.h"
#include "combat/health/Healthbar.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/data/Registry.h"
#include "kit/core/CompactRoutines.h"
#include "level/enemies/Enemy.h"

// Each key begins with a time and a strength: 0 at the start, 1 halfway, 0 at the end. With the
// default alpha of 0.35 the overlay peaks at 0.35 and is fully transparent again at time 1.
HealthyTarget::HealthyTarget()
    : damageColorAnimCurve({{0, 0, 0, 2}, {0.5f, 1, 0, 0}, {1, 0, -2, 0}}) {}

// The cast drops the fraction: 2.9 gives 2, while 0.5 gives 0 and is lifted to 1.
int HealthyTarget::WholeMultiplier(float value) {
    const int whole = static_cast<int>(value);
    return whole < 1 ? 1 : whole;
}

void HealthyTarget::Awake() {
    Healthy::Awake();
    materials.clear();
    for (const auto& r : renderers)
        if (r) materials.push_back(r);
    // Room for the overlay colours hits and freezes set (the flash, the freeze tint), so a
    // character's first flash or tint in a fight allocates nothing.
    for (const auto& m : materials)
        if (engine::MaterialColors* mc = m.Get()) mc->materials.ReserveProperties(4);
    if (NorvoKit::ScriptableFloat* sf = healthMultiplierSF.Get()) {
        const float value = sf->GetValue();
        // Only values above 1 get here, so the cast yields at least 1: 1.8 leaves the maximum as
        // it is, 3.2 triples it.
        if (value > 1) curMaxHealth *= static_cast<int>(value);
    }
}

void HealthyTarget::OnEnable() {
    Healthy::OnEnable();
    if (NorvoKit::ScriptableFloat* sf = healthMultiplierSF.Get())
        multiplierListener_ = sf->OnChange.AddListener(this, &HealthyTarget::OnHealthMultiplierChanged);
}

void HealthyTarget::OnDisable() {
    Healthy::OnDisable();
    if (NorvoKit::ScriptableFloat* sf = healthMultiplierSF.Get()) sf->OnChange.RemoveListener(multiplierListener_);
    multiplierListener_ = 0;
}

Enemy* HealthyTarget::GetEnemy() const { return myEnemy.Get(); }

NorvoKit::CharacterMotor* HealthyTarget::GetMotor() const { return motor.Get(); }

void HealthyTarget::SetEnemy(Enemy* enemy) { myEnemy = engine::Handle<Enemy>(enemy); }

void HealthyTarget::OnHealthMultiplierChanged(bool /*hidden*/) {
    NorvoKit::ScriptableFloat* sf = healthMultiplierSF.Get();
    if (!sf) return;
    curMaxHealth *= WholeMultiplier(sf->GetValue());
    // Current health is set to the whole new maximum, so a multiplier change also heals. The bar
    // comes last, when both numbers are final.
    SetCurHealth(curMaxHealth, true);
    if (NorvoKit::Healthbar* bar = healthbar.Get()) bar->UpdateHealthValues(curMaxHealth, curHealth);
}

void HealthyTarget::SetFlashStrength(float t) {
    // Fades a copy, so damageColor keeps its peak alpha for the next step.
    engine::Color c = damageColor;
    c.a = damageColor.a * damageColorAnimCurve.Evaluate(t);
    for (const auto& m : materials)
        if (engine::MaterialColors* mc = m.Get()) mc->materials.SetColor(engine::MaterialColors::kOverlayColor, c, -1);
}

void HealthyTarget::GotHit(int damage, bool isCritical) {
    Healthy::GotHit(damage, isCritical);
    // A count below 1 skips the animation and keeps the random draw from getting an empty range.
    if (hasGotHitAnimation && canPlayGotHitAnimation && hitAnimationsCount >= 1)
        if (engine::Animator* a = animator.Get()) {
            a->SetTrigger(kGotHitTrigger);
            a->SetInteger(kHitIndexParameter, engine::Random::Range(0, hitAnimationsCount));
        }
    if (!flashOnDamage) return;
    // Without this stop, two routines would write different strengths to the same overlay during
    // rapid hits.
    if (damageLightEffectEnum.IsValid()) StopRoutine(damageLightEffectEnum);
    engine::Handle<HealthyTarget> self(this);
    damageLightEffectEnum = NorvoKit::CompactRoutines::StartCompactRoutine(this, 0, damageFlashDuration, [self](float t) {
        if (HealthyTarget* h = self.Get()) h->SetFlashStrength(t);
    });
    // With no damage target set, the number appears at the character's own position.
    engine::Transform* at = damageTarget ? damageTarget.Get() : GetTransform();
    DamageTextUIHandler::DisplayDamageTxt(at->Position(), static_cast<float>(damage),
                                          GetGameObject()->Layer() == kPlayerLayer, isCritical);
}

void HealthyTarget::Die(bool trivial, bool byCriticalHit) {
    Healthy::Die(trivial, byCriticalHit);
    // Raised after the base death handling; a trivial death does not raise it.
    if (!trivial) OnDeathSelf.Invoke(this);
}

ENGINE_REGISTER(HealthyTarget) {
    using T = HealthyTarget;
    type.Name("HealthyTarget")
        .Base<NorvoKit::Healthy>()
        .Field("animator", &T::animator, "the character's animator")
        .Field("motor", &T::motor, "the character's motor")
        .Field("hitAnimationsCount", &T::hitAnimationsCount, "got-hit animation variants")
        .Field("healthMultiplierSF", &T::healthMultiplierSF, "optional multiplier of the maximum (truncated)")
        .Field("flashOnDamage", &T::flashOnDamage, "flash and show the damage number on each hit")
        .Field("renderers", &T::renderers, "renderers whose overlay colour flashes")
        .Field("damageColor", &T::damageColor, "flash colour; alpha is the peak strength")
        .Field("damageFlashDuration", &T::damageFlashDuration, "seconds of one flash")
        .Field("damageColorAnimCurve", &T::damageColorAnimCurve, "flash strength over normalised time")
        .Field("hasGotHitAnimation", &T::hasGotHitAnimation)
        .Method("SetCanPlayGotHitAnimation", &T::SetCanPlayGotHitAnimation);
}

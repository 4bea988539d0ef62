/*
 * Walks the target handles and passes a button's action on to each health that still resolves, so
 * an unset or removed dummy is skipped; the boss bar gets its name once, at start.
 */
#include "combat/health/CombatSandbox.h"

#include "engine/data/Registry.h"

void CombatSandbox::Start() {
    if (NorvoKit::BossHealthBar* bar = bossBar.Get()) bar->SetBossName(bossName);
}

void CombatSandbox::DamageAll(int damage, bool byPlayer, bool critical) {
    for (const auto& t : targets)
        if (NorvoKit::Healthy* h = t.Get()) h->TakeDamage(damage, byPlayer, critical);
}

void CombatSandbox::Kill() {
    // The defense is added because TakeDamage takes it off again: 40 health with defense 5 is hit
    // for 45 and loses exactly 40. An immune dummy survives this, since TakeDamage returns before
    // it changes anything.
    for (const auto& t : targets)
        if (NorvoKit::Healthy* h = t.Get(); h && !h->IsDead())
            h->TakeDamage(static_cast<int>(h->GetCurHealth()) + h->defense, true, false);
}

void CombatSandbox::Heal() {
    for (const auto& t : targets)
        if (NorvoKit::Healthy* h = t.Get()) h->Heal(healAmount, true);
}

void CombatSandbox::Revive() {
    // Respawn is kept to the dead, so pressing the button leaves a living dummy's health as it is.
    for (const auto& t : targets)
        if (NorvoKit::Healthy* h = t.Get(); h && h->IsDead()) h->Respawn();
}

void CombatSandbox::Shake() {
    if (CameraShaker* s = shaker.Get()) s->ShakeCam(shakeDuration);
}

ENGINE_REGISTER(CombatSandbox) {
    using T = CombatSandbox;
    type.Name("CombatSandbox")
        .Base<engine::Component>()
        .Field("targets", &T::targets, "the training dummies")
        .Field("hitDamage", &T::hitDamage)
        .Field("criticalDamage", &T::criticalDamage)
        .Field("healAmount", &T::healAmount)
        .Field("shaker", &T::shaker)
        .Field("shakeDuration", &T::shakeDuration, "seconds")
        .Field("bossBar", &T::bossBar)
        .Field("bossName", &T::bossName, "the name on the boss bar")
        .Method("Hit", &T::Hit)
        .Method("CriticalHit", &T::CriticalHit)
        .Method("Kill", &T::Kill)
        .Method("Heal", &T::Heal)
        .Method("Revive", &T::Revive)
        .Method("Shake", &T::Shake);
}

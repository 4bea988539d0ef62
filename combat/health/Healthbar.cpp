/*
 * Keeps a copy of one health's maximum and current value and draws it as two fills, the health and
 * a catcher trailing it. Initialize has to come first, as it sets the maximum the fractions are
 * measured against and hooks up the death listener. After that, hits arrive as direct Damage calls
 * and ordinary heals through the OnHeal event, and coroutines ease the fills. The shown flag keeps
 * repeated calls from reaching the panel group again, and a newly scheduled Hide replaces the
 * pending one.
 */
#include "combat/health/Healthbar.h"

#include <algorithm>

#include "combat/health/Healthy.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"

namespace NorvoKit {

void Healthbar::Awake() {
    if (alwaysShow)
        if (engine::UIElementGroup* g = myUIEG.Get()) {
            g->Show(true);
            shown = true;
        }
}

void Healthbar::OnEnable() {
    if (Healthy* h = healthy.Get()) {
        h->OnHeal.AddListener(this, &Healthbar::OnHealthHealed);
        if (showOnRevive) h->OnRevive.AddListener(this, &Healthbar::OnHealthRevived);
    }
}

// Undoes OnEnable, so showOnRevive must hold the same value in both calls for the listeners to
// pair up. The death listener added by Initialize is tied to deathSource_ and stays.
void Healthbar::OnDisable() {
    if (Healthy* h = healthy.Get()) {
        h->OnHeal.RemoveListener(this, &Healthbar::OnHealthHealed);
        if (showOnRevive) h->OnRevive.RemoveListener(this, &Healthbar::OnHealthRevived);
    }
}

float Healthbar::HealthFraction(int health) const {
    return maxHealth == 0 ? 0.0f : static_cast<float>(health) / static_cast<float>(maxHealth);
}

void Healthbar::Initialize(Healthy* health, int maxHP, int curHP) {
    // One death listener per health, however often the bar is initialised (each revive and reset
    // of a pooled enemy initialises it again).
    // A bar left without its health to follow follows the one that feeds it, so heals refill it.
    if (health && !healthy) {
        healthy = engine::Handle<Healthy>(health);
        // An earlier OnEnable had no health to listen to, so it is run again to add the heal and
        // revive listeners. A disabled bar gets them when it is next enabled.
        if (IsActiveAndEnabled()) OnEnable();
    }
    if (health && deathSource_.Get() != health) {
        // When another health takes over the bar, the former one's death must no longer hide it.
        if (Healthy* old = deathSource_.Get()) old->OnDeath.RemoveListener(this, &Healthbar::OnHealthDied);
        health->OnDeath.AddListener(this, &Healthbar::OnHealthDied);
        deathSource_ = engine::Handle<Healthy>(health);
    }
    UpdateHealthValues(maxHP, curHP);
}

void Healthbar::UpdateHealthValues(int maxHP, int curHP) {
    maxHealth = maxHP;
    curHealth = curHP;
    curPercent = HealthFraction(curHealth);
    curCatcherPercent = curPercent;
    UpdateVisuals();
}

void Healthbar::UpdateVisuals() {
    curPercent = HealthFraction(curHealth);
    if (engine::UiImage* b = bar.Get()) b->fillAmount = curPercent;
    if (engine::UiImage* c = barCatcher.Get()) c->fillAmount = curCatcherPercent;
}

void Healthbar::ScheduleHide(float delay) {
    // Dropping the pending hide restarts the wait: with a delay of 2, hits at 0 s and 1.5 s hide
    // the bar at 3.5 s.
    CancelInvoke("Hide");
    Invoke("Hide", delay);
}

void Healthbar::Damage(int damage) {
    if (damage <= 0) return;
    curHealth = std::max(0, curHealth - damage);
    UpdateVisuals();
    // The health fill has already dropped while the catcher still stands at its old level. A hit
    // during an ease starts a new one from wherever the catcher has got to. With a maximum of 100,
    // a first drop from 100 to 70 eases it from 1.0 to 0.7.
    if (catchingEnum.IsValid()) StopRoutine(catchingEnum);
    catchingEnum = StartRoutine(CatchRoutine(curCatcherPercent, curPercent));
    if (!shown) Show();
    if (!alwaysShow && autoHideDelay > 0) ScheduleHide(autoHideDelay);
}

engine::Routine Healthbar::CatchRoutine(float start, float target) {
    const double begin = engine::Time::TimeAsDouble();
    while (true) {
        const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - begin);
        // Tested before the division, so a catchingDuration of 0 ends the ease at once and never
        // divides by zero.
        if (elapsed >= catchingDuration) break;
        const float t = MotionEquations::GetEaseFloat(elapsed / catchingDuration, catcherEasing);
        curCatcherPercent = start + (target - start) * t;
        if (engine::UiImage* c = barCatcher.Get()) c->fillAmount = curCatcherPercent;
        co_await engine::NextFrame{};
    }
    curCatcherPercent = target;
    // The image ends 0.01 below the health fill, at 0.69 for a target of 0.7, while
    // curCatcherPercent keeps the exact 0.7 for the next ease to start from.
    if (engine::UiImage* c = barCatcher.Get()) c->fillAmount = target - kCatcherSliver;
}

void Healthbar::Heal(int health, bool showBar) {
    if (health <= 0) return;
    const int previous = curHealth;
    curHealth = std::min(maxHealth, curHealth + health);
    const bool objectActive = GetGameObject()->ActiveInHierarchy();
    if ((showBar || alwaysShow) && !shown && objectActive) Show();
    if (healingEnum.IsValid()) StopRoutine(healingEnum);
    // The refill routine is started only on an active object; on an inactive one the fill jumps
    // straight to its new value.
    if (objectActive) {
        healingEnum = StartRoutine(RefillRoutine(previous, curHealth));
    } else if (engine::UiImage* b = bar.Get()) {
        b->fillAmount = HealthFraction(curHealth);
    }
    if (!alwaysShow && curHealth >= maxHealth) ScheduleHide(autoHideDelay);
}

engine::Routine Healthbar::RefillRoutine(int previous, int target) {
    const double begin = engine::Time::TimeAsDouble();
    while (true) {
        const float elapsed = static_cast<float>(engine::Time::TimeAsDouble() - begin);
        if (elapsed >= catchingDuration) break;
        const float t = MotionEquations::GetEaseFloat(elapsed / catchingDuration, catcherEasing);
        // HealthFraction(1) is one point's share of the bar, so the ease runs in health points:
        // from 40 to 80 of 100, halfway gives 60 x 0.01 = 0.6. Both images take this value, so a
        // heal opens no gap between them.
        const float fill = HealthFraction(1) * (static_cast<float>(previous) + static_cast<float>(target - previous) * t);
        if (engine::UiImage* b = bar.Get()) b->fillAmount = fill;
        if (engine::UiImage* c = barCatcher.Get()) c->fillAmount = fill;
        co_await engine::NextFrame{};
    }
    const float fill = HealthFraction(target);
    if (engine::UiImage* b = bar.Get()) b->fillAmount = fill;
    curCatcherPercent = fill;
    if (engine::UiImage* c = barCatcher.Get()) c->fillAmount = fill;
}

void Healthbar::OnHealthRevived() {
    Show();
    if (!alwaysShow) ScheduleHide(autoHideDelay);
}

// Healthy calls Damage before it raises OnDeath, so this shorter wait replaces the autoHideDelay
// the killing hit has just scheduled. It applies to an alwaysShow bar too.
void Healthbar::OnHealthDied() { ScheduleHide(kHideAfterDeath); }

void Healthbar::Show() {
    if (!shown)
        if (engine::UIElementGroup* g = myUIEG.Get()) g->Show(false);
    shown = true;
}

void Healthbar::Hide() {
    if (shown)
        if (engine::UIElementGroup* g = myUIEG.Get()) g->Hide(!g->GetGameObject()->ActiveInHierarchy());
    shown = false;
}

void BossHealthBar::SetBossName(std::string bossText) {
    if (engine::Text* t = bossNameText.Get()) t->SetText(bossText);
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::Healthbar) {
    using T = NorvoKit::Healthbar;
    type.Name("NorvoKit.Healthbar")
        .Base<engine::Component>()
        .Field("healthy", &T::healthy, "the health whose heals and revives the bar follows")
        .Field("myUIEG", &T::myUIEG, "the bar's panel group")
        .Field("bar", &T::bar, "the health fill")
        .Field("barCatcher", &T::barCatcher, "the trailing fill")
        .Field("catchingDuration", &T::catchingDuration, "seconds of the catcher ease and the refill")
        .Field("catcherEasing", &T::catcherEasing)
        .Field("autoHideDelay", &T::autoHideDelay, "seconds after the last change before hiding")
        .Field("alwaysShow", &T::alwaysShow, "shown from creation, never hidden on its own")
        .Field("showOnRevive", &T::showOnRevive)
        .Method("Show", &T::Show)
        .Method("Hide", &T::Hide);
}

ENGINE_REGISTER(NorvoKit::BossHealthBar) {
    using T = NorvoKit::BossHealthBar;
    type.Name("NorvoKit.BossHealthBar")
        .Base<NorvoKit::Healthbar>()
        .Field("bossNameText", &T::bossNameText, "the boss's name label")
        .Method("SetBossName", &T::SetBossName);
}

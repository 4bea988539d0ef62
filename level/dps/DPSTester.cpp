/*
 * Adds up the damage the dummies report through their hit events and, each frame, divides it by
 * the time since the held weapon turned aggressive. OnEnable subscribes to the dummies and to the
 * hero's equip event; that event runs ResetAllDPS, which moves the weapon subscriptions to the
 * newly held weapon and clears the figures. Each subscription is remembered in its own handle, so
 * OnDisable can undo exactly what was made.
 */
#include "level/dps/DPSTester.h"

#include "combat/hero/CharacterAttacker.h"
#include "combat/weapons/Weapon.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"

void DPSTester::Start() {
    Show(dpsText.Get(), 0);
    Show(highestDpsText.Get(), 0);
}

void DPSTester::OnEnable() {
    if (CharacterAttacker* a = characterAttacker.Get()) {
        a->OnWeaponEquip.AddListener(this, &DPSTester::ResetAllDPS);
        // Kept apart from the public field, so OnDisable unsubscribes from this attacker even if
        // the field has been pointed at another one meanwhile.
        listenedAttacker_ = characterAttacker;
    }
    for (const auto& z : zombies)
        if (NorvoKit::Healthy* h = z.Get()) {
            h->OnHit.AddListener(this, &DPSTester::OnZombieHit);
            listened_.push_back(z);
        }
}

void DPSTester::OnDisable() {
    if (CharacterAttacker* a = listenedAttacker_.Get()) a->OnWeaponEquip.RemoveListener(this, &DPSTester::ResetAllDPS);
    listenedAttacker_.Reset();
    for (const auto& z : listened_)
        if (NorvoKit::Healthy* h = z.Get()) h->OnHit.RemoveListener(this, &DPSTester::OnZombieHit);
    listened_.clear();
    Unbind();
}

void DPSTester::Unbind() {
    if (Weapon* w = boundWeapon_.Get()) {
        w->OnSwitchedToAggressive.RemoveListener(this, &DPSTester::OnSwitchedToAggresive);
        w->OnSwitchedToPassive.RemoveListener(this, &DPSTester::ResetAllDPS);
    }
    boundWeapon_.Reset();
}

void DPSTester::OnSwitchedToAggresive() { aggresiveStartTime = engine::Time::TimeSinceStart(); }

void DPSTester::ResetAllDPS() {
    // Comes before the new subscription, so equipping the same weapon again does not leave two
    // listeners on it.
    Unbind();
    CharacterAttacker* a = characterAttacker.Get();
    if (Weapon* w = a ? a->GetHeldWeapon() : nullptr) {
        w->OnSwitchedToAggressive.AddListener(this, &DPSTester::OnSwitchedToAggresive);
        w->OnSwitchedToPassive.AddListener(this, &DPSTester::ResetAllDPS);
        boundWeapon_ = engine::Handle<Weapon>(w);
    }
    overallDamage = aggresiveStartTime = dps = highestDPS = 0;
    Show(dpsText.Get(), 0);
    Show(highestDpsText.Get(), 0);
}

void DPSTester::Update() {
    // In the frame the weapon turns aggressive no time has passed: the figure is 0, not a
    // division by zero.
    const float elapsed = engine::Time::TimeSinceStart() - aggresiveStartTime;
    // 120 damage after 4 seconds gives 30; with no further hit it has sunk to 20 at 6 seconds,
    // while highestDPS stays at 30.
    dps = elapsed > 0 ? overallDamage / elapsed : 0;
    Show(dpsText.Get(), dps);
    if (dps > highestDPS) {
        highestDPS = dps;
        Show(highestDpsText.Get(), highestDPS);
    }
}

void DPSTester::Show(engine::Text* text, float value) {
    // Halves go to the even neighbour: 12.5 shows as 12, 13.5 as 14.
    if (text) text->SetText(std::to_string(engine::Mathf::RoundHalfEven(value)));
}

ENGINE_REGISTER(DPSTester) {
    using T = DPSTester;
    type.Name("DPSTester")
        .Base<engine::Component>()
        .Field("characterAttacker", &T::characterAttacker, "the hero's weapon holder")
        .Field("dpsText", &T::dpsText, "shows the current damage per second")
        .Field("highestDpsText", &T::highestDpsText, "shows the highest damage per second of the measurement")
        .Field("zombies", &T::zombies, "the target dummies' health")
        .Field("resetHighestDPSAfter", &T::resetHighestDPSAfter, "kept for designers; nothing reads it")
        .Method("ResetAllDPS", &T::ResetAllDPS);
}

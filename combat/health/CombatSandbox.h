#pragma once
// CombatSandbox: the developer menu's combat test bench. Its buttons hit every training dummy
// (an ordinary, a critical or a killing hit), heal them, bring the dead back and shake the
// camera, so health bars, damage numbers, the hit flash, blood and the shake can be looked at
// without playing a level. Numbers are set in the sandbox scene.

#include <string>
#include <vector>

#include "combat/health/Healthbar.h"
#include "combat/health/Healthy.h"
#include "engine/core/Component.h"
#include "level/run/CameraShaker.h"

class CombatSandbox : public engine::Component {
public:
    std::vector<engine::Handle<NorvoKit::Healthy>> targets;
    int hitDamage = 12;
    int criticalDamage = 30;
    int healAmount = 25;
    engine::Handle<CameraShaker> shaker;
    float shakeDuration = 0.4f;
    // The boss bar and the name it shows.
    engine::Handle<NorvoKit::BossHealthBar> bossBar;
    std::string bossName;

    void Start() override;
    void Hit() { DamageAll(hitDamage, false, false); }
    void CriticalHit() { DamageAll(criticalDamage, true, true); }
    // Takes each dummy's whole health in one hit.
    void Kill();
    void Heal();
    void Revive();
    void Shake();

private:
    void DamageAll(int damage, bool byPlayer, bool critical);
};

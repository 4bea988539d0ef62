#pragma once
// A developer tool of the weapon test scene: measures the damage per second the hero's held
// weapon deals to the scene's target dummies and shows the current and the highest figure. A
// measurement runs from the moment the weapon turns aggressive (finds a dummy) until it turns
// passive or another weapon is equipped; both reset the figures.

#include <vector>

#include "combat/health/Healthy.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

class CharacterAttacker;
class Weapon;

class DPSTester : public engine::Component {
public:
    engine::Handle<CharacterAttacker> characterAttacker;  // the hero's weapon holder
    engine::Handle<engine::Text> dpsText;
    engine::Handle<engine::Text> highestDpsText;
    std::vector<engine::Handle<NorvoKit::Healthy>> zombies;  // the dummies' health
    float resetHighestDPSAfter = 10;  // kept for designers; nothing reads it

    // Run-time state.
    float overallDamage = 0;
    float dps = 0;
    float highestDPS = 0;
    float aggresiveStartTime = 0;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnZombieHit(float dmg) { overallDamage += dmg; }
    void OnSwitchedToAggresive();
    // Binds to the held weapon's state changes again and sets every figure to 0.
    void ResetAllDPS();

private:
    void Show(engine::Text* text, float value);
    void Unbind();
    engine::Handle<Weapon> boundWeapon_;
    std::vector<engine::Handle<NorvoKit::Healthy>> listened_;
    engine::Handle<CharacterAttacker> listenedAttacker_;
};

#pragma once
// HealthyTarget: the health of enemies and of the hero. On top of Healthy it plays a got-hit
// animation, flashes the character's renderers through their "_OverlayColor" for a moment and
// shows the floating damage number on every hit, multiplies the maximum by a saved number (the
// hero's health upgrades), raises an event carrying itself on death, and links back to the enemy
// that owns it.

#include <vector>

#include "combat/health/Healthy.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Animator.h"
#include "engine/fx/MaterialColors.h"

class Enemy;
namespace NorvoKit {
class CharacterMotor;
}

class HealthyTarget : public NorvoKit::Healthy {
public:
    engine::Handle<engine::Animator> animator;
    engine::Handle<NorvoKit::CharacterMotor> motor;
    int hitAnimationsCount = 1;
    // Optional multiplier of the maximum, truncated to a whole number.
    engine::Handle<NorvoKit::ScriptableFloat> healthMultiplierSF;
    // Flash and show the damage number on each hit.
    bool flashOnDamage = true;
    // The renderers whose overlay colour flashes.
    std::vector<engine::Handle<engine::MaterialColors>> renderers;
    // Flash colour; its alpha is the peak strength.
    engine::Color damageColor{1, 1, 1, 0.35f};
    float damageFlashDuration = 0.15f;
    // Flash strength over the flash's normalised time.
    engine::AnimationCurve damageColorAnimCurve;
    bool hasGotHitAnimation = true;
    engine::Event<HealthyTarget*> OnDeathSelf;

    // Run-time state.
    std::vector<engine::Handle<engine::MaterialColors>> materials;
    engine::RoutineHandle damageLightEffectEnum;
    bool canPlayGotHitAnimation = true;
    engine::Handle<Enemy> myEnemy;

    static constexpr const char* kGotHitTrigger = "Got Hit";
    static constexpr const char* kHitIndexParameter = "Hit Index";
    // The hero's physics layer: its damage numbers take the hero's colours.
    static constexpr int kPlayerLayer = 8;

    HealthyTarget();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetEnemy(Enemy* enemy);
    Enemy* GetEnemy() const;
    engine::Transform* GetDamageTarget() const { return damageTarget.Get(); }
    void SetCanPlayGotHitAnimation(bool on) { canPlayGotHitAnimation = on; }
    const std::vector<engine::Handle<engine::MaterialColors>>& GetMaterials() const { return materials; }
    NorvoKit::CharacterMotor* GetMotor() const;

protected:
    void GotHit(int damage, bool isCritical) override;
    void Die(bool trivial, bool byCriticalHit) override;

private:
    void OnHealthMultiplierChanged(bool hidden);
    // Truncated multiplier, never below 1: a multiplier under 1 would leave a living character at 0.
    static int WholeMultiplier(float value);
    void SetFlashStrength(float t);
    engine::ListenerId multiplierListener_ = 0;
};

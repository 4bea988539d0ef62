#pragma once
// Healthy: the one health component of the game. Every character that can be hurt carries one
// (the hero, every enemy and boss, a few damageable props). TakeDamage is the single entry for
// damage: a flat defense is taken off, nothing lands while the character is dead or immune, and
// each accepted hit lowers the integer health, feeds the optional bar, plays the hit sound and the
// pooled blood burst and raises OnHit; the hit that reaches 0 kills. Immunity is held under string
// controller ids (a revive, a wave's end, a dash...), the effect following the active request.
// With a save id the current health is kept in the preferences store under "<id>_health", so a
// run reloaded mid-level finds the hero as hurt as it was.

#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "kit/audio/SFXClip.h"
#include "kit/core/InfluenceReceiver.h"
#include "kit/core/KitEvents.h"
#include "kit/core/ResettableAsset.h"
#include "kit/core/ScriptableFloat.h"

class TimerBar;

namespace NorvoKit {

class Healthbar;

class Healthy : public ResettableComponent {
public:
    // Designer settings.
    int maxHealth = 100;
    // Flat amount taken off every incoming damage.
    int defense = 0;
    // On death the object moves to layer 0 (out of targeting); a revive restores its layer.
    bool changeLayerOnDeath = true;
    // Seconds of immunity (without the effect) added after every timed immunity.
    float extraImmunityTime = 0;
    engine::Handle<Healthbar> healthbar;
    // Optional in-run factor on the maximum (the hero's max-health cards): the maximum is the
    // base maximum times it, and a rise of the maximum heals by what it adds.
    engine::Handle<ScriptableFloat> maxHealthFactorSF;
    // Mirrors current / maximum health; adding to it heals.
    engine::Handle<ScriptableFloat> outHealthSF;
    SFXClip hitAudio;
    SFXClip criticalHitAudio;
    SFXClip deathAudio;
    // Save id; blank means the health is not saved.
    std::string id;
    // Where hits land: blood, damage numbers and homing shots aim here.
    engine::Handle<engine::Transform> damageTarget;
    bool emitBloodOnHit = true;
    bool dropBloodOnDeath = true;
    // Global scene-object pool ids of the blood burst and of the pool left on the ground.
    std::string bloodExplosionVFXPoolID;
    std::string bloodGrowingVFXPoolID;
    engine::Handle<TimerBar> immunityBar;
    engine::Handle<engine::ParticleSystem> immunityPS;
    engine::Handle<engine::ParticleSystem> healVFX;

    FloatEvent OnHit;      // every accepted hit, with the damage taken
    engine::Event<> OnHitByPlayer;  // kept for designers' wiring; nothing raises it
    IntEvent OnHeal;       // every heal, with the health actually added
    engine::Event<> OnDeath;
    BoolEvent OnDeathAnimation;  // after OnDeath, true when the killing hit was critical
    engine::Event<> OnImmediateDeathAnimation;  // instead of the two above on a silent death
    engine::Event<> OnRevive;

    // Run-time state.
    bool dead = false;
    int curHealth = 0;
    int curMaxHealth = 0;
    int originLayer = 0;
    bool immuneToDamage = false;
    bool deadByPlayer = false;
    // Set by SetMaxHealth so creation keeps a maximum given before it.
    bool maxHealthChanged = false;

    // The saved-health key suffix.
    static constexpr const char* kHealthKeySuffix = "_health";
    // The id of the tail after every timed immunity.
    static constexpr const char* kExtraImmunityId = "extra_immunity";

    Healthy();

    void OnDataReset() override { Reset(); }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // The single way to hurt anything (see the class note for the order of the step).
    void TakeDamage(int damage, bool hitByPlayer, bool isCritical);
    // Adds health up to the maximum; updateHealthSF writes the mirrored number.
    void Heal(int healingAmount, bool updateHealthSF);
    // Back to life at full health (the revive and pooled-enemy reuse).
    void Respawn() { Revive(); }
    // Full health and alive, saved value deleted; restores no layer and raises nothing.
    void Reset();
    // Saves the maximum as the current health (the next load starts full).
    void ClearSavedData();
    void SetImmune(const std::string& controllerID, bool showVFX);
    void RemoveImmunity(const std::string& controllerID);
    // Holds the id for `duration` seconds of game time (plus the extra tail under its own id).
    void SetImmuneForDuration(const std::string& controllerID, float duration, bool showVFX);
    // Current over maximum health; 0 for a maximum of 0.
    float GetCurHealthNormalized() const;
    // The base maximum, kept through creation (times the max-health factor when there is one);
    // the current health is not touched.
    void SetMaxHealth(int health);
    int GetMaxHealth() const { return curMaxHealth; }
    float GetCurHealth() const { return static_cast<float>(curHealth); }
    bool IsDead() const { return dead; }
    bool IsDeadByPlayer() const { return deadByPlayer; }
    bool IsImmune() const { return immuneToDamage; }
    // Whether the controller holds an immunity on this health now.
    bool HasImmunityFrom(const std::string& controllerID) const {
        for (const auto& [id, on] : immunityInfluenceReceiver.controllerInfluences)
            if (id == controllerID) return on;
        return false;
    }
    // Takes the bar; a living character initialises it with its values.
    void SetHealthBar(Healthbar* bar);
    // The key the current health is saved under.
    std::string HealthKey() const { return id + kHealthKeySuffix; }

protected:
    virtual void GotHit(int damage, bool isCritical);
    virtual void Die(bool trivial, bool byCriticalHit);
    virtual void Revive();
    const std::string& GetId() const { return id; }
    void SetCurHealth(int val, bool updateOutHealthSF);
    bool HasSaveId() const;
    // Listener of the mirrored number's add event: heals by that share of the maximum.
    void OnHealthSFAdded(float value);

    InfluenceReceiver<bool> immunityInfluenceReceiver;

private:
    void ShowImmunityEffect(bool show);
    // The base maximum times the max-health factor, to the nearest whole number.
    int ScaledMaxHealth(int base);
    // The factor changed: the new maximum, healing by what it adds.
    void OnMaxHealthFactorChanged(bool hidden);
    engine::ListenerId healthSFListener_ = 0;
    engine::ListenerId maxHealthListener_ = 0;
    int baseMaxHealth_ = 0;
};

}  // namespace NorvoKit

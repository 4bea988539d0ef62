#pragma once
// Player: the hero's own component on the player object, which the level hub publishes. It ties
// the hero to the run: the hero's death fails the level, and whenever the level is held (pauses,
// popups, cut-scenes, the end of a run) or the hero is dead, the hero stops fighting and becomes
// immune under "playerDeactivated", and its loot magnet stops. A finished wave gives the hero 5 s of quiet immunity that the
// next wave's start takes away. Its developer operations (win, die, kill every enemy) are reached
// from the developer menu and tests only.

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

class LootCollector;
namespace NorvoKit {
class Healthy;
class Joystick;
class PlayerMotor;
class RigidCharacterMotorAnimator;
}  // namespace NorvoKit

class Player : public engine::Component {
public:
    engine::Handle<engine::Animator> animator;
    // The motor's animation driver, handed out to other parts.
    engine::Handle<NorvoKit::RigidCharacterMotorAnimator> motorAnimator;
    // The hero's loot magnet: it detects only while the hero is active.
    engine::Handle<LootCollector> lootCollector;
    bool isActive = true;
    // Run-time references.
    engine::Handle<NorvoKit::Joystick> joystick;  // the level's, taken from the hub at the first frame
    engine::Handle<NorvoKit::PlayerMotor> motor;  // on the same object, found at creation
    engine::Handle<NorvoKit::Healthy> healthy;    // on the same object, found at creation
    int animatorDieTrigger = engine::Animator::StringToHash("Die");

    static constexpr const char* kDeactivatedImmunity = "playerDeactivated";
    static constexpr const char* kWaveImmunity = "waveCompleteImmunity";
    static constexpr float kWaveImmunitySeconds = 5;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Inactive: immune, weapon deactivated; active: the opposite. Nothing when unchanged.
    void SetActiveState(bool active);
    bool IsActive() const { return isActive; }
    void OnDeath();
    void OnRevive() { SetActiveState(true); }
    void OnLevelHold();
    void OnLevelUnhold();
    // Bound in the level scenes to the wave director's events.
    void OnWaveCompleted(int waveIndex);
    void OnWaveStart(int waveIndex);

    NorvoKit::PlayerMotor* GetPlayerMotor() const;
    LootCollector* GetLootCollector() const;
    engine::Animator* GetAnimator() const { return animator.Get(); }
    NorvoKit::RigidCharacterMotorAnimator* GetMotorAnimator() const;

    // Developer operations.
    // Completes the level through the hub.
    void Win();
    // Deals 100 damage to the hero (not by the player, not critical).
    void Die();
    // Deals 100000 damage, marked as the player's, to every enemy in the scene.
    void KillLiveEnemies();

private:
    engine::Handle<engine::Component> listenedHub_;
    engine::Handle<NorvoKit::Healthy> listenedHealth_;
};

#pragma once
// The melee weapon: swings a combo of attacks with the hero's animations. Each combo step has
// its own attack box in front of the hero; the enemies inside it when the swing starts are hit
// when the swing clip's hit cue arrives (event 2), and its end cue (event 1) moves the combo on
// and starts the cooldown, so the cooldown runs from the end of the swing. Going passive restarts
// the combo at the next end cue. No critical hits: a swing deals the ordinary damage.

#include <vector>

#include "combat/weapons/Weapon.h"
#include "kit/core/SmallBehaviours.h"

namespace engine {
class Collider;
}
namespace NorvoKit {
class Healthy;
}

// One step of a melee combo.
struct ComboAttack {
    engine::Vector3 attackAreaCentre;                // in the hero's local space
    engine::Vector3 attackAreaExtents{0.5f, 0.5f, 0.5f};  // half size of the box
    engine::Handle<engine::ParticleSystem> trailPS;  // optional, shown during the swing
};

class MeleeWeapon : public Weapon {
public:
    uint32_t enemiesLayer = 0;  // layers of the attack box
    bool resetComboOnPassive = true;
    std::vector<ComboAttack> comboAttacks;  // the steps, in order
    bool drawCurrentAttackAreaGizmos = false;  // editor drawing only
    bool drawAllAttackAreaGizmos = false;

    // Run-time state.
    int currAttack = 0;
    std::vector<engine::Handle<engine::Collider>> hitColliders;  // found when the swing started
    engine::Handle<NorvoKit::Healthy> playerHealthy;             // its transform places the boxes
    engine::Handle<engine::Animator> playerAnimator;
    int animatorAttackIndex = engine::Animator::StringToHash("Attack Index");
    engine::Handle<NorvoKit::AnimationClipEventRedirector> animationClipEventRedirector;
    bool resetCombo = false;

    // Colliders one swing can hit; further ones are not.
    static constexpr int kBufferSize = 50;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // The hit cue: every collider found at the swing's start that has a health takes the damage.
    void OnAttackLanded();
    // The end cue: the cooldown starts; the combo moves on, or restarts when a reset is due.
    void OnAttackAnimEnd();

protected:
    void OnCreated() override;
    void OnSwitchToPassive() override;
    void Attack() override;

private:
    void ListenToCues(bool listen);
    void ShowTrail(int step, bool shown);
    bool started_ = false;
    bool listening_ = false;
};

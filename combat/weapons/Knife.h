#pragma once
// Knives thrown by the hero's own arms. Each attack moves the combo on (the hero's throw clip is
// picked by the animator integer "Attack Index") and throws a penetrating knife; a knife shows in
// each hand when the throw clip's cues say so (event 1 the right hand, event 2 the left), and
// both hide at the throw and when the hero has no target. The two hand knives are moved under the
// hero's tagged hand sockets at the first frame.

#include "combat/weapons/Weapon.h"
#include "kit/core/SmallBehaviours.h"

class Knife : public Weapon {
public:
    bool resetComboOnPassive = true;
    int comboAttacks = 1;  // throw animations in the combo
    engine::Handle<engine::Transform> knifeSpawnPoint;
    BulletsPool knivesPool;  // penetrating knives
    engine::Handle<engine::ParticleSystem> muzzleFlashPS;  // optional
    engine::Handle<engine::Transform> rightKnife;  // the knife shown in the right hand
    engine::Handle<engine::Transform> leftKnife;   // the knife shown in the left hand
    NorvoKit::SFXClip fireSFX;

    // Run-time state.
    int currAttack = 0;  // current combo step
    engine::Handle<engine::Animator> playerAnimator;
    engine::Handle<NorvoKit::AnimationClipEventRedirector> clipEventRedirector;
    int animatorAttackIndex = engine::Animator::StringToHash("Attack Index");
    engine::Handle<engine::Transform> rightHandSocket;
    engine::Handle<engine::Transform> leftHandSocket;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Throws one knife at the target (nothing for none or a dead one).
    virtual void Fire(HealthyTarget* targetHealthy);
    // The throw clip's cues: while aggressive, show that hand's knife.
    void SpawnKnifeOnRightHand();
    void SpawnKnifeOnLeftHand();
    // Destroys every knife the pool has made and the pool's sample, and the two hand knives.
    void OnDisarm() override;
    void OnDestroy() override;
    float GetDPS(float baseCharacterDamage) const override;

protected:
    void OnCreated() override;
    void OnSwitchToPassive() override;
    void Attack() override;
    void ReservePools() override { ReserveShots(knivesPool, 1); }

private:
    void ListenToCues(bool listen);
    void ShowHandKnives(bool right, bool left);
    bool started_ = false;
    bool listening_ = false;
};

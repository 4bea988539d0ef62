#pragma once
// PlayerHealer: on its timer the hero is healed by the weapon's number (truncated, capped at the
// hero's maximum) and the cooldown starts again. At full health there is nothing to heal: the
// weapon waits for the hero's next hit, and only then counts a full cooldown.

#include "engine/fx/ParticleSystem.h"
#include "secondary/framework/SecondaryWeapon.h"

class PlayerHealer : public SecondaryWeapon {
public:
    engine::Handle<NorvoKit::ScriptableFloat> healAmountSF;
    engine::Handle<engine::ParticleSystem> healingVFX;
    // Run time.
    bool isListeningToPlayerHealth = false;
    engine::Handle<engine::Transform> playerTransform;

    void OnDisable() override;
    void OnPlayerHit(float damage);
    bool IsWaitingForHit() const { return isListeningToPlayerHealth; }

protected:
    void OnInitialize() override;
    void OnUnlock() override {}
    void OnActivate() override;
    void OnTimerFinish() override;

private:
    void StopListening();

    engine::Handle<NorvoKit::Healthy> listenedHero_;
    engine::ListenerId hitListener_ = 0;
};

#pragma once
// ShockWave: on its timer a ring of force bursts out of the hero. Every enemy of the live-enemy
// registry within the radius takes the damage and is thrown back, harder and longer the closer it
// stood; then the camera shakes and the cooldown starts again. The radius is the weapon's size
// number plus the data's "Size", squared once at initialisation and again whenever the size
// number changes (a change of the data alone waits for the next change of the number).

#include <vector>

#include "kit/audio/SFXClip.h"
#include "kit/core/Ranges.h"
#include "level/enemies/Enemy.h"
#include "secondary/framework/SecondaryWeapon.h"

namespace NorvoKit {
class PlayerMotor;
}

class ShockWave : public SecondaryWeapon {
public:
    float pushBackAmount = 2.5f;
    engine::Handle<NorvoKit::ScriptableFloat> damageSF;
    engine::Handle<NorvoKit::ScriptableFloat> ShockWaveSizeSF;
    NorvoKit::SFXClip shockSFX;
    engine::Handle<engine::GameObject> shockVFX;
    float shockVFXSizeRatio = 0.25f;
    NorvoKit::FloatRange shockVFXSizeRange{0.5f, 3};
    // Run time.
    float shockWaveSqrSize = 0;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;

    void OnEnable() override;
    void OnDisable() override;

    void CalculateWaveSqrSize();
    void LaunchShockWave();
    void OnShockWaveSizeChanged(bool hidden);
    // Damage of one hit: the weapon's number and the data's "Damage", each truncated.
    int Damage() const;

protected:
    void OnInitialize() override;
    void OnUnlock() override {}
    void OnActivate() override { LaunchShockWave(); }
    void OnTimerFinish() override { Activate(); }

private:
    struct Hit {
        engine::Handle<Enemy> enemy;
        float sqrDistance = 0;
    };
    // The in-range entries of one wave, gathered before any damage: a hit can kill, and the
    // registry drops a dead enemy at once, so it is never walked while the wave hurts.
    std::vector<Hit> hits_;
    engine::Handle<NorvoKit::ScriptableFloat> listenedSize_;
    engine::ListenerId sizeListener_ = 0;
};

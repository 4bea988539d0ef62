#pragma once
// CameraShaker: shakes the level camera through the noise stage of the virtual camera on its
// object. At rest both gains are 0; a shake raises them to its own values for its duration of
// game time, and a new shake replaces a running one at once. Hits on the hero, enemy attacks,
// projectiles, boss skills and explosions call it through LevelManager::CameraShaker().

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class CameraShaker : public engine::Component {
public:
    engine::Handle<engine::NoiseSettings> noiseSettings;
    float defaultAmplitudeGain = 1;
    float defaultFrequencyGain = 1;

    // Run-time state.
    engine::Handle<engine::VirtualCamera> virtualCamera;
    engine::RoutineHandle shakeRoutine;

    void Awake() override;
    // A shake cut short by disabling leaves the camera at rest.
    void OnDisable() override;
    // Shakes with the default gains for `duration` seconds; ignored while the object is inactive.
    void ShakeCam(float duration);
    void ShakeCam(float duration, float targetAmplitude, float targetFrequency);
    bool IsShaking() const { return shakeRoutine.IsValid(); }

private:
    engine::Routine Shake(float duration);
    void SetGains(float amplitude, float frequency);
};

#pragma once
// MeteorHomeScreenAnimation: meteors falling on the home's background, one after the other while
// the component is enabled. Each fall runs from the meteor's start place to a random impact point
// over `meteorDuration` seconds of game time with its trail beside it; at the end the meteor hides,
// the trail stops, the hit burst plays at the impact point and, when asked, the camera shakes for
// a random duration within `shakeStrength`. Then the next meteor falls.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "kit/core/Ranges.h"
#include "level/run/CameraShaker.h"

class MeteorHomeScreenAnimation : public engine::Component {
public:
    std::vector<engine::Handle<engine::Transform>> hitTransforms;
    engine::Handle<engine::Transform> meteor;
    engine::Handle<engine::ParticleSystem> hitVFX;
    engine::Handle<engine::ParticleSystem> trailVFX;
    float meteorDuration = 1.5f;
    bool shakeCam = true;
    NorvoKit::FloatRange shakeStrength{0.15f, 0.3f};

    // Run-time state.
    engine::Vector3 startPos;
    engine::Handle<CameraShaker> cameraShaker;
    int fallsCount = 0;  // meteors landed since the loop started

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // (Re)starts the loop from a new fall.
    void PlayMeteorRush();

private:
    engine::Routine MeteorRush();
    engine::RoutineHandle meteorRushEnumerator;
};

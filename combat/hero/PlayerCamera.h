#pragma once
// PlayerCamera: sits on the level's follow camera and can shift the camera's follow offset toward
// a target the weapon holder announces (OnSwitchTarget), by at most maxLookAhead units, smoothed
// with a critically damped spring. Nothing announces a target today, so the camera keeps the
// offset it had at its first frame.

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class CharacterAttacker;
namespace NorvoKit {
class PlayerMotor;
}

class PlayerCamera : public engine::Component {
public:
    float dampingSmoothTime = 1;  // seconds
    float maxLookAhead = 1;       // units

    // Run-time state.
    engine::Handle<engine::VirtualCamera> cam;
    engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    engine::Handle<CharacterAttacker> playerAttacker;
    engine::Handle<engine::Transform> curTarget;
    engine::Vector3 defaultOffset;
    engine::Vector3 camVelocity;
    engine::Vector3 targetOffset;

    void Start() override;
    void OnDisable() override;
    void Update() override;
    // Remembers the target's position source, or clears it for none.
    void OnPlayerSwitchTarget(engine::GameObject* target);
};

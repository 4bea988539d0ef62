/*
 * Moves the virtual camera's follow offset a limited distance from its starting value toward the
 * current target. An OnSwitchTarget event only stores the target; Update then recomputes the
 * wanted offset each frame and eases the real one toward it. Start has to run first, since it
 * finds the camera and records the resting offset.
 */
#include "combat/hero/PlayerCamera.h"

#include "combat/health/Healthy.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include <limits>

#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/time/Time.h"
#include "kit/ui/input/Joystick.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"

void PlayerCamera::Start() {
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(LevelManager::PlayerMotor());
    playerAttacker = engine::Handle<CharacterAttacker>(LevelManager::PlayerAttacker());
    cam = engine::Handle<engine::VirtualCamera>(GetComponent<engine::VirtualCamera>());
    if (CharacterAttacker* a = playerAttacker.Get()) a->OnSwitchTarget.AddListener(this, &PlayerCamera::OnPlayerSwitchTarget);
    if (engine::VirtualCamera* c = cam.Get()) defaultOffset = targetOffset = c->followOffset;
}

void PlayerCamera::OnDisable() {
    if (CharacterAttacker* a = playerAttacker.Get()) a->OnSwitchTarget.RemoveListener(this, &PlayerCamera::OnPlayerSwitchTarget);
}

void PlayerCamera::OnPlayerSwitchTarget(engine::GameObject* target) {
    curTarget = engine::Handle<engine::Transform>(target ? target->GetTransform() : nullptr);
}

void PlayerCamera::Update() {
    engine::VirtualCamera* c = cam.Get();
    if (!c) return;
    engine::Transform* target = curTarget.Get();
    NorvoKit::PlayerMotor* motor = playerMotor.Get();
    // Starting from the resting offset each frame means a lost target or motor eases the camera
    // back instead of leaving it shifted.
    targetOffset = defaultOffset;
    if (target && motor) {
        engine::Vector3 ahead = target->Position() - motor->GetTransform()->Position();
        // Only the length is limited, not the direction: with maxLookAhead 1, a target at (3, 0,
        // 4) from the hero is 5 units away and gives a shift of (0.6, 0, 0.8).
        if (ahead.Magnitude() > maxLookAhead) ahead = ahead.Normalized() * maxLookAhead;
        targetOffset = defaultOffset + ahead;
    }
    // camVelocity carries the spring's speed from frame to frame, so it must persist between calls
    // and not be reset here.
    c->followOffset = engine::Mathf::SmoothDamp(c->followOffset, targetOffset, camVelocity, dampingSmoothTime,
                                                std::numeric_limits<float>::infinity(), engine::Time::DeltaTime());
}

ENGINE_REGISTER(PlayerCamera) {
    using T = PlayerCamera;
    type.Name("PlayerCamera")
        .Base<engine::Component>()
        .Field("dampingSmoothTime", &T::dampingSmoothTime, "smoothing time of the follow offset, seconds")
        .Field("maxLookAhead", &T::maxLookAhead, "largest shift of the follow offset toward the target, units");
}

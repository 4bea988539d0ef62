/*
 * Drives kit services from four small demo components. Level buttons are forwarded to level
 * progression, and key presses become named time-scale requests. The follower records its offset
 * once in Start and reapplies it in LateUpdate, so it sees its target's position after that
 * frame's Update moves. The walker is fed by events: its joystick listener stores the latest stick
 * value, and Update keeps walking by that value until another one arrives.
 */
#include "kit/ui/screens/KitDemos.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/loc/GameLocalization.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "kit/core/TimeMachine.h"
#include "kit/progression/ProgressManager.h"
#include "engine/time/Time.h"
#include "kit/ui/input/Joystick.h"

namespace NorvoKit::Demos {

ENGINE_REGISTER(NorvoKit::Demos::LevelManager) {
    type.Name("NorvoKit.Demos.LevelManager")
        .Base<engine::Component>()
        .Field("levelTitle", &LevelManager::levelTitle)
        .Method("CompleteLevel", &LevelManager::CompleteLevel)
        .Method("FailLevel", &LevelManager::FailLevel);
}
ENGINE_REGISTER(NorvoKit::Demos::TMDemo) { type.Name("NorvoKit.Demos.TMDemo").Base<engine::Component>(); }
ENGINE_REGISTER(NorvoKit::Demos::CameraFollow) {
    type.Name("NorvoKit.Demos.CameraFollow")
        .Base<engine::Component>()
        .Field("target", &CameraFollow::target)
        .Field("offset", &CameraFollow::offset, "set from the placement when the component first runs");
}

void LevelManager::Awake() {
    engine::Text* title = levelTitle.Get();
    if (!title) return;
    const std::string number = std::to_string(ProgressManager::OpenedLevelNumber());
    const std::string format = levelTitleFormat.GetLocalizedString();
    title->SetText(engine::Localization::Substitute(format, engine::LocArguments{}.Add(number)));
}

void LevelManager::CompleteLevel() { ProgressManager::CompleteCurrentLevel(); }

void LevelManager::FailLevel() { ProgressManager::FailCurrentLevel(); }

void TMDemo::Update() {
    engine::Input* in = engine::EventSystem::GetInput();
    // Falls back to the runtime's input, so the keys do not depend on the event system supplying
    // one.
    if (!in)
        if (engine::Runtime* rt = engine::Runtime::Current()) in = &rt->GetInput();
    if (!in) return;
    using engine::Key;
    // The name ties a request to its removal below, so each pair of strings must stay identical.
    if (in->GetKeyDown(Key::Digit1)) TimeMachine::SetTimeScale("alpha1", 0.1f);
    if (in->GetKeyDown(Key::Digit2)) TimeMachine::SetTimeScale("alpha2", 0.3f);
    if (in->GetKeyDown(Key::Digit3)) TimeMachine::SetTimeScale("alpha3", 0.5f);
    if (in->GetKeyDown(Key::F1)) TimeMachine::RemoveTimeScaleControl("alpha1");
    if (in->GetKeyDown(Key::F2)) TimeMachine::RemoveTimeScaleControl("alpha2");
    if (in->GetKeyDown(Key::F3)) TimeMachine::RemoveTimeScaleControl("alpha3");
    if (in->GetKeyDown(Key::Digit0)) TimeMachine::RemoveAllTimeScaleControls();
}

void CameraFollow::Start() {
    // With a target present this replaces an offset set in the data; with none, the stored offset
    // stays and LateUpdate uses it once a target is assigned.
    if (engine::Transform* t = target.Get()) offset = GetTransform()->Position() - t->Position();
}

void CameraFollow::LateUpdate() {
    if (engine::Transform* t = target.Get()) GetTransform()->SetPosition(t->Position() + offset);
}

ENGINE_REGISTER(NorvoKit::Demos::JoystickMover) {
    type.Name("NorvoKit.Demos.JoystickMover")
        .Base<engine::Component>()
        .Field("joystick", &JoystickMover::joystick, "the scene's joystick when empty")
        .Field("speed", &JoystickMover::speed, "units per second at full stick")
        .Field("area", &JoystickMover::area, "half extents of the walkable ground around the start; 0 for none");
}

void JoystickMover::OnEnable() {
    if (!joystick)
        if (engine::World* world = engine::World::Current()) joystick = world->FindObjectOfType<Joystick>();
    if (Joystick* j = joystick.Get()) {
        // Remembered apart from the public field, so OnDisable unsubscribes from this joystick
        // even if the field has been reassigned since.
        listenedTo_ = joystick;
        listener_ = j->OnValueChange.AddListener(this, &JoystickMover::OnStick);
    }
    // Taken on the first enable only; otherwise switching the object off and on would move the
    // walkable area to wherever it stood.
    if (!hasOrigin_) {
        origin_ = GetTransform()->Position();
        hasOrigin_ = true;
    }
}

void JoystickMover::OnDisable() {
    if (Joystick* j = listenedTo_.Get()) j->OnValueChange.RemoveListener(listener_);
    listenedTo_ = {};
    listener_ = 0;
    // Without this reset the object would walk on with an old value when enabled again.
    stick_ = {};
}

void JoystickMover::Update() {
    // Returning for a stick shorter than 0.0001 also keeps the last facing, as the angle of a zero
    // stick would be 0.
    if (stick_.SqrMagnitude() < 1e-8f) return;
    engine::Transform* t = GetTransform();
    engine::Vector3 p = t->Position() + engine::Vector3{stick_.x, 0, stick_.y} * (speed * engine::Time::DeltaTime());
    // Each axis is limited separately: an area of {3, 0} holds x within 3 of the start and leaves
    // z free.
    if (area.x > 0) p.x = std::clamp(p.x, origin_.x - area.x, origin_.x + area.x);
    if (area.y > 0) p.z = std::clamp(p.z, origin_.z - area.y, origin_.z + area.y);
    t->SetPosition(p);
    // Passing x first measures the turn from +z, so stick (0, 1) gives 0 degrees and (1, 0) gives
    // 90.
    t->SetRotation(engine::Quaternion::Euler({0, std::atan2(stick_.x, stick_.y) * 57.29578f, 0}));
}

}  // namespace NorvoKit::Demos

/*
 * Runs the floating stick as a small state machine. Awake checks the settings, Start turns them
 * into sizes, and Update then opens the stick on a press, moves it while held and closes it on
 * release. Distances are worked out in screen pixels; the two size deltas are in canvas units. The
 * reach computed in Start is the divisor of each reported direction, so it must stay above zero.
 */
#include "kit/ui/input/Joystick.h"

#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "kit/core/QHelper.h"
#include "kit/ui/input/InputPaths.h"
#include "kit/ui/input/RectPlacement.h"

namespace NorvoKit {

void Joystick::Awake() {
    // The reach, as a fraction of the base's side; with none the reported direction would divide by zero.
    const float reachFraction = (1 - stickSizeToJoystick) * 0.5f + stickSizeToJoystick * stickOutDistance;
    // Written as negated comparisons so that NaN is caught too. A stick as large as its base
    // (stickSizeToJoystick 1) with no stickOutDistance has a fraction of 0 and ends up here.
    if (!(joystickSizeToScreenWidth > 0) || !(reachFraction > 0)) {
        reachInvalid_ = true;
        std::ostringstream m;
        m << "Joystick \"" << InputPaths::ObjectPath(GetGameObject()) << "\": the stick has no reach (joystickSizeToScreenWidth "
          << joystickSizeToScreenWidth << ", stickSizeToJoystick " << stickSizeToJoystick << ", stickOutDistance "
          << stickOutDistance << "); its reach is clamped to " << kMinimumReach << " pixel";
        engine::Log::Warning(m.str());
    }
}

void Joystick::Start() {
    // Can only turn the stick on: with the setting off, an earlier Activate still holds.
    if (activateOnStart) isActive_ = true;
    engine::RectTransform* base = joystickRT.Get();
    engine::RectTransform* stick = stickRT.Get();
    // With both anchors on one point, sizeDelta is the size itself, which the assignments below
    // rely on.
    for (engine::RectTransform* r : {base, stick})
        if (r) r->anchorMin = r->anchorMax = {0.5f, 0.5f};
    if (base) base->GetGameObject()->SetActive(false);
    engine::Canvas* canvas = myCanvas.Get();
    scaleFactor = canvas ? canvas->ScaleFactor() : 1;
    if (!(scaleFactor > 0)) scaleFactor = 1;
    const float J = joystickSizeToScreenWidth * static_cast<float>(engine::Screen::Width());
    const float S = stickSizeToJoystick * J;
    joystickSize = J / scaleFactor;
    stickSize = S / scaleFactor;
    if (base) base->sizeDelta = {joystickSize, joystickSize};
    if (stick) stick->sizeDelta = {stickSize, stickSize};
    // On a screen 1080 pixels wide the default settings give J 270 and S 135, so the reach is 67.5
    // pixels: the stick's edge stops at the base's rim.
    stickMaxDistance = (J - S) * 0.5f + S * stickOutDistance;
    if (reachInvalid_ || !(stickMaxDistance > 0)) stickMaxDistance = kMinimumReach;
}

void Joystick::Update() {
    if (!isActive_) return;
    const engine::Input* input = engine::EventSystem::GetInput();
    if (!input) return;
    const engine::Vector2 p = input->PointerPosition();
    const engine::Vector3 pointer{p.x, p.y, 0};
    if (beingControlled_) {
        // A release, or a finger that is no longer down (a tap that began and ended in the frame
        // the stick opened), lets go of the stick.
        if (input->GetPointerUp() || !input->GetPointerHeld()) {
            HideJoystick();
            OnValueChange.Invoke(engine::Vector3::Zero());
            return;
        }
        engine::Vector3 d = pointer - joystickStartPos;
        const float m = d.Magnitude();
        if (m > stickMaxDistance) {
            // The share of the offset that lies past the reach. At 90 pixels with a reach of 67.5
            // it is 0.25: a following base moves 22.5 pixels towards the finger, and the stick's
            // offset shrinks to 67.5 either way.
            const float r = (m - stickMaxDistance) / m;
            if (followInputPosition) {
                joystickStartPos += d * r;
                RectPlacement::SetWorldPosition(joystickRT.Get(), joystickStartPos);
            }
            d = d * (1 - r);
        }
        // Placed after the base, because the stick sits under it and a later move of the base
        // would carry it along.
        RectPlacement::SetWorldPosition(stickRT.Get(), joystickStartPos + d);
        OnValueChange.Invoke(d / stickMaxDistance);
        return;
    }
    if (input->GetPointerDown() && (!ignoreClicksOverObjects || !QHelper::IsPointerOverSceneObject()))
        ShowJoystick(pointer);
}

void Joystick::Activate() { isActive_ = true; }

void Joystick::Deactivate() {
    if (!isActive_) return;
    if (beingControlled_) {
        // Closed before the zero is reported, so a listener already finds BeingControlled false;
        // IsActive turns false only after the event.
        HideJoystick();
        OnValueChange.Invoke(engine::Vector3::Zero());
    }
    isActive_ = false;
}

void Joystick::ShowJoystick(engine::Vector3 pos) {
    beingControlled_ = true;
    joystickStartPos = pos;
    if (engine::RectTransform* base = joystickRT.Get()) {
        base->GetGameObject()->SetActive(true);
        RectPlacement::SetWorldPosition(base, pos);
    }
    RectPlacement::SetWorldPosition(stickRT.Get(), pos);
}

// Listeners keep the last direction they were given, so Update and Deactivate raise the zero
// vector themselves after calling this.
void Joystick::HideJoystick() {
    beingControlled_ = false;
    if (engine::RectTransform* base = joystickRT.Get()) base->GetGameObject()->SetActive(false);
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::Joystick) {
    using J = NorvoKit::Joystick;
    type.Name("NorvoKit.Joystick")
        .Base<engine::Component>()
        .Field("ignoreClicksOverObjects", &J::ignoreClicksOverObjects, "a press on the interface does not open the stick")
        .Field("activateOnStart", &J::activateOnStart, "the joystick turns itself on when it first runs")
        .Field("followInputPosition", &J::followInputPosition, "the base trails a finger that goes past the reach")
        .Field("joystickSizeToScreenWidth", &J::joystickSizeToScreenWidth, "side of the base, fraction of the screen width")
        .Field("stickSizeToJoystick", &J::stickSizeToJoystick, "side of the stick, fraction of the base's side")
        .Field("stickOutDistance", &J::stickOutDistance, "extra reach beyond the rim, fraction of the stick's side")
        .Field("myCanvas", &J::myCanvas, "the canvas whose scale factor converts pixels to canvas units")
        .Field("joystickRT", &J::joystickRT, "the base; the stick sits under it")
        .Field("stickRT", &J::stickRT, "the stick")
        .Method("Activate", &J::Activate)
        .Method("Deactivate", &J::Deactivate)
        .Method("HideJoystick", &J::HideJoystick);
}

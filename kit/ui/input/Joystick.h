#pragma once
// Joystick: the floating on-screen stick that moves the hero. It opens where a finger first
// touches the screen (unless the touch lands on the interface), reports every frame the stick is
// held a direction of length at most 1 (third component 0) to its listeners, and closes when the
// finger lifts, reporting the zero vector once. It lives on a screen-space overlay canvas whose
// world positions are screen pixels; its base and stick are sized from the screen width.
//
// States: inactive (presses ignored), waiting (active, base hidden) and held (base shown, values
// reported each frame). The level hub switches it off and on around holds.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

namespace NorvoKit {

class Joystick : public engine::Component {
public:
    // The listeners' signature: the stick's direction, length at most 1.
    using ValueChange = std::function<void(engine::Vector3 value)>;

    bool ignoreClicksOverObjects = true;
    bool activateOnStart = true;
    bool followInputPosition = false;
    float joystickSizeToScreenWidth = 0.25f;  // side of the base, fraction of the screen width
    float stickSizeToJoystick = 0.5f;         // side of the stick, fraction of the base's side
    float stickOutDistance = 0;               // extra reach beyond the rim, fraction of the stick's side
    engine::Handle<engine::Canvas> myCanvas;
    engine::Handle<engine::RectTransform> joystickRT;
    engine::Handle<engine::RectTransform> stickRT;

    // Run-time state.
    float joystickSize = 0;          // canvas units
    float stickSize = 0;             // canvas units
    float scaleFactor = 1;           // pixels per canvas unit, read at set-up
    engine::Vector3 joystickStartPos;  // the base's centre, screen pixels
    float stickMaxDistance = 0;      // the stick's reach, screen pixels

    // Raised each frame the stick is held, and with the zero vector when it is let go.
    engine::Event<engine::Vector3> OnValueChange;

    // The least reach a stick is given when its settings leave it none (pixels).
    static constexpr float kMinimumReach = 1;

    void Awake() override;
    void Start() override;
    void Update() override;

    bool IsActive() const { return isActive_; }
    void SetIsActive(bool active) { isActive_ = active; }
    bool BeingControlled() const { return beingControlled_; }
    void SetBeingControlled(bool held) { beingControlled_ = held; }

    // Turns input handling on; the next press opens the stick.
    void Activate();
    // When active: lets go of a held stick (hides it, reports zero) and turns input handling off.
    void Deactivate();
    // Opens the stick at a screen position; reports nothing in that frame.
    void ShowJoystick(engine::Vector3 pos);
    // Closes the stick; reports nothing by itself.
    void HideJoystick();

private:
    bool isActive_ = false;
    bool beingControlled_ = false;
    bool reachInvalid_ = false;
};

}  // namespace NorvoKit

#pragma once
// The components of the kit's demo scenes, which exercise kit services on their own:
//   LevelManager - titles the scene with the opened level and completes or fails it from buttons
//   TMDemo       - number keys request slow motion from the time-scale arbiter and take it back
//   CameraFollow - keeps its object at a fixed offset from a target, after every other update
//   JoystickMover - walks its object over the ground the way the on-screen stick points

#include "engine/core/Event.h"
#include "engine/math/Vector.h"
#include "engine/ui/Text.h"
#include "kit/core/LocalizedString.h"

namespace NorvoKit::Demos {

class LevelManager : public engine::Component {
public:
    engine::Handle<engine::Text> levelTitle;
    // "Level {0}" in the selected locale.
    NorvoKit::LocalizedString levelTitleFormat{"KitWidgets", "LevelTitle"};

    // Shows "Level " and the opened level number.
    void Awake() override;
    void CompleteLevel();
    void FailLevel();
};

// Keys 1, 2 and 3 request the time scales 0.1, 0.3 and 0.5 under "alpha1", "alpha2" and
// "alpha3". Our keyboard has no keypad, so F1, F2 and F3 stand for keypad 1, 2 and 3 (each
// removes its request) and 0 stands for keypad 0 (removes every request).
class TMDemo : public engine::Component {
public:
    void Update() override;
};

class CameraFollow : public engine::Component {
public:
    engine::Handle<engine::Transform> target;
    engine::Vector3 offset;

    void Start() override;
    void LateUpdate() override;
};

}  // namespace NorvoKit::Demos

namespace NorvoKit {
class Joystick;
}

namespace NorvoKit::Demos {

// The tutorial demo's hero: while the stick is held it walks at `speed` units per second of game
// time in the stick's direction (screen up is away from the camera), turns to face where it goes,
// and stays inside `area` (half extents on the ground around where it started; 0 for no limit).
class JoystickMover : public engine::Component {
public:
    engine::Handle<Joystick> joystick;  // the scene's joystick when empty
    float speed = 5;
    engine::Vector2 area;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnStick(engine::Vector3 value) { stick_ = value; }
    engine::Handle<Joystick> listenedTo_;
    engine::ListenerId listener_ = 0;
    engine::Vector3 stick_;
    engine::Vector3 origin_;
    bool hasOrigin_ = false;
};

}  // namespace NorvoKit::Demos

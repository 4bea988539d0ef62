#pragma once
// The components of the kit's demo scenes, which exercise kit services on their own:
//   LevelManager - titles the scene with the opened level and completes or fails it from buttons
//   TMDemo       - number keys request slow motion from the time-scale arbiter and take it back
//   CameraFollow - keeps its object at a fixed offset from a target, after every other update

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

#pragma once
// Billboard: turns a world-space widget (an enemy's health bar) to face the way the level
// camera looks, every frame while that camera exists. The camera is the level hub's main camera,
// taken when the billboard first runs.

#include "engine/core/Component.h"

class Billboard : public engine::Component {
public:
    engine::Handle<engine::Transform> cam;

    void Start() override;
    void Update() override;
};

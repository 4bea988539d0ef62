#pragma once
// Animator controller assets: the state machines animators play, loaded from the resource
// store like every data asset, so an animator names its controller by path and game code can
// swap it for another (a weapon's override controller) at run time.
//
//   Hero/HeroController.asset.json:
//     {"type": "Engine.AnimatorController", "parameters": [...], "clips": [...], "layers": [...]}
//   Weapons/BowHero.asset.json:
//     {"type": "Engine.AnimatorOverrideController", "controller": "Hero/HeroController",
//      "overrides": [{"original": "Attack", "clip": {"name": "BowShot", "length": 0.6}}]}
// The sections are those AnimatorController::Read reads; the controller's name is the asset's.

#include <memory>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/JsonBlob.h"
#include "engine/core/Object.h"
#include "engine/data/Asset.h"

namespace engine {

// What an animator can play: a controller, or an override of one. Shared, read-only at run time.
class RuntimeAnimatorController : public Asset {
public:
    // The state machine (for an override, its base's); null when the asset is broken.
    virtual std::shared_ptr<const AnimatorController> Controller() const = 0;
    // The clip replacements, or null for a plain controller.
    virtual std::shared_ptr<const AnimatorOverrideController> Override() const { return nullptr; }
};

class AnimatorControllerAsset : public RuntimeAnimatorController {
public:
    JsonBlob parameters;
    JsonBlob clips;
    JsonBlob layers;

    std::shared_ptr<const AnimatorController> Controller() const override { return controller_; }
    // Uses a controller built in code (tests, tools) instead of the data sections.
    void SetController(std::shared_ptr<const AnimatorController> controller) { controller_ = std::move(controller); }

    // Builds the state machine from the sections once they are loaded.
    void OnEnable() override;

private:
    std::shared_ptr<const AnimatorController> controller_;
};

class AnimatorOverrideControllerAsset : public RuntimeAnimatorController {
public:
    Handle<AnimatorControllerAsset> controller;  // the base state machine
    JsonBlob overrides;                          // [{"original": clip name, "clip": {...}}]

    std::shared_ptr<const AnimatorController> Controller() const override;
    std::shared_ptr<const AnimatorOverrideController> Override() const override { return override_; }
    // Uses an override built in code.
    void SetOverride(std::shared_ptr<const AnimatorOverrideController> o) { override_ = std::move(o); }

    // Builds the override on the base once both are loaded; a missing base is an error.
    void OnEnable() override;

private:
    std::shared_ptr<const AnimatorOverrideController> override_;
};

}  // namespace engine

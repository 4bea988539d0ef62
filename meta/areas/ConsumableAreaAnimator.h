#pragma once
// The look of a consumable area: a frame whose colour blends when the player enters or leaves and
// when the area is maxed out, an indicator that pops up while the player can pay the rest of the
// level, a requirement panel that gives way to a maximum-level panel, and, in the fill variant, a
// fill bar and the remaining amount of the level's first requirement.
//
// An area stands in the world, so its frame, bar and text may be world shapes as well as
// interface widgets; each is named by its object: the frame carries a `UI.Image` or an
// `Engine.ShapeRenderer` (its colour blends), the bar a `UI.Image` (its fill amount) or any world
// shape (scaled along x), the text a `UI.Text` or an `Engine.WorldText`.

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "kit/tween/ScaleMotion.h"
#include "meta/areas/ConsumableArea.h"

class ConsumableAreaBaseAnimator : public engine::Component {
public:
    // Seconds of game time a frame colour change takes.
    static constexpr float kColorBlend = 0.15f;

    engine::Color enterColor = engine::Color::White();
    engine::Color exitColor = engine::Color::White();
    engine::Color maxLevelColor = engine::Color::White();
    engine::Handle<engine::GameObject> frameImg;
    engine::Handle<NorvoKit::ScaleMotionControl> fulfillmentIndicator;
    engine::Handle<engine::GameObject> requirementContainer;
    engine::Handle<engine::GameObject> maxLevelContainer;
    engine::RoutineHandle switchingFrameColorEnum;
    engine::RoutineHandle animatingIEnum;
    engine::Handle<ConsumableArea> consumableArea;
    Requirement* currLvlRequirement = nullptr;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Runs one step animation unless one runs; steps arriving meanwhile are dropped.
    void StartAnimation();
    // Blends the frame from its colour to `targetColor` over 0.15 s of game time.
    void SwitchFrameColor(engine::Color targetColor);
    bool IsAnimating() const { return animatingIEnum.IsValid(); }

    virtual engine::Routine Animating();
    virtual engine::Routine UpdatingUI();
    virtual void UpdateUI() {}
    virtual void OnLevelStarted();
    virtual void OnStepCompleted() { StartAnimation(); }
    virtual void OnLevelCompleted() {}
    virtual void OnMaxLevelReached();
    virtual void OnEntered() { SwitchFrameColor(enterColor); }
    virtual void OnExited() { SwitchFrameColor(exitColor); }
    virtual void OnRequirementsFulfilled();
    virtual void OnRequirementsUnFulfilled();

    // The frame's colour (white without a frame).
    engine::Color FrameColor() const;
    void SetFrameColor(engine::Color c);

private:
    engine::Routine RunStep();
    engine::Routine BlendFrame(engine::Color from, engine::Color to);
    engine::Handle<ConsumableArea> listened_;
};

class ConsumbaleAreaFillAnimator : public ConsumableAreaBaseAnimator {
public:
    engine::Handle<engine::GameObject> remainingRequirementTxt;
    engine::Handle<engine::GameObject> fillBar;
    float fillAmount = 0;  // the shown fill, 0..1

    engine::Routine UpdatingUI() override;
    void UpdateUI() override;
};

#pragma once
// Scale animations of screens and scene objects. MotionBase describes one eased motion (delay,
// duration, easing, designer-wired start and end events) that runs as a routine on a host
// component; ScaleMotion scales a transform to a target local scale with it. ScaleMotionControl
// shows and hides its object with a pair of them (crate and reward labels, consumable areas).
// All times are game seconds.

#include <stdexcept>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "kit/tween/MotionEquations.h"

namespace NorvoKit {

class MotionBase {
public:
    MotionBase() = default;
    MotionBase(float delay, float duration, EasingType motionType, bool motionTargetIsObjectInitialValue)
        : Delay(delay), Duration(duration), MotionType(std::move(motionType)),
          MotionTargetIsObjectInitialValue(motionTargetIsObjectInitialValue) {}
    virtual ~MotionBase() = default;

    // Plays the motion; throws std::logic_error("Motion was not initialized.") before Initialize.
    virtual void Play(bool immediate) = 0;
    // Stops the running motion where it is; throws before Initialize.
    virtual void Stop();
    bool IsPlaying() const { return isPlaying; }

    float Delay = 0;     // game seconds before the motion starts
    float Duration = 0;  // game seconds
    EasingType MotionType;
    bool MotionTargetIsObjectInitialValue = false;  // the target is read from the object at set-up
    engine::Event<> onStarted;
    engine::Event<> onEnded;

    bool isInitialized = false;
    bool isPlaying = false;
    engine::Handle<engine::Component> player;
    engine::RoutineHandle motionEnumerator;

protected:
    void RequireInitialized() const {
        if (!isInitialized) throw std::logic_error("Motion was not initialized.");
    }
};

class ScaleMotion : public MotionBase {
public:
    ScaleMotion() = default;
    ScaleMotion(float delay, float duration, EasingType motionType, bool motionTargetIsObjectInitialValue,
                engine::Vector3 targetScale)
        : MotionBase(delay, duration, std::move(motionType), motionTargetIsObjectInitialValue),
          TargetScale(targetScale) {}

    // Binds the host and the transform; with MotionTargetIsObjectInitialValue the target becomes its current scale.
    void Initialize(engine::Component* motionPlayer, engine::Transform* motionTransform);
    void Play(bool immediate) override;

    engine::Vector3 TargetScale{1, 1, 1};
    engine::Handle<engine::Transform> transform;

private:
    engine::Routine Motion();
};

class ScaleMotionControl : public engine::Component {
public:
    void Awake() override;
    // Activates the object when needed and scales it in.
    void Show(bool immediate);
    // Scales it out; the object stays active.
    void Hide(bool immediate);
    void SwitchVisibility(bool immediate) { isVisible ? Hide(immediate) : Show(immediate); }

    bool prewarm = true;
    bool startVisible = false;
    ScaleMotion showMotion;
    ScaleMotion hideMotion;
    bool isVisible = false;
};

}  // namespace NorvoKit

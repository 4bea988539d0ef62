#pragma once
// ObjectMotion: an endlessly repeating eased cycle on its own component (pulsing purchase
// buttons, bobbing lock icons, objects travelling between two places). Each cycle waits a random
// delay, then runs `cycleDuration` seconds of easing; PingPong flips the direction every cycle,
// Loop restarts it, any other mode plays one cycle. Disabling the object ends it; enabling it
// replays from the first cycle when `playOnEnable`. ScaleToScaleMotion pulses between two
// scales; TransToTransMotion travels between two placed transforms.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "kit/core/Ranges.h"
#include "kit/tween/MotionEquations.h"

namespace NorvoKit {

// How a cycle repeats (the numbers designers know from animation clips).
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

class ObjectMotion : public engine::Component {
public:
    void OnEnable() override;
    // Starts from the first cycle (or, on an inactive object, once it is enabled).
    void Play();
    // Ends the cycles; the object keeps its current state.
    void Stop();
    bool IsPlaying() const { return isPlaying; }
    void SetPlayOnEnable(bool active) { playOnEnable = active; }
    // Applies eased progress t of a cycle (not clamped), reversed when `inverted`.
    virtual void ApplyMotion(float t, bool inverted) { (void)t; (void)inverted; }
    // Puts the object back as it was found.
    virtual void GoToNormalState() {}

    bool playOnEnable = true;
    bool useUnscaledTime = false;
    WrapMode wrapMode = WrapMode::PingPong;
    EasingType easingType{MotionType::EaseInOut, EasingEquationsParameters()};
    float cycleDuration = 0.5f;
    FloatRange firstCycleDelay;
    FloatRange newCyclesDelay;
    engine::RoutineHandle motionEnum;
    bool isPlaying = false;

private:
    engine::Routine Cycle(float delay, bool inverted);
    double Now() const;
};

class ScaleToScaleMotion : public ObjectMotion {
public:
    void Awake() override { SetUp(); }
    void ApplyMotion(float t, bool inverted) override;
    void GoToNormalState() override;

    engine::Vector3 scaleA{1, 1, 1};
    engine::Vector3 scaleB{1.1f, 1.1f, 1.1f};
    engine::Vector3 normalLocalScale{1, 1, 1};
    bool initialized = false;

private:
    void SetUp();
};

class TransToTransMotion : public ObjectMotion {
public:
    void OnEnable() override;
    void ApplyMotion(float t, bool inverted) override;

    engine::Handle<engine::Transform> pointA;
    engine::Handle<engine::Transform> pointB;
    bool controlPosition = true;
    bool controlScale = true;
    bool controlRotation = true;
};

}  // namespace NorvoKit

#pragma once
// The typed tweens: a float, a 3-vector, a rotation, a colour, and a UI rectangle moved onto
// another. Each applies eased progress in its Scrub (the value ones keep the current value for
// their listeners to read, not clamped, so back and elastic curves overshoot), and Construct
// prepares a new run: start, target, duration and host, with every event listener removed.

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"
#include "engine/ui/RectTransform.h"
#include "kit/tween/QTween.h"

namespace NorvoKit::QTweeners {

// A float from a start to a target; its own value listener, given at construction, hears every
// step and survives ResetEvents.
class QTweenFloat : public QTweenOf<QTweenFloat> {
public:
    explicit QTweenFloat(std::function<void(float)> listener);
    void Construct(float start, float target, float runDuration, QTweenPlayer* host);
    float CurValue = 0;
    float startValue = 0;
    float targetValue = 0;
    TweenEvent<float> onFloatUpdated;

protected:
    void Scrub(float t) override;
};

class QTweenVector3 : public QTweenOf<QTweenVector3> {
public:
    void Construct(engine::Vector3 start, engine::Vector3 target, float runDuration, QTweenPlayer* host);
    // Runs again from `start` to `target` over `runDuration` with the host, the written object and
    // the listeners of the last run (none is removed or added), stopping a run in progress; the
    // first step runs at once, as in Play. For a caller that replays one tween with the same
    // listeners many times a second (a character's knock-back): a factory call clears the events
    // and adds them again.
    void Replay(engine::Vector3 start, engine::Vector3 target, float runDuration);
    engine::Vector3 CurValue;
    engine::Vector3 startValue;
    engine::Vector3 targetValue;

protected:
    void Scrub(float t) override { CurValue = engine::Vector3::LerpUnclamped(startValue, targetValue, t); }
};

class QTweenQuaternion : public QTweenOf<QTweenQuaternion> {
public:
    void Construct(engine::Quaternion start, engine::Quaternion target, float runDuration, QTweenPlayer* host);
    engine::Quaternion CurValue;
    engine::Quaternion startValue;
    engine::Quaternion targetValue;

protected:
    void Scrub(float t) override { CurValue = engine::Quaternion::LerpUnclamped(startValue, targetValue, t); }
};

class QTweenColor : public QTweenOf<QTweenColor> {
public:
    void Construct(engine::Color start, engine::Color target, float runDuration, QTweenPlayer* host);
    engine::Color CurColor;
    engine::Color startColor;
    engine::Color targetColor;

protected:
    void Scrub(float t) override;
};

// Moves one UI rectangle onto another: size, world position (pivot-corrected), local scale and
// world rotation, following the target while it moves.
class QTweenRect : public QTweenOf<QTweenRect> {
public:
    void Construct(engine::RectTransform* movingRect, engine::RectTransform* targetRect, float runDuration,
                   QTweenPlayer* host);
    engine::Handle<engine::RectTransform> myRT;
    engine::Handle<engine::RectTransform> targetRT;
    engine::Vector2 targetSize;
    engine::Vector2 startSizeDelta;
    engine::Vector3 startPosition;
    engine::Vector3 startLocalScale;
    engine::Quaternion startRotation;
    engine::Vector3 positionDiff;

protected:
    void Scrub(float t) override;
};

}  // namespace NorvoKit::QTweeners

/*
 * Stores the two ends of a run and computes the value between them. Construct records start and
 * target and passes duration and host to SetUp; Scrub then receives eased progress and blends.
 * Vector, rotation and colour tweens leave the result in a field for listeners, the float also
 * sends it to its own event, and the rectangle tween writes straight into the rectangle it moves.
 */
#include "kit/tween/QTweens.h"

#include "engine/core/Log.h"
#include "kit/tween/QTweener.h"
#include "kit/tween/RectPlacement.h"

namespace NorvoKit::QTweeners {

QTweenFloat::QTweenFloat(std::function<void(float)> listener) { onFloatUpdated.AddListener(std::move(listener)); }

void QTweenFloat::Construct(float start, float target, float runDuration, QTweenPlayer* host) {
    startValue = start;
    targetValue = target;
    SetUp(runDuration, host);
}

// Progress may pass 1 on overshooting curves: from 10 to 20, t = 1.1 gives 21.
void QTweenFloat::Scrub(float t) {
    CurValue = startValue + (targetValue - startValue) * t;
    onFloatUpdated.Invoke(CurValue);
}

void QTweenVector3::Construct(engine::Vector3 start, engine::Vector3 target, float runDuration, QTweenPlayer* host) {
    startValue = start;
    targetValue = target;
    SetUp(runDuration, host);
}

// Bypasses SetUp, which is what keeps host and listeners. The new ends are stored before PlayTween
// because the run it starts reads them.
void QTweenVector3::Replay(engine::Vector3 start, engine::Vector3 target, float runDuration) {
    startValue = start;
    targetValue = target;
    duration = runDuration;
    QTweener::PlayTween(this);
}

void QTweenQuaternion::Construct(engine::Quaternion start, engine::Quaternion target, float runDuration,
                                 QTweenPlayer* host) {
    startValue = start;
    targetValue = target;
    SetUp(runDuration, host);
}

void QTweenColor::Construct(engine::Color start, engine::Color target, float runDuration, QTweenPlayer* host) {
    startColor = start;
    targetColor = target;
    SetUp(runDuration, host);
}

void QTweenColor::Scrub(float t) {
    CurColor = {startColor.r + (targetColor.r - startColor.r) * t, startColor.g + (targetColor.g - startColor.g) * t,
                startColor.b + (targetColor.b - startColor.b) * t, startColor.a + (targetColor.a - startColor.a) * t};
}

void QTweenRect::Construct(engine::RectTransform* movingRect, engine::RectTransform* targetRect, float runDuration,
                           QTweenPlayer* host) {
    // Leaves before SetUp, so rectangles and duration of an earlier run remain; the caller must
    // not play the tween after this.
    if (!movingRect) {
        engine::Log::Error("You're trying to construct a tween with a null rect transform.");
        return;
    }
    myRT = movingRect;
    targetRT = targetRect;
    SetUp(runDuration, host);
    SetTarget(movingRect);
    // Brings the layout up to date before size and position are read below.
    movingRect->SyncChain();
    targetSize = {};
    positionDiff = {};
    if (targetRect) {
        targetRect->SyncChain();
        targetSize = {targetRect->Width(), targetRect->Height()};
        const float scaleX = movingRect->LossyScale().x;
        // Offset between the two pivots once the sizes match. With pivot x 0.5 against 0, a target
        // width of 200 and scale 1, it is 100, which lines up the left edges.
        positionDiff = {(movingRect->pivot.x - targetRect->pivot.x) * targetSize.x * scaleX,
                        (movingRect->pivot.y - targetRect->pivot.y) * targetSize.y * scaleX, 0};
    }
    startSizeDelta = movingRect->sizeDelta;
    startPosition = movingRect->Position();
    startLocalScale = movingRect->LocalScale();
    startRotation = movingRect->Rotation();
}

void QTweenRect::Scrub(float t) {
    engine::RectTransform* rect = myRT.Get();
    engine::RectTransform* goal = targetRT.Get();
    // If either rectangle is gone, the step changes nothing.
    if (!rect || !goal) return;
    goal->SyncChain();  // the target may have moved since the last step
    // sizeDelta equals the real size only while the minimum and maximum anchors coincide, so the
    // moving rectangle needs such anchors to end at the target's size.
    rect->sizeDelta = engine::Vector2::LerpUnclamped(startSizeDelta, targetSize, t);
    // The goal's position is read afresh at each step, while positionDiff and targetSize stay as
    // Construct measured them.
    RectPlacement::SetPosition(*rect, engine::Vector3::LerpUnclamped(startPosition, goal->Position() + positionDiff, t));
    rect->SetLocalScale(engine::Vector3::LerpUnclamped(startLocalScale, goal->LocalScale(), t));
    rect->SetRotation(engine::Quaternion::LerpUnclamped(startRotation, goal->Rotation(), t));
}

}  // namespace NorvoKit::QTweeners

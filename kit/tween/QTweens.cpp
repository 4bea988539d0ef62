#include "kit/tween/QTweens.h"

#include "engine/core/Log.h"
#include "kit/tween/TweenUiSeam.h"

namespace NorvoKit::QTweeners {

TweenUiSeam& TweenUiSeam::Current() {
    static TweenUiSeam seam;
    return seam;
}

QTweenFloat::QTweenFloat(std::function<void(float)> listener) { onFloatUpdated.AddListener(std::move(listener)); }

void QTweenFloat::Construct(float start, float target, float runDuration, QTweenPlayer* host) {
    startValue = start;
    targetValue = target;
    SetUp(runDuration, host);
}

void QTweenFloat::Scrub(float t) {
    CurValue = startValue + (targetValue - startValue) * t;
    onFloatUpdated.Invoke(CurValue);
}

void QTweenVector3::Construct(engine::Vector3 start, engine::Vector3 target, float runDuration, QTweenPlayer* host) {
    startValue = start;
    targetValue = target;
    SetUp(runDuration, host);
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

void QTweenRect::Construct(engine::Transform* movingRect, engine::Transform* targetRect, float runDuration,
                           QTweenPlayer* host) {
    if (!movingRect) {
        engine::Log::Error("You're trying to construct a tween with a null rect transform.");
        return;
    }
    const TweenUiSeam& ui = TweenUiSeam::Current();
    if (!ui.HasRects()) {
        engine::Log::Error("QTweenRect: no UI module has installed its rectangle access; the rect tween cannot run.");
        return;
    }
    myRT = movingRect;
    targetRT = targetRect;
    SetUp(runDuration, host);
    SetTarget(movingRect);
    hasTarget = true;
    targetSize = targetRect ? ui.rectSize(*targetRect) : engine::Vector2{};
    startSizeDelta = ui.rectSizeDelta(*movingRect);
    startPosition = movingRect->Position();
    startLocalScale = movingRect->LocalScale();
    startRotation = movingRect->Rotation();
    if (targetRect) {
        const engine::Vector2 myPivot = ui.rectPivot(*movingRect);
        const engine::Vector2 targetPivot = ui.rectPivot(*targetRect);
        const float scaleX = movingRect->LossyScale().x;
        positionDiff = {(myPivot.x - targetPivot.x) * targetSize.x * scaleX,
                        (myPivot.y - targetPivot.y) * targetSize.y * scaleX, 0};
    }
}

void QTweenRect::Scrub(float t) {
    engine::Transform* rect = myRT.Get();
    engine::Transform* goal = targetRT.Get();
    const TweenUiSeam& ui = TweenUiSeam::Current();
    if (!rect || !goal || !ui.HasRects()) return;
    ui.setRectSizeDelta(*rect, engine::Vector2::LerpUnclamped(startSizeDelta, targetSize, t));
    rect->SetPosition(engine::Vector3::LerpUnclamped(startPosition, goal->Position() + positionDiff, t));
    rect->SetLocalScale(engine::Vector3::LerpUnclamped(startLocalScale, goal->LocalScale(), t));
    rect->SetRotation(engine::Quaternion::LerpUnclamped(startRotation, goal->Rotation(), t));
}

}  // namespace NorvoKit::QTweeners

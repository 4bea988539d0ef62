#pragma once
// QTweenerExtentions: the tween factories as shortcuts on the value they animate, so a call
// reads as "this transform, scale to". Each forwards to the QTweener factory of the same kind.
// A UI rectangle is a Transform, so the transform shortcuts serve rectangles too.

#include "kit/tween/QTweener.h"

namespace NorvoKit::QTweeners {

class QTweenerExtentions {
public:
    using V3 = engine::Vector3;
    static QTweenVector3* QTweenScale(engine::Transform* t, QTweenVector3* tween, V3 target, float duration,
                                      QTweenPlayer* player = nullptr) {
        return QTweener::Scale(tween, t, target, duration, player);
    }
    static QTweenVector3* QTweenMove(engine::Transform* t, QTweenVector3* tween, V3 target, float duration,
                                     QTweenPlayer* player = nullptr) {
        return QTweener::Move(tween, t, target, duration, player);
    }
    static QTweenVector3* QTweenMoveLocal(engine::Transform* t, QTweenVector3* tween, V3 target, float duration,
                                          QTweenPlayer* player = nullptr) {
        return QTweener::MoveLocal(tween, t, target, duration, player);
    }
    static QTweenQuaternion* QTweenRotate(engine::Transform* t, QTweenQuaternion* tween, engine::Quaternion target,
                                          float duration, QTweenPlayer* player = nullptr) {
        return QTweener::Rotate(tween, t, target, duration, player);
    }
    static QTweenQuaternion* QTweenRotateLocal(engine::Transform* t, QTweenQuaternion* tween,
                                               engine::Quaternion target, float duration,
                                               QTweenPlayer* player = nullptr) {
        return QTweener::RotateLocal(tween, t, target, duration, player);
    }
    static QTweenVector3* QTweenEuler(engine::Transform* t, QTweenVector3* tween, V3 target, float duration,
                                      QTweenPlayer* player = nullptr) {
        return QTweener::Euler(tween, t, target, duration, player);
    }
    static QTweenVector3* QTweenEulerLocal(engine::Transform* t, QTweenVector3* tween, V3 target, float duration,
                                           QTweenPlayer* player = nullptr) {
        return QTweener::EulerLocal(tween, t, target, duration, player);
    }
    // A UI rectangle onto another.
    static QTweenRect* QTweenAdaptRect(engine::RectTransform* rt, QTweenRect* tween, engine::RectTransform* target,
                                       float duration, QTweenPlayer* player = nullptr) {
        return QTweener::RTAdaptRect(tween, rt, target, duration, player);
    }
    // An image's colour.
    static QTweeners::QTweenColor* QTweenImageColor(engine::UiImage* image, QTweeners::QTweenColor* tween, engine::Color target,
                                         float duration, QTweenPlayer* player = nullptr) {
        return QTweener::ChangeImageColor(tween, image, target, duration, player);
    }
    // A colour from `start`, read by the caller's listeners.
    static QTweeners::QTweenColor* QTweenColor(engine::Color start, QTweeners::QTweenColor* tween, engine::Color target,
                                    float duration, QTweenPlayer* player = nullptr) {
        return QTweener::ChangeColor(tween, start, target, duration, player);
    }
    // A float from `start`.
    static QTweenFloat* QTweenChange(float start, QTweenFloat* tween, float target, float duration,
                                     QTweenPlayer* player = nullptr) {
        return QTweener::FloatChange(tween, start, target, duration, player);
    }
};

}  // namespace NorvoKit::QTweeners

#pragma once
// QTweener: the entry to the tween engine. It owns the process-wide tween host (the object
// "QTweenPlayer", made at launch, surviving scene loads) and one factory per common animation. A
// factory takes the caller's tween (or null: it then lends one from a pool), fills it from the
// target's current state, attaches the listener that writes each step into the target, plays it
// and returns it, so the caller can chain settings on it and keep it for the next call. Each
// factory removes the tween's earlier listeners first, so listeners added after the call belong
// to that one run. `player` null means the process-wide host.
//
// Ownership: a tween passed in stays the caller's. A tween lent for a null argument belongs to
// the factory's pool and goes back to it when its run ends (completed, stopped, or dropped with
// its host or target): use the returned pointer for chaining and inside its own listeners only.

#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "kit/tween/QTweenPlayer.h"
#include "kit/tween/QTweens.h"

namespace NorvoKit::QTweeners {

class QTweener {
public:
    // The process-wide host, made by Initialize.
    static engine::Handle<QTweenPlayer> tweenPlayer;

    // Launch hook (before the first scene loads): makes the process-wide host.
    static void Initialize();
    // Plays a prepared tween: stops its running run first, and gives it the process-wide host when it has none.
    static void PlayTween(QTween* tween);

    // A float from `value` to `target`; refuses a null tween (its value listener comes with it).
    static QTweenFloat* FloatChange(QTweenFloat* tween, float value, float target, float duration,
                                    QTweenPlayer* player = nullptr);
    // A colour the caller reads from its own listeners (CurColor); writes nothing by itself.
    static QTweenColor* ChangeColor(QTweenColor* tween, engine::Color color, engine::Color target, float duration,
                                    QTweenPlayer* player = nullptr);
    // Transform animations: local scale, world and local position, world and local Euler angles
    // (degrees, each axis on its own), world and local rotation. A UI rectangle is a transform;
    // moving one keeps its anchored position in step, so the layout does not undo the move.
    static QTweenVector3* Scale(QTweenVector3* tween, engine::Transform* trans, engine::Vector3 target, float duration,
                                QTweenPlayer* player = nullptr);
    static QTweenVector3* Move(QTweenVector3* tween, engine::Transform* trans, engine::Vector3 target, float duration,
                               QTweenPlayer* player = nullptr);
    static QTweenVector3* MoveLocal(QTweenVector3* tween, engine::Transform* trans, engine::Vector3 target,
                                    float duration, QTweenPlayer* player = nullptr);
    static QTweenVector3* Euler(QTweenVector3* tween, engine::Transform* trans, engine::Vector3 target, float duration,
                                QTweenPlayer* player = nullptr);
    static QTweenVector3* EulerLocal(QTweenVector3* tween, engine::Transform* trans, engine::Vector3 target,
                                     float duration, QTweenPlayer* player = nullptr);
    static QTweenQuaternion* Rotate(QTweenQuaternion* tween, engine::Transform* trans, engine::Quaternion target,
                                    float duration, QTweenPlayer* player = nullptr);
    static QTweenQuaternion* RotateLocal(QTweenQuaternion* tween, engine::Transform* trans, engine::Quaternion target,
                                         float duration, QTweenPlayer* player = nullptr);
    // UI: a rectangle onto another (size, pivot-corrected position, scale, rotation; a moving
    // target is followed), an image's colour.
    static QTweenRect* RTAdaptRect(QTweenRect* tween, engine::RectTransform* rt, engine::RectTransform* targetRT,
                                   float duration, QTweenPlayer* player = nullptr);
    static QTweenColor* ChangeImageColor(QTweenColor* tween, engine::UiImage* image, engine::Color target,
                                         float duration, QTweenPlayer* player = nullptr);

    // Tweens lent for null arguments that are out on a run (for tests and statistics).
    static size_t LentCount();
};

}  // namespace NorvoKit::QTweeners

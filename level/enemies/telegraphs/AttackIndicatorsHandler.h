#pragma once
// Ground telegraphs: before an enemy's area strike lands, the floor shows where it will hit, a
// circle for slams, leaps, explosions, summons and lobbed projectiles, a line for dashes. One
// AttackIndicatorsHandler per level keeps a pool of each; a telegraph grows in when requested and
// shrinks out when released, and only then goes back to its pool. The grow and shrink scale the
// whole telegraph object in game time, so a pause freezes them as they are.

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/fx/LineRenderer.h"
#include "engine/math/Vector.h"
#include "kit/pools/DynamicPool.h"

// What the circle and the line share: the grow-in and shrink-out of the telegraph object.
class AttackIndicator : public engine::Component {
public:
    float showingDuration = 0.15f;  // seconds of the grow-in
    float hidingDuration = 0.15f;   // seconds of the shrink-out
    engine::RoutineHandle motionIE;

    // Stops a running grow or shrink; then either runs endAction at once (immediate, the scale
    // stays) or scales the object 0 to 1 (show) or 1 to 0 (hide) and runs endAction at the end.
    void ChangeVisibility(bool isVisible, std::function<void()> endAction, bool immediate);
    // True while a grow or shrink runs.
    bool IsMoving() const { return motionIE.IsValid(); }

private:
    uint64_t motionSerial_ = 0;  // one per started motion
    uint64_t endedSerial_ = 0;   // the last motion that reached its end
};

// A circle on the ground; its radius sits on the graphic's own scale, so the telegraph's grow and
// shrink multiply it.
class CircularAttackIndicator : public AttackIndicator {
public:
    engine::Handle<engine::Transform> circleGraphicTransform;

    // Places the telegraph at pos; the graphic's local scale becomes (radius, radius, radius).
    void Initialize(engine::Vector3 pos, float radius);
};

// A two-point line on the ground (the dash's path).
class LinearAttackIndicator : public AttackIndicator {
public:
    engine::Handle<engine::LineRenderer> lineRenderer;

    // Point 0 at startPos, point 1 at endPos, both widths `width`.
    void Initialize(engine::Vector3 startPos, engine::Vector3 endPos, float width);
    void SetStartPosition(engine::Vector3 pos);
    void SetEndPosition(engine::Vector3 pos);
};

class AttackIndicatorsHandler : public engine::Component {
public:
    // The latest handler created (null once it is gone).
    static engine::Handle<AttackIndicatorsHandler> Instance;

    NorvoKit::DynamicPool<CircularAttackIndicator> circularAttackIndicatorPool;
    NorvoKit::DynamicPool<LinearAttackIndicator> linearAttackIndicatorPool;

    void Awake() override;
    void OnDestroy() override;

    // A circle from the pool (switched on, left under its holder) at pos with that radius,
    // growing in; null when the pool has none to give. The caller releases it exactly once.
    CircularAttackIndicator* RequestCircularIndicator(engine::Vector3 pos, float radius);
    // Shrinks the circle out, then gives it back to its pool.
    void ReleaseCircularIndicator(CircularAttackIndicator* indicator);
    // A line from startPos to endPos of that width, growing in; null when the pool has none.
    LinearAttackIndicator* RequestLinearIndicator(engine::Vector3 startPos, engine::Vector3 endPos, float width);
    // Shrinks the line out, then gives it back to its pool.
    void ReleaseLinearIndicator(LinearAttackIndicator* indicator);
};

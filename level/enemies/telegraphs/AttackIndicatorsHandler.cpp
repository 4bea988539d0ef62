/*
 * Hands out pooled circles and lines and animates their size. A request takes a unit from its
 * pool, gives it its shape and then starts the grow through ChangeVisibility; a release starts the
 * shrink, whose end action returns the unit to the pool. Shape and animation stay apart:
 * Initialize sets the circle's place and graphic or the line's points, while ChangeVisibility
 * writes only the scale of the telegraph's own object.
 */
#include "level/enemies/telegraphs/AttackIndicatorsHandler.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "kit/core/CompactRoutines.h"

engine::Handle<AttackIndicatorsHandler> AttackIndicatorsHandler::Instance;

void AttackIndicator::ChangeVisibility(bool isVisible, std::function<void()> endAction, bool immediate) {
    // One motion at a time: an old routine left running would write the same scale as the new one.
    if (motionIE.IsValid()) StopRoutine(motionIE);
    motionIE = {};
    if (immediate) {
        if (endAction) endAction();
        return;
    }
    const float duration = isVisible ? showingDuration : hidingDuration;
    // The ends are fixed rather than read from the current scale, so a hide during the grow starts
    // from full size.
    const float from = isVisible ? 0.0f : 1.0f;
    const float to = isVisible ? 1.0f : 0.0f;
    engine::Transform* self = GetTransform();
    // The routine may end inside StartCompactRoutine (a zero duration); its handle is kept only
    // while it still runs, so IsMoving never reports a finished motion.
    // The callables live in the routine's own (reused) frame: a telegraph shown and hidden per
    // strike allocates nothing.
    const uint64_t serial = ++motionSerial_;
    // If the seventh motion ends inside this call, its end lambda has already set endedSerial_ to
    // 7, which equals serial, and the handle is not stored below. If it is still running,
    // endedSerial_ holds an earlier number and the handle is kept.
    engine::RoutineHandle started = StartRoutine(NorvoKit::CompactRoutines::CompactRoutineOf(
        0, duration,
        [self, from, to](float t) {
            // A hide at t = 0.25 gives 1 + (0 - 1) * 0.25 = 0.75; the clamp keeps the scale
            // between 0 and 1.
            const float s = from + (to - from) * std::clamp(t, 0.0f, 1.0f);
            self->SetLocalScale({s, s, s});
        },
        [self, from] { self->SetLocalScale({from, from, from}); },
        [this, self, to, serial, endAction = std::move(endAction)]() mutable {
            self->SetLocalScale({to, to, to});
            endedSerial_ = serial;
            // Cleared before endAction, so that IsMoving is already false there and a motion that
            // endAction starts keeps its own handle.
            motionIE = {};
            if (endAction) endAction();
        }));
    if (endedSerial_ != serial) motionIE = started;
}

void CircularAttackIndicator::Initialize(engine::Vector3 pos, float radius) {
    GetTransform()->SetPosition(pos);
    // With radius 3 and a grow that is half done, the circle shows at 3 * 0.5 = 1.5.
    if (engine::Transform* graphic = circleGraphicTransform.Get()) graphic->SetLocalScale({radius, radius, radius});
}

void LinearAttackIndicator::Initialize(engine::Vector3 startPos, engine::Vector3 endPos, float width) {
    engine::LineRenderer* line = lineRenderer.Get();
    if (!line) return;
    // The count comes first, so that points 0 and 1 exist when they are written.
    line->line.SetPositionCount(2);
    line->line.SetPosition(0, startPos);
    line->line.SetPosition(1, endPos);
    line->line.startWidth = width;
    line->line.endWidth = width;
}

void LinearAttackIndicator::SetStartPosition(engine::Vector3 pos) {
    if (engine::LineRenderer* line = lineRenderer.Get()) line->line.SetPosition(0, pos);
}

void LinearAttackIndicator::SetEndPosition(engine::Vector3 pos) {
    if (engine::LineRenderer* line = lineRenderer.Get()) line->line.SetPosition(1, pos);
}

void AttackIndicatorsHandler::Awake() {
    Instance = this;
    circularAttackIndicatorPool.Initialize();
    linearAttackIndicatorPool.Initialize();
}

void AttackIndicatorsHandler::OnDestroy() {
    // When a newer handler has taken over Instance, the end of the older one must not clear it.
    if (Instance.Get() == this) Instance = nullptr;
}

CircularAttackIndicator* AttackIndicatorsHandler::RequestCircularIndicator(engine::Vector3 pos, float radius) {
    CircularAttackIndicator* indicator = circularAttackIndicatorPool.RequestUnit(nullptr, true, false).Get();
    if (!indicator) return nullptr;
    // A reused circle still has its last position and radius, so it is placed before it starts to
    // grow.
    indicator->Initialize(pos, radius);
    indicator->ChangeVisibility(true, {}, false);
    return indicator;
}

void AttackIndicatorsHandler::ReleaseCircularIndicator(CircularAttackIndicator* indicator) {
    // A telegraph already back in its pool (switched off) has nothing to shrink.
    if (!indicator || !indicator->IsActiveAndEnabled()) return;
    engine::Handle<CircularAttackIndicator> unit(indicator);
    engine::Handle<AttackIndicatorsHandler> self(this);
    // Called after the shrink, when the handler may be gone: a captured raw pointer would dangle,
    // while the handle reads null and the release is skipped.
    indicator->ChangeVisibility(false, [self, unit] {
        if (AttackIndicatorsHandler* handler = self.Get()) handler->circularAttackIndicatorPool.ReleaseUnit(unit, false);
    }, false);
}

LinearAttackIndicator* AttackIndicatorsHandler::RequestLinearIndicator(engine::Vector3 startPos, engine::Vector3 endPos,
                                                                      float width) {
    LinearAttackIndicator* indicator = linearAttackIndicatorPool.RequestUnit(nullptr, true, false).Get();
    if (!indicator) return nullptr;
    // Both ends go straight into the line's points; unlike the circle's, the telegraph's own
    // transform is not moved.
    indicator->Initialize(startPos, endPos, width);
    indicator->ChangeVisibility(true, {}, false);
    return indicator;
}

void AttackIndicatorsHandler::ReleaseLinearIndicator(LinearAttackIndicator* indicator) {
    if (!indicator || !indicator->IsActiveAndEnabled()) return;
    engine::Handle<LinearAttackIndicator> unit(indicator);
    engine::Handle<AttackIndicatorsHandler> self(this);
    indicator->ChangeVisibility(false, [self, unit] {
        if (AttackIndicatorsHandler* handler = self.Get()) handler->linearAttackIndicatorPool.ReleaseUnit(unit, false);
    }, false);
}

ENGINE_REGISTER(NorvoKit::DynamicPool<CircularAttackIndicator>) {
    NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.CircularAttackIndicator");
}
ENGINE_REGISTER(NorvoKit::DynamicPool<LinearAttackIndicator>) {
    NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.LinearAttackIndicator");
}

// The durations are declared once here, and the circle and the line name AttackIndicator as their
// base. motionIE is run-time state and is not registered.
ENGINE_REGISTER(AttackIndicator) {
    type.Name("AttackIndicator")
        .Base<engine::Component>()
        .Field("showingDuration", &AttackIndicator::showingDuration, "seconds of the grow-in")
        .Field("hidingDuration", &AttackIndicator::hidingDuration, "seconds of the shrink-out");
}

ENGINE_REGISTER(CircularAttackIndicator) {
    type.Name("CircularAttackIndicator")
        .Base<AttackIndicator>()
        .Field("circleGraphicTransform", &CircularAttackIndicator::circleGraphicTransform,
               "the circle graphic; its scale is the radius");
}

ENGINE_REGISTER(LinearAttackIndicator) {
    type.Name("LinearAttackIndicator")
        .Base<AttackIndicator>()
        .Field("lineRenderer", &LinearAttackIndicator::lineRenderer, "the two-point line");
}

ENGINE_REGISTER(AttackIndicatorsHandler) {
    type.Name("AttackIndicatorsHandler")
        .Base<engine::Component>()
        .Field("circularAttackIndicatorPool", &AttackIndicatorsHandler::circularAttackIndicatorPool, "the circles")
        .Field("linearAttackIndicatorPool", &AttackIndicatorsHandler::linearAttackIndicatorPool, "the lines");
}

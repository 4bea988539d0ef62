/*
 * Runs each eased cycle as its own routine: it waits out a delay, passes eased progress to
 * ApplyMotion once a frame, then starts the routine of the next cycle if the wrap mode repeats.
 * motionEnum holds the newest routine, so Play and Stop have a single handle to cancel. The
 * derived classes turn progress and direction into transform changes, while timing stays in the
 * base.
 */
#include "kit/tween/ObjectMotion.h"

#include <algorithm>

#include "engine/data/Registry.h"
#include "engine/time/Time.h"

namespace NorvoKit {

double ObjectMotion::Now() const {
    return useUnscaledTime ? engine::Time::RealtimeAsDouble() : engine::Time::TimeAsDouble();
}

void ObjectMotion::OnEnable() {
    if (playOnEnable) Play();
}

void ObjectMotion::Play() {
    isPlaying = true;
    if (!GetGameObject()->ActiveInHierarchy() || !Enabled()) return;
    // Cancelling the earlier routine first keeps two cycles from writing to the same object.
    if (motionEnum.IsValid()) StopRoutine(motionEnum);
    motionEnum = StartRoutine(Cycle(firstCycleDelay.GetRandomValue(), false));
}

void ObjectMotion::Stop() {
    isPlaying = false;
    if (motionEnum.IsValid()) StopRoutine(motionEnum);
    motionEnum = {};
}

engine::Routine ObjectMotion::Cycle(float delay, bool inverted) {
    // A wait lasts at least until the next frame, also for 0.
    if (useUnscaledTime) co_await engine::WaitForSecondsRealtime(delay);
    else co_await engine::WaitForSeconds(delay);
    // Read after the wait, so the delay takes nothing from the cycle. Times stay double and only
    // the quotient is narrowed, since a float clock near 100000 seconds moves in steps of about
    // 0.008.
    const double start = Now();
    const double end = start + cycleDuration;
    double time = start;
    // The clock is read again inside the loop, so the last pass can land beyond the end: for 0.5
    // seconds and frames at 0.48 and 0.52, progress is 0.96, then 1.04. A duration of 0 skips the
    // body and with it the division.
    while (time < end) {
        time = Now();
        ApplyMotion(MotionEquations::GetEaseFloat(static_cast<float>((time - start) / cycleDuration), easingType),
                    inverted);
        co_await engine::NextFrame{};
    }
    // Storing the new handle lets Stop reach the next cycle after this routine has ended.
    if (wrapMode == WrapMode::PingPong) motionEnum = StartRoutine(Cycle(newCyclesDelay.GetRandomValue(), !inverted));
    else if (wrapMode == WrapMode::Loop) motionEnum = StartRoutine(Cycle(newCyclesDelay.GetRandomValue(), false));
}

void ScaleToScaleMotion::SetUp() {
    // The scale is captured once, so a later call can't record a half-animated scale as the normal
    // one.
    if (initialized) return;
    normalLocalScale = GetTransform()->LocalScale();
    initialized = true;
}

void ScaleToScaleMotion::ApplyMotion(float t, bool inverted) {
    // With scales 1 and 1.1, an eased t of 0.25 gives 1.025 forward and 1.075 inverted.
    const engine::Vector3 from = inverted ? scaleB : scaleA;
    const engine::Vector3 to = inverted ? scaleA : scaleB;
    GetTransform()->SetLocalScale(engine::Vector3::Lerp(from, to, t));
}

void ScaleToScaleMotion::GoToNormalState() {
    SetUp();
    GetTransform()->SetLocalScale(normalLocalScale);
}

void TransToTransMotion::OnEnable() {
    // The first cycle step comes at least a frame later, so the object is placed at the start
    // point now.
    if (engine::Transform* a = pointA.Get()) GetTransform()->SetPosition(a->Position());
    ObjectMotion::OnEnable();
}

void TransToTransMotion::ApplyMotion(float t, bool inverted) {
    // Handles are resolved on every step, so moving points are followed and a missing one skips
    // the step.
    engine::Transform* from = (inverted ? pointB : pointA).Get();
    engine::Transform* to = (inverted ? pointA : pointB).Get();
    if (!from || !to) return;
    engine::Transform* self = GetTransform();
    if (controlPosition) self->SetPosition(engine::Vector3::Lerp(from->Position(), to->Position(), t));
    if (controlScale) self->SetLocalScale(engine::Vector3::Lerp(from->LocalScale(), to->LocalScale(), t));
    if (controlRotation) self->SetRotation(engine::Quaternion::Slerp(from->Rotation(), to->Rotation(), t));
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::ObjectMotion) {
    using M = NorvoKit::ObjectMotion;
    // The numbers must match the WrapMode enumerators, which jump from 2 to 4 and 8.
    engine::Registry::DefineEnum<NorvoKit::WrapMode>(
        "NorvoKit.WrapMode", {{"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 4}, {"ClampForever", 8}});
    type.Name("NorvoKit.ObjectMotion")
        .Base<engine::Component>()
        .Field("playOnEnable", &M::playOnEnable)
        .Field("useUnscaledTime", &M::useUnscaledTime, "cycle on real time instead of game time")
        .Field("wrapMode", &M::wrapMode, "PingPong flips every cycle, Loop restarts, others play once")
        .Field("easingType", &M::easingType)
        .Field("cycleDuration", &M::cycleDuration, "seconds")
        .Field("firstCycleDelay", &M::firstCycleDelay, "seconds, drawn per wait")
        .Field("newCyclesDelay", &M::newCyclesDelay, "seconds, drawn per wait")
        .Method("Play", &M::Play)
        .Method("Stop", &M::Stop)
        .Method("SetPlayOnEnable", &M::SetPlayOnEnable)
        .Method("GoToNormalState", &M::GoToNormalState);
}
ENGINE_REGISTER(NorvoKit::ScaleToScaleMotion) {
    using M = NorvoKit::ScaleToScaleMotion;
    type.Name("NorvoKit.ScaleToScaleMotion")
        .Base<NorvoKit::ObjectMotion>()
        .Field("scaleA", &M::scaleA, "local scale")
        .Field("scaleB", &M::scaleB, "local scale");
}
ENGINE_REGISTER(NorvoKit::TransToTransMotion) {
    using M = NorvoKit::TransToTransMotion;
    type.Name("NorvoKit.TransToTransMotion")
        .Base<NorvoKit::ObjectMotion>()
        .Field("pointA", &M::pointA)
        .Field("pointB", &M::pointB)
        .Field("controlPosition", &M::controlPosition)
        .Field("controlScale", &M::controlScale)
        .Field("controlRotation", &M::controlRotation);
}

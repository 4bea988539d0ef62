/*
 * Eases an object's local scale to a target in a routine run by a host component, and pairs two
 * such motions into show and hide. Initialize must come before Play or Stop, which both check for
 * it. The control stops the opposite motion before it plays one, so the two do not write the same
 * scale in turn.
 */
#include "kit/tween/ScaleMotion.h"

#include "engine/data/Registry.h"
#include "engine/time/Time.h"

namespace NorvoKit {

// Leaves the scale at its last written value and does not raise onEnded.
void MotionBase::Stop() {
    RequireInitialized();
    if (engine::Component* host = player.Get(); host && motionEnumerator.IsValid()) host->StopRoutine(motionEnumerator);
    motionEnumerator = {};
    isPlaying = false;
}

void ScaleMotion::Initialize(engine::Component* motionPlayer, engine::Transform* motionTransform) {
    player = motionPlayer;
    transform = motionTransform;
    // Read once, here, so the object must have its intended scale at this moment.
    if (MotionTargetIsObjectInitialValue && motionTransform) TargetScale = motionTransform->LocalScale();
    isInitialized = true;
}

void ScaleMotion::Play(bool immediate) {
    RequireInitialized();
    engine::Component* host = player.Get();
    if (host && motionEnumerator.IsValid()) host->StopRoutine(motionEnumerator);
    motionEnumerator = {};
    isPlaying = !immediate;
    // The immediate path skips the delay and both events.
    if (immediate) {
        if (engine::Transform* t = transform.Get()) t->SetLocalScale(TargetScale);
        return;
    }
    if (host) motionEnumerator = host->StartRoutine(Motion());
}

engine::Routine ScaleMotion::Motion() {
    onStarted.Invoke();
    if (Delay > 0) co_await engine::WaitForSeconds(Delay);
    // Taken after the delay, so Duration counts the motion alone. With Duration 0 the loop is
    // skipped, which also avoids dividing by zero.
    const double start = engine::Time::TimeAsDouble();
    const double end = start + Duration;
    engine::Transform* t = transform.Get();
    const engine::Vector3 from = t ? t->LocalScale() : TargetScale;
    while (engine::Time::TimeAsDouble() < end) {
        // With start 10, Duration 0.5 and the clock at 10.25, progress before easing is 0.5.
        const float e = MotionEquations::GetEaseFloat(
            static_cast<float>((engine::Time::TimeAsDouble() - start) / Duration), MotionType);
        // Looked up again after each wait, as the object may be gone by then.
        if ((t = transform.Get())) t->SetLocalScale(engine::Vector3::LerpUnclamped(from, TargetScale, e));
        co_await engine::NextFrame{};
    }
    // The last pass of the loop falls short of full progress, so the exact target is written here.
    if ((t = transform.Get())) t->SetLocalScale(TargetScale);
    // State is cleared before onEnded so that a listener may call Play again without its new
    // routine being wiped.
    isPlaying = false;
    motionEnumerator = {};
    onEnded.Invoke();
}

void ScaleMotionControl::Awake() {
    // Both motions are set up before the prewarm call changes the scale. Otherwise, hiding to zero
    // first could make zero the captured target of the show motion.
    showMotion.Initialize(this, GetTransform());
    hideMotion.Initialize(this, GetTransform());
    if (prewarm) {
        if (startVisible) Show(true);
        else Hide(true);
    }
}

void ScaleMotionControl::Show(bool immediate) {
    if (!GetGameObject()->ActiveInHierarchy()) GetGameObject()->SetActive(true);
    if (hideMotion.IsPlaying()) hideMotion.Stop();
    showMotion.Play(immediate);
    isVisible = true;
}

// Changes only the scale: the object stays active, and isVisible turns false when the motion
// begins, not when it ends.
void ScaleMotionControl::Hide(bool immediate) {
    if (showMotion.IsPlaying()) showMotion.Stop();
    hideMotion.Play(immediate);
    isVisible = false;
}

}  // namespace NorvoKit

ENGINE_REGISTER(NorvoKit::ScaleMotion) {
    using M = NorvoKit::ScaleMotion;
    // A pointer to an inherited member has the base class's type; the casts make it a member of
    // ScaleMotion.
    type.Name("NorvoKit.ScaleMotion")
        .Field("Delay", static_cast<float M::*>(&M::Delay), "game seconds before the motion")
        .Field("Duration", static_cast<float M::*>(&M::Duration), "game seconds")
        .Field("MotionType", static_cast<NorvoKit::EasingType M::*>(&M::MotionType))
        .Field("MotionTargetIsObjectInitialValue", static_cast<bool M::*>(&M::MotionTargetIsObjectInitialValue),
               "take the target scale from the object at set-up")
        .Field("onStarted", static_cast<engine::Event<> M::*>(&M::onStarted))
        .Field("onEnded", static_cast<engine::Event<> M::*>(&M::onEnded))
        .Field("TargetScale", &M::TargetScale, "local scale to reach");
}
ENGINE_REGISTER(NorvoKit::ScaleMotionControl) {
    using C = NorvoKit::ScaleMotionControl;
    type.Name("NorvoKit.ScaleMotionControl")
        .Base<engine::Component>()
        .Field("prewarm", &C::prewarm, "place the object shown or hidden at creation")
        .Field("startVisible", &C::startVisible)
        .Field("showMotion", &C::showMotion)
        .Field("hideMotion", &C::hideMotion)
        .Method("Show", &C::Show)
        .Method("Hide", &C::Hide)
        .Method("SwitchVisibility", &C::SwitchVisibility);
}

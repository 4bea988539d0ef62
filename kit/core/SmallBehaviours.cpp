/*
 * Implements the small scene components and registers them by name. Both spinners pass their own
 * fields to one shared helper, so they differ only in field names and registered name. The
 * redirector fills a name table in Awake that GetEvent searches later. The particle handler polls
 * for the start of play but is told of the stop, and its isStarted flag links the two so that one
 * play is announced once.
 */
#include "kit/core/SmallBehaviours.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"

namespace {
// Scales the speed by the frame time, so the turn does not depend on frame rate: 90 degrees per
// second over a 0.02 second frame gives 1.8 degrees. With realTime false, a time scale of 0 stops
// the spin.
void Spin(engine::Transform* t, engine::Vector3 degreesPerSecond, bool realTime) {
    const float dt = realTime ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
    const engine::Vector3 step = degreesPerSecond * dt;
    // The step is multiplied on the right so that it turns about the object's own axes; the other
    // order would turn it about the parent's.
    t->SetLocalRotation(t->LocalRotation() * engine::Quaternion::Euler(step));
}
}  // namespace

namespace NorvoKit {

// The table holds pointers to this component's own event members, so they are good only as long as
// the component lives. Index 0 is filed as "Event1" and index 9 as "Event10".
void AnimationClipEventRedirector::Awake() {
    engine::Event<>* events[kEventCount] = {&OnEvent1, &OnEvent2, &OnEvent3, &OnEvent4, &OnEvent5,
                                            &OnEvent6, &OnEvent7, &OnEvent8, &OnEvent9, &OnEvent10};
    eventsDic.clear();
    for (int i = 0; i < kEventCount; ++i) eventsDic["Event" + std::to_string(i + 1)] = events[i];
}

// Gives null for every name until Awake has filled the table. The map's transparent comparison
// lets a string_view be looked up without building a string.
engine::Event<>* AnimationClipEventRedirector::GetEvent(std::string_view eventName) const {
    auto it = eventsDic.find(eventName);
    return it == eventsDic.end() ? nullptr : it->second;
}

void AutoRotate::Update() { Spin(GetTransform(), direction, useUnscaledTime); }

// The two targets are checked separately, so either can be left empty and the other is still
// printed.
void InstanceIdDebugger::Update() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt || !rt->GetInput().GetKeyDown(engine::Key::D)) return;
    if (engine::GameObject* o = target.Get()) engine::Log::Info("Game object: " + std::to_string(o->InstanceId()));
    if (engine::Component* c = targetC.Get()) engine::Log::Info("Component: " + std::to_string(c->InstanceId()));
}

}  // namespace NorvoKit

void ParticleSystemEventsHandler::Awake() {
    particleSystem = engine::Handle<engine::ParticleSystem>(GetComponent<engine::ParticleSystem>());
}

// Polls only while no start has been announced; after that it stays idle until the stop callback
// clears the flag.
void ParticleSystemEventsHandler::Update() {
    if (isStarted) return;
    if (engine::ParticleSystem* ps = particleSystem.Get(); ps && ps->IsPlaying()) OnParticleSystemStarted();
}

void ParticleSystemEventsHandler::OnParticleSystemStarted() {
    // Set before the event goes out, so listeners already see the started state and Update does
    // not announce the same play again.
    isStarted = true;
    OnStarted.Invoke();
}

void ParticleSystemEventsHandler::OnParticleSystemStopped() {
    // Cleared before the event, which re-arms Update: a system played again, even by a listener of
    // OnStopped, gets a new OnStarted.
    isStarted = false;
    OnStopped.Invoke();
}

void AutoRotate::Update() { Spin(GetTransform(), rotationDirection, ignoreTimeScale); }

ENGINE_REGISTER(NorvoKit::AnimationClipEventRedirector) {
    using T = NorvoKit::AnimationClipEventRedirector;
    type.Name("NorvoKit.AnimationClipEventRedirector")
        .Base<engine::Component>()
        .Event("OnEvent1", &T::OnEvent1).Event("OnEvent2", &T::OnEvent2).Event("OnEvent3", &T::OnEvent3)
        .Event("OnEvent4", &T::OnEvent4).Event("OnEvent5", &T::OnEvent5).Event("OnEvent6", &T::OnEvent6)
        .Event("OnEvent7", &T::OnEvent7).Event("OnEvent8", &T::OnEvent8).Event("OnEvent9", &T::OnEvent9)
        .Event("OnEvent10", &T::OnEvent10)
        .Method("Event1", &T::Event1).Method("Event2", &T::Event2).Method("Event3", &T::Event3)
        .Method("Event4", &T::Event4).Method("Event5", &T::Event5).Method("Event6", &T::Event6)
        .Method("Event7", &T::Event7).Method("Event8", &T::Event8).Method("Event9", &T::Event9)
        .Method("Event10", &T::Event10);
}

ENGINE_REGISTER(NorvoKit::AutoRotate) {
    type.Name("NorvoKit.AutoRotate")
        .Base<engine::Component>()
        .Field("direction", &NorvoKit::AutoRotate::direction, "degrees per second about each local axis")
        .Field("useUnscaledTime", &NorvoKit::AutoRotate::useUnscaledTime, "spin on real time");
}

ENGINE_REGISTER(NorvoKit::InstanceIdDebugger) {
    type.Name("NorvoKit.InstanceIdDebugger")
        .Base<engine::Component>()
        .Field("target", &NorvoKit::InstanceIdDebugger::target)
        .Field("targetC", &NorvoKit::InstanceIdDebugger::targetC);
}

ENGINE_REGISTER(ParticleSystemEventsHandler) {
    using T = ParticleSystemEventsHandler;
    type.Name("ParticleSystemEventsHandler")
        .Base<engine::Component>()
        .Event("OnStarted", &T::OnStarted)
        .Event("OnStopped", &T::OnStopped)
        .Event("OnZoneContact", &T::OnZoneContact)
        .Event("OnCollided", &T::OnCollided)
        .Method("OnParticleSystemStarted", &T::OnParticleSystemStarted);
}

ENGINE_REGISTER(AutoRotate) {
    // The plain name keeps this type apart from "NorvoKit.AutoRotate", whose fields are named
    // differently.
    type.Name("AutoRotate")
        .Base<engine::Component>()
        .Field("rotationDirection", &AutoRotate::rotationDirection, "degrees per second about each local axis")
        .Field("ignoreTimeScale", &AutoRotate::ignoreTimeScale, "spin on real time");
}

ENGINE_REGISTER(EmptyComponent) { type.Name("EmptyComponent").Base<engine::Component>(); }

ENGINE_REGISTER(TickDeployer) { type.Name("TickDeployer").Base<engine::Component>(); }

#pragma once
// Small scene components designers attach to objects: the animation-event redirector (clips call
// Event1..Event10, designers wire what happens), the particle-system event handler, the one-shot
// flag, two spinning components, a debugging aid, an empty host for routines and an empty stub.

#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/fx/ParticleSystem.h"
#include "kit/core/KitEvents.h"

namespace NorvoKit {

// Turns the animation clips' Event1..Event10 calls into designer-wired events.
class AnimationClipEventRedirector : public engine::Component {
public:
    static constexpr int kEventCount = 10;
    engine::Event<> OnEvent1, OnEvent2, OnEvent3, OnEvent4, OnEvent5, OnEvent6, OnEvent7, OnEvent8, OnEvent9, OnEvent10;
    std::map<std::string, engine::Event<>*, std::less<>> eventsDic;

    void Awake() override;
    void Event1() { OnEvent1.Invoke(); }
    void Event2() { OnEvent2.Invoke(); }
    void Event3() { OnEvent3.Invoke(); }
    void Event4() { OnEvent4.Invoke(); }
    void Event5() { OnEvent5.Invoke(); }
    void Event6() { OnEvent6.Invoke(); }
    void Event7() { OnEvent7.Invoke(); }
    void Event8() { OnEvent8.Invoke(); }
    void Event9() { OnEvent9.Invoke(); }
    void Event10() { OnEvent10.Invoke(); }
    // The event registered under that name ("Event1"...), or null.
    engine::Event<>* GetEvent(std::string_view eventName) const;
};

// A one-shot flag: a read returns true once per set.
class TriggerBool {
public:
    bool trigger = false;
    void Trigger(bool value) { trigger = value; }
    bool Trigger() {
        const bool was = trigger;
        trigger = false;
        return was;
    }
};

// Spins its object about its local axes, degrees per second.
class AutoRotate : public engine::Component {
public:
    engine::Vector3 direction;
    bool useUnscaledTime = false;
    void Update() override;
};

// Prints the instance ids of its target object and component when the D key goes down.
class InstanceIdDebugger : public engine::Component {
public:
    engine::Handle<engine::GameObject> target;
    engine::Handle<engine::Component> targetC;
    void Update() override;
};

}  // namespace NorvoKit

// Hears the particle system on its own object: started, stopped, zone contact, collisions.
class ParticleSystemEventsHandler : public engine::Component, public engine::ParticleSystemListener {
public:
    engine::Event<> OnStarted;
    engine::Event<> OnStopped;
    engine::Event<> OnZoneContact;
    NorvoKit::SceneObjectEvent OnCollided;
    bool isStarted = false;
    engine::Handle<engine::ParticleSystem> particleSystem;

    void Awake() override;
    void Update() override;
    void OnParticleSystemStarted();
    void OnParticleSystemStopped() override;
    void OnParticleTrigger() override { OnZoneContact.Invoke(); }
    void OnParticleCollision(engine::GameObject* other) override { OnCollided.Invoke(other); }
};

// The game's older spinner, with the time-scale switch named its own way.
class AutoRotate : public engine::Component {
public:
    engine::Vector3 rotationDirection;
    bool ignoreTimeScale = false;
    void Update() override;
};

// A host for routines on objects that live across scenes; no fields, no behaviour.
class EmptyComponent : public engine::Component {};

// A stub kept for the scenes that carry it.
class TickDeployer : public engine::Component {
public:
    bool initialized = false;
    static void RegisterRequest() {}
};

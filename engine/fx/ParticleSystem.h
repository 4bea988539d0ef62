#pragma once
// ParticleSystem: a particle effect on a scene object (muzzle flashes, hit sparks, the freeze
// burst), wrapping a ParticleEmitter. It plays when enabled if its effect says playOnAwake,
// follows its object's position and rotation every frame while it plays or shows particles (and
// takes them at once when it starts to play or emits), and tells the object's components
// when it has stopped for good (the pools hand it back then), when particles enter trigger zones
// and when they hit objects:
//   - components of the object deriving from ParticleSystemListener get OnParticleSystemStopped,
//     OnParticleTrigger and OnParticleCollision (the virtual-method route the kit's handler uses);
//   - the `stopped`, `triggered` and `collided` events carry the same to code and designer
//     listeners.
// Contacts are probed only when a layer mask is set: each live particle is tested as a sphere
// of half its size against colliders on `triggerLayers` (trigger zones) and `collisionLayers`
// (solid objects), skipping the effect's own object. Notifications arrive after the frame's
// simulation step, never in the middle of it, so a listener may play, stop or destroy the effect.
// Disabling the component (or its object) stops and clears it without a stopped notification.

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/fx/ParticleEmitter.h"

namespace engine {

class GameObject;

// Mixed into a component to hear the particle system on its own object.
class ParticleSystemListener {
public:
    virtual ~ParticleSystemListener() = default;
    // The effect stopped emitting and its last particle is gone (or it was stopped and cleared).
    virtual void OnParticleSystemStopped() {}
    // Particles entered trigger zones during the frame.
    virtual void OnParticleTrigger() {}
    // Particles hit `other` during the frame (alive for this call).
    virtual void OnParticleCollision(GameObject* other) { (void)other; }
};

class ParticleSystem : public Component {
public:
    ParticleEmitterDef main;        // the authored effect; read when the component wakes
    uint32_t triggerLayers = 0;     // layers whose trigger zones particles report; 0 probes none
    uint32_t collisionLayers = 0;   // layers whose solid colliders particles hit; 0 probes none
    bool unscaledTime = false;      // simulate by real time (effects over a paused game)

    Event<> stopped;
    Event<> triggered;
    Event<GameObject*> collided;

    ParticleSystem();
    ~ParticleSystem() override;

    // Starts a new cycle at the object's pose; does nothing while already emitting.
    void Play();
    // Stops emitting; live particles play out, then the stopped notification.
    void Stop();
    // Stops and removes the particles at once; the stopped notification comes with the next step.
    void StopAndClear();
    // Removes the live particles; a playing effect keeps emitting.
    void Clear();
    // Emits `count` particles now at the object's pose.
    void Emit(int count);
    // Loop switch at run time: a looping effect turned off ends after its current cycle.
    void SetLooping(bool looping);

    bool IsPlaying() const;
    bool IsEmitting() const;
    bool IsAlive() const;
    int ParticleCount() const;
    // The simulation (particles for the presenter, the live definition). Null before Awake.
    const ParticleEmitter* Emitter() const { return emitter_.get(); }
    ParticleEmitter* MutableEmitter() { return emitter_.get(); }

    // One simulation step (FxService calls it each frame); delivers the step's notifications.
    void Simulate(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void TakePose();
    void Deliver();
    ParticleEmitter::Contact Probe(Vector3 position, float radius) const;

    std::unique_ptr<ParticleEmitter> emitter_;
    bool stoppedPending_ = false;
    int triggerPending_ = 0;
    std::vector<uint64_t> collisionsPending_;
    std::vector<uint64_t> collisionsDelivering_;  // the hits being delivered; trades places with the pending ones
    bool delivering_ = false;
};

}  // namespace engine

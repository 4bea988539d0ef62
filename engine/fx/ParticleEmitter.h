#pragma once
// ParticleEmitter: the simulation behind a particle effect (muzzle flashes, hit sparks, flames,
// explosions). It spawns particles from a shape by a rate over time and timed bursts, moves them
// under gravity, ages them out, and tells its owner when it has stopped for good (the pools hand
// the effect back then) and when particles touch trigger zones or collide. The presenter draws
// Particles(); headless this is the whole effect. Randomness comes from the caller's source so a
// seeded run repeats exactly. Cost: linear in live particles per Update; the particle buffer
// starts with room for what the effect keeps alive at once and, once grown, keeps its room.

#include "engine/data/FieldType.h"
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/math/Vector.h"

namespace engine {

class LoadContext;
class SaveContext;
template <class T, class Enable> struct FieldCodec;

// A value picked uniformly between min and max for each new particle.
struct ParticleRange {
    float min = 0;
    float max = 0;
    float Pick(float random01) const { return min + (max - min) * random01; }
};

// A start colour picked between two colours (one random blend factor for all channels).
struct ParticleColorRange {
    Color min = Color::White();
    Color max = Color::White();
};

// `count` particles at `time` seconds into each cycle of the effect, repeated `cycles` times
// `interval` seconds apart.
struct ParticleBurst {
    float time = 0;
    int count = 0;
    int cycles = 1;
    float interval = 0.01f;
};

// Where particles start. Sphere: inside a ball, flying outward. Cone: on a disc facing the
// emitter's forward (+z), flying forward spread by the cone angle. Circle: on a disc lying flat in
// the emitter's x-z plane (the ground for a top-down camera), flying outward along it.
enum class ParticleShape { Sphere, Cone, Circle };

// Local: particles move with the emitter. World: once emitted they stay where they were shot.
enum class ParticleSpace { Local, World };

// The authored effect; the emitter checks it at creation. Registered as "Engine.ParticleEmitterDef":
// an object of the fields below by name, ranges as a number or [min, max], colours as [r, g, b, a]
// or {"min": colour, "max": colour}, "shape": "sphere"|"cone"|"circle", "simulationSpace":
// "local"|"world", "bursts": [{"time", "count", "cycles", "interval"}] ("Engine.ParticleBurst").
struct ParticleEmitterDef {
    float duration = 5;  // seconds of one cycle
    bool looping = true;
    bool playOnAwake = true;  // for the wrapping component: play when the object is enabled
    ParticleRange startLifetime{5, 5};  // seconds
    ParticleRange startSpeed{5, 5};     // units per second
    ParticleRange startSize{1, 1};      // units
    ParticleColorRange startColor;
    float gravityModifier = 0;  // times 9.81 units per second squared, downward in the world
    float rateOverTime = 10;    // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1;      // units
    float coneAngle = 25;  // degrees
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int maxParticles = 1000;
    bool killOnCollision = true;  // a particle that collides with an object dies

    static ParticleEmitterDef Defaults() { return {}; }
};

class ParticleEmitter {
public:
    // Returns a uniform number in [0, 1); the game passes its seeded random source.
    using RandomSource = std::function<float()>;

    struct Particle {
        Vector3 position;  // in the simulation space
        Vector3 velocity;  // in the simulation space
        float age = 0;
        float lifetime = 1;
        float size = 1;
        Color color = Color::White();
        bool insideTrigger = false;
    };

    enum class ContactKind { None, Trigger, Collision };
    // What the owner's physics found at a particle: nothing, a trigger zone, or an object hit
    // (`other` is the owner's id for it, e.g. a collider handle packed into 64 bits).
    struct Contact {
        ContactKind kind = ContactKind::None;
        uint64_t other = 0;
    };
    // Tests one particle at its world position with its radius (half its size).
    using ContactProbe = std::function<Contact(Vector3 worldPosition, float radius)>;

    // Checks and keeps the definition (bad values are corrected with a warning naming `name`).
    // Without a random source the emitter draws from a RandomStream of its own seeded from its
    // name: effects are cosmetic and must not shift the game's random sequence.
    explicit ParticleEmitter(ParticleEmitterDef def, RandomSource random = {}, std::string name = "");

    const ParticleEmitterDef& Def() const { return def_; }
    // Rate, ranges and other settings may change between updates.
    ParticleEmitterDef& MutableDef() { return def_; }

    // Where the emitter is in the world (its object's position and rotation).
    void SetPose(Vector3 position, Quaternion rotation);
    Vector3 Position() const { return position_; }
    Quaternion Rotation() const { return rotation_; }

    // Starts a new cycle from time 0 and emits; does nothing while already emitting.
    void Play();
    // Stops emitting; live particles play out and the stopped handler runs once the last one is
    // gone. With `clear` they are removed at once and the handler runs now.
    void Stop(bool clear = false);
    // Removes every live particle; a playing emitter keeps emitting.
    void Clear();
    // Loop switch at run time: a looping effect turned off ends after its current cycle.
    void SetLooping(bool looping) { def_.looping = looping; }

    // Playing from Play until the stopped notification (emitting, or stopped with particles left).
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    // Emitting or with live particles.
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    // Seconds into the current cycle.
    float Time() const { return static_cast<float>(cycleTime_); }

    // Emits `count` particles now (up to maxParticles), whether playing or not.
    void Emit(int count);
    // Ages and moves the particles by dt seconds, removes the dead ones, emits what the rate and
    // bursts call for, probes contacts, then runs the handlers.
    void Update(float dt);

    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    Vector3 WorldPosition(const Particle& p) const;

    void SetStoppedHandler(std::function<void()> handler) { stopped_ = std::move(handler); }
    void SetContactProbe(ContactProbe probe) { probe_ = std::move(probe); }
    // Runs once per Update in which particles entered trigger zones, with how many did.
    void SetTriggerHandler(std::function<void(int entered)> handler) { trigger_ = std::move(handler); }
    // Runs once per Update for each object particles collided with.
    void SetCollisionHandler(std::function<void(uint64_t other)> handler) { collision_ = std::move(handler); }

private:
    // The buffer room made at creation: about what the effect keeps alive at once.
    static size_t ExpectedLiveParticles(const ParticleEmitterDef& def);
    float Random01();
    void EmitOne();
    void Emission(double from, double to, bool inclusiveStart);
    void ProbeContacts();
    void CheckStopped();

    ParticleEmitterDef def_;
    RandomSource random_;
    RandomStream stream_;
    std::string name_;
    Vector3 position_;
    Quaternion rotation_;
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool cycleStart_ = false;  // bursts at the very start of the cycle are still due
    double cycleTime_ = 0;
    double rateCarry_ = 0;
    std::vector<uint64_t> collided_;
    std::function<void()> stopped_;
    ContactProbe probe_;
    std::function<void(int)> trigger_;
    std::function<void(uint64_t)> collision_;
};

// A range as a number (min and max alike) or [min, max]; a colour range as one colour or
// {"min": colour, "max": colour}.
template <>
struct FieldCodec<ParticleRange, void> {
    static void Read(const nlohmann::json& j, ParticleRange& v, LoadContext& ctx);
    static nlohmann::json Write(const ParticleRange& v, SaveContext& ctx);
};
template <>
struct FieldCodec<ParticleColorRange, void> {
    static void Read(const nlohmann::json& j, ParticleColorRange& v, LoadContext& ctx);
    static nlohmann::json Write(const ParticleColorRange& v, SaveContext& ctx);
};

}  // namespace engine

ENGINE_FIELD_TYPE(engine::ParticleRange)
ENGINE_FIELD_TYPE(engine::ParticleColorRange)

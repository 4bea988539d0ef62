/*
 * Simulates one particle effect and reads and writes its value and colour ranges as data. The
 * constructor repairs the definition, and the later steps rely on those repaired limits. Each
 * update ages and moves the live particles, emits for the time that passed, probes contacts, and
 * last checks whether the effect has ended. An effect counts as playing until emission is over and
 * its last particle is gone; only then does the stopped handler run.
 */
#include "engine/data/FieldCodecs.h"
#include "engine/fx/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/data/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kGravity = 9.81f;

}  // namespace

// Brings the definition into the ranges the simulation needs, with a warning for most repairs, so
// a bad value in data still gives a running effect. The tests written as !(x > 0) also catch NaN,
// which x <= 0 would let through.
ParticleEmitter::ParticleEmitter(ParticleEmitterDef def, RandomSource random, std::string name)
    : def_(std::move(def)), random_(std::move(random)), name_(std::move(name)) {
    uint64_t seed = 1469598103934665603ull;  // FNV-1a of the name: the same stream every run
    for (char c : name_) seed = (seed ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    stream_.InitState(seed);
    auto warn = [this](const std::string& what) {
        Log::Warning("Particle effect" + (name_.empty() ? std::string() : " '" + name_ + "'") + ": " + what);
    };
    if (!(def_.duration > 0)) {
        warn("duration must be above 0 s; using 1 s");
        // A cycle must have length, or the loop in Update would make no headway through its time.
        def_.duration = 1;
    }
    if (def_.maxParticles < 0) {
        warn("maxParticles cannot be negative; using 0");
        def_.maxParticles = 0;
    }
    if (!(def_.rateOverTime >= 0)) {
        warn("rateOverTime cannot be negative; using 0");
        def_.rateOverTime = 0;
    }
    // Ordered first, so that the lifetime check below can look at min alone.
    for (ParticleRange* range : {&def_.startLifetime, &def_.startSpeed, &def_.startSize})
        if (range->min > range->max) std::swap(range->min, range->max);
    if (def_.startLifetime.min <= 0) {
        warn("startLifetime must be above 0 s; using 0.01 s at least");
        // The maximum is lifted along with the minimum: a lifetime of [0, 0.005] becomes [0.01,
        // 0.01].
        def_.startLifetime.min = std::max(def_.startLifetime.min, 0.01f);
        def_.startLifetime.max = std::max(def_.startLifetime.max, def_.startLifetime.min);
    }
    for (ParticleBurst& b : def_.bursts) {
        b.count = std::max(b.count, 0);
        b.cycles = std::max(b.cycles, 1);
        // Repeats must move forward in time, because Emission stops at the first one past the
        // cycle's end.
        if (!(b.interval > 0)) b.interval = 0.01f;
    }
    particles_.reserve(ExpectedLiveParticles(def_));
}

size_t ParticleEmitter::ExpectedLiveParticles(const ParticleEmitterDef& def) {
    // What one cycle's bursts and the rate keep alive at once, bounded by maxParticles: pooled
    // effects come by the thousand, and room for the full maximum each would spread their few
    // live particles over as many memory pages. A buffer that turns out short grows once and
    // keeps its room.
    double expected = def.rateOverTime * std::min<double>(def.startLifetime.max, def.looping ? 1e9 : def.duration) + 1;
    for (const ParticleBurst& b : def.bursts) expected += static_cast<double>(b.count) * b.cycles;
    // A looping effect with rate 10, a longest lifetime of 2 s and one burst of 20 expects 20 + 1
    // + 20 = 41 places, or fewer if maxParticles is lower. This is only room set aside; Emit
    // enforces the real limit.
    return static_cast<size_t>(std::min<double>(expected, std::min(def.maxParticles, 4096)));
}

// A draw from 0 up to but not including 1. A given source is clamped to that range, the upper
// bound being the largest float below 1; without a source the stream seeded from the name is used.
float ParticleEmitter::Random01() {
    if (random_) {
        float v = random_();
        return v < 0 ? 0 : (v >= 1 ? 0.99999994f : v);
    }
    return stream_.Value();
}

void ParticleEmitter::SetPose(Vector3 position, Quaternion rotation) {
    position_ = position;
    rotation_ = rotation;
}

Vector3 ParticleEmitter::WorldPosition(const Particle& p) const {
    // World particles had the pose applied when emitted, so moving the emitter leaves them behind;
    // local ones take the present pose at each call.
    return def_.simulationSpace == ParticleSpace::World ? p.position : position_ + rotation_ * p.position;
}

// Starts a new cycle, and does nothing while emission is running. Particles left from an earlier
// play stay alive. The cycleStart_ flag makes bursts at time 0 fire in the next Update.
void ParticleEmitter::Play() {
    if (emitting_) return;
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0;
    rateCarry_ = 0;
    cycleStart_ = true;
}

// Ends emission but lets live particles finish unless clear is set; the stopped handler then runs
// from the Update in which the last one dies. When nothing is playing, clearing calls no handler.
void ParticleEmitter::Stop(bool clear) {
    if (!playing_) {
        if (clear) particles_.clear();
        return;
    }
    emitting_ = false;
    if (clear) particles_.clear();
    CheckStopped();
}

void ParticleEmitter::Clear() {
    particles_.clear();
    CheckStopped();
}

void ParticleEmitter::CheckStopped() {
    if (!playing_ || emitting_ || !particles_.empty()) return;
    // Reset before the handler runs, so a handler that calls Play starts a fresh run and one that
    // calls Clear does not get here twice.
    playing_ = false;
    if (stopped_) {
        // The copy keeps the running function alive if it assigns a new handler to stopped_.
        auto handler = stopped_;  // may replace itself or play again
        handler();
    }
}

// Particles beyond maxParticles are dropped, not saved for later. It also works without Play: the
// particles then live out their time and no stopped handler follows.
void ParticleEmitter::Emit(int count) {
    for (int i = 0; i < count && ParticleCount() < def_.maxParticles; ++i) EmitOne();
}

// Draws a place and direction in the emitter's own frame, then speed, lifetime, size and colour.
// The order and number of draws are part of the result: changing them changes what a seeded stream
// produces for existing effects.
void ParticleEmitter::EmitOne() {
    Particle p;
    float u = Random01(), v = Random01();
    Vector3 pos, dir;
    switch (def_.shape) {
        case ParticleShape::Sphere: {
            // An even z in -1..1 with an even angle spreads directions evenly over the sphere. The
            // cube root does the same for the volume: a draw of 0.125 lands at half the radius,
            // which encloses an eighth of the ball.
            float z = 2 * u - 1, phi = 2 * kPi * v, s = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {s * std::cos(phi), s * std::sin(phi), z};
            pos = dir * (def_.radius * std::cbrt(Random01()));
            break;
        }
        case ParticleShape::Cone: {
            // The square root spreads points evenly over the disc, and the tilt grows with the
            // distance from the axis, local +z. With coneAngle 30 and u = 0.25, rr is 0.5: half
            // the radius out and tilted by 15 degrees.
            float rr = std::sqrt(u), phi = 2 * kPi * v;
            Vector3 radial{std::cos(phi), std::sin(phi), 0};
            pos = radial * (def_.radius * rr);
            float tilt = def_.coneAngle * kPi / 180.0f * rr;
            dir = radial * std::sin(tilt) + Vector3{0, 0, std::cos(tilt)};
            break;
        }
        case ParticleShape::Circle: {
            // A flat disc in the local XZ plane, with particles flying straight outward.
            float phi = 2 * kPi * v;
            dir = {std::cos(phi), 0, std::sin(phi)};
            pos = dir * (def_.radius * std::sqrt(u));
            break;
        }
    }
    p.velocity = dir * def_.startSpeed.Pick(Random01());
    p.position = pos;
    if (def_.simulationSpace == ParticleSpace::World) {
        p.position = position_ + rotation_ * pos;
        p.velocity = rotation_ * p.velocity;
    }
    p.lifetime = def_.startLifetime.Pick(Random01());
    p.size = def_.startSize.Pick(Random01());
    // One share serves all channels, so colours lie on the line between min and max instead of
    // mixing channels freely.
    float c = Random01();
    p.color = def_.startColor.min + (def_.startColor.max - def_.startColor.min) * c;
    particles_.push_back(p);
}

// Emits what falls between two times of the current cycle. The start is left out except at the
// beginning of a cycle, so a burst on the border of two steps fires once: at 0.5 s it belongs to
// the step 0 to 0.5, not to 0.5 to 1.
void ParticleEmitter::Emission(double from, double to, bool inclusiveStart) {
    rateCarry_ += def_.rateOverTime * (to - from);
    // Fractions carry over: at 10 per second and steps of 0.016 s, the seventh step reaches 1.12,
    // emits one and keeps 0.12. The small addition stops rounding from delaying a particle when
    // the sum falls just short of a whole number.
    int n = static_cast<int>(std::floor(rateCarry_ + 1e-6));
    if (n > 0) {
        rateCarry_ -= n;
        Emit(n);
    }
    for (const ParticleBurst& b : def_.bursts) {
        for (int c = 0; c < b.cycles; ++c) {
            double t = b.time + c * static_cast<double>(b.interval);
            // Repeats only get later, so the rest of this burst lies past the cycle too.
            if (t > def_.duration) break;
            if ((t > from || (inclusiveStart && t >= from)) && t <= to) Emit(b.count);
        }
    }
}

// Ageing comes before emission, so dead particles free places under maxParticles and new ones
// appear where they were emitted, unmoved until the next step. A negative or NaN step is ignored;
// a step of zero still fires the bursts that open a cycle.
void ParticleEmitter::Update(float dt) {
    if (!(dt >= 0)) return;
    // Move and age what is alive.
    if (!particles_.empty()) {
        Vector3 gravity{0, -kGravity * def_.gravityModifier, 0};
        // Local velocities are in the emitter's frame, so world-down gravity is turned into that
        // frame to keep pointing down when the emitter is tilted.
        if (def_.simulationSpace == ParticleSpace::Local) gravity = rotation_.Inverse() * gravity;
        const Vector3 dv = gravity * dt;
        // Compact in place: survivors move down only once a particle before them has died.
        const size_t count = particles_.size();
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i) {
            Particle& p = particles_[i];
            p.age += dt;
            if (p.age >= p.lifetime) continue;
            // Velocity changes first and the new one moves the particle: from rest, with
            // gravityModifier 1 and dt 0.1, it gains 0.981 units per second downward and falls
            // 0.0981 units.
            p.velocity += dv;
            p.position += p.velocity * dt;
            if (kept != i) particles_[kept] = p;
            ++kept;
        }
        particles_.resize(kept);
    }

    // Emit for the time that passed, cycle by cycle.
    // A step spanning more cycles than kMaxCyclesPerStep drops the rest of its time.
    constexpr int kMaxCyclesPerStep = 1000;
    double remaining = dt;
    // Splits the step at cycle ends: with a duration of 1 s, 0.9 s already gone and a step of 0.3
    // s, it emits for the last 0.1 s and then for 0.2 s of the next cycle. The cycleStart_ test
    // lets a zero step in once.
    for (int cycles = 0; emitting_ && (remaining > 0 || cycleStart_) && cycles < kMaxCyclesPerStep;) {
        double room = def_.duration - cycleTime_;
        double step = std::min(remaining, room);
        Emission(cycleTime_, cycleTime_ + step, cycleStart_);
        cycleStart_ = false;
        cycleTime_ += step;
        remaining -= step;
        if (cycleTime_ >= def_.duration) {
            if (def_.looping) {
                ++cycles;
                cycleTime_ = 0;
                cycleStart_ = true;
                if (remaining <= 0) break;  // the next cycle's first bursts come with the next step
            } else {
                // Time left over after the single cycle ends emits nothing.
                emitting_ = false;
            }
        }
    }

    // Contacts can kill the last particles, so the check for the end must follow them.
    ProbeContacts();
    CheckStopped();
}

// Probes each particle at its world position with half its size, removes those killed by a
// collision, and only then calls the handlers, so they find a compacted list and may change it.
void ParticleEmitter::ProbeContacts() {
    if (!probe_ || particles_.empty()) return;
    int entered = 0;
    collided_.clear();
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        Contact c = probe_(WorldPosition(p), p.size * 0.5f);
        bool keep = true;
        switch (c.kind) {
            case ContactKind::None: p.insideTrigger = false; break;
            case ContactKind::Trigger:
                // Counts only the step from outside to inside; a particle that stays in a trigger
                // is not reported again until a probe has found it free.
                if (!p.insideTrigger) ++entered;
                p.insideTrigger = true;
                break;
            case ContactKind::Collision:
                // Each object is reported once per step, however many particles hit it.
                if (std::find(collided_.begin(), collided_.end(), c.other) == collided_.end()) collided_.push_back(c.other);
                keep = !def_.killOnCollision;
                break;
        }
        if (keep) particles_[kept++] = p;
    }
    particles_.resize(kept);
    if (entered > 0 && trigger_) {
        auto handler = trigger_;
        handler(entered);
    }
    if (collision_ && !collided_.empty()) {
        std::vector<uint64_t> hits;
        // The handlers walk a local list, so one that leads to another probe cannot alter it. The
        // swap back afterwards returns the buffer, so its room is used again.
        hits.swap(collided_);
        auto handler = collision_;
        for (uint64_t other : hits) handler(other);
        hits.clear();
        collided_.swap(hits);
    }
}

// A single number sets both ends, so 2 reads as {2, 2}. A pair is read into a copy and taken over
// only if neither element added an error, which leaves the old range whole otherwise. The order of
// the pair is not checked here; the emitter's constructor swaps it if needed.
void FieldCodec<ParticleRange, void>::Read(const nlohmann::json& j, ParticleRange& v, LoadContext& ctx) {
    if (j.is_number()) {
        float f = v.min;
        FieldCodec<float>::Read(j, f, ctx);
        v = {f, f};
        return;
    }
    if (!j.is_array() || j.size() != 2) {
        ctx.Error("expected a number or [min, max], found " + DescribeJsonType(j));
        return;
    }
    ParticleRange r = v;
    // The context may already hold errors from other fields, so only an increase counts.
    int before = ctx.Errors();
    for (size_t i = 0; i < 2; ++i) {
        LoadContext::Scope at(ctx, LoadContext::IndexSegment(i));
        FieldCodec<float>::Read(j[i], i == 0 ? r.min : r.max, ctx);
    }
    if (ctx.Errors() == before) v = r;
}

nlohmann::json FieldCodec<ParticleRange, void>::Write(const ParticleRange& v, SaveContext&) {
    // Equal ends go out as one number, which Read turns back into the same pair.
    if (v.min == v.max) return v.min;
    return nlohmann::json::array({v.min, v.max});
}

void FieldCodec<ParticleColorRange, void>::Read(const nlohmann::json& j, ParticleColorRange& v, LoadContext& ctx) {
    // Anything but an object is taken as one colour for both ends.
    if (!j.is_object()) {
        Color c = v.min;
        int before = ctx.Errors();
        FieldCodec<Color>::Read(j, c, ctx);
        if (ctx.Errors() == before) v = {c, c};
        return;
    }
    if (!j.contains("min") || !j.contains("max")) {
        ctx.Error("expected a colour or {\"min\": colour, \"max\": colour}, found an object without both");
        return;
    }
    ParticleColorRange r = v;
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        if (it.key() == "min") FieldCodec<Color>::Read(it.value(), r.min, ctx);
        else if (it.key() == "max") FieldCodec<Color>::Read(it.value(), r.max, ctx);
        else ctx.Warning("unknown field of a colour range; it is ignored");
    }
    v = r;
}

// Writes both ends even when they are equal, a form that Read accepts.
nlohmann::json FieldCodec<ParticleColorRange, void>::Write(const ParticleColorRange& v, SaveContext&) {
    auto colour = [](Color c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); };
    return {{"min", colour(v.min)}, {"max", colour(v.max)}};
}

}  // namespace engine

ENGINE_FIELD_TYPE_FROM_CODEC(engine::ParticleRange, "number or [min, max]")
ENGINE_FIELD_TYPE_FROM_CODEC(engine::ParticleColorRange, "colour or {min, max}")

ENGINE_REGISTER(engine::ParticleBurst) {
    type.Name("Engine.ParticleBurst")
        .Field("time", &engine::ParticleBurst::time, "seconds into each cycle")
        .Field("count", &engine::ParticleBurst::count, "particles per burst")
        .Field("cycles", &engine::ParticleBurst::cycles, "how many times the burst repeats")
        .Field("interval", &engine::ParticleBurst::interval, "seconds between repeats");
}

ENGINE_REGISTER(engine::ParticleEmitterDef) {
    using D = engine::ParticleEmitterDef;
    // Each number must equal the value of its enumerator in C++, so reordering the enum means
    // changing these pairs as well.
    engine::Registry::DefineEnum<engine::ParticleShape>("Engine.ParticleShape", {{"sphere", 0}, {"cone", 1}, {"circle", 2}});
    engine::Registry::DefineEnum<engine::ParticleSpace>("Engine.ParticleSpace", {{"local", 0}, {"world", 1}});
    // Ranges are not checked on registration; the emitter's constructor corrects values such as a
    // duration of 0 in its own copy.
    type.Name("Engine.ParticleEmitterDef")
        .Field("duration", &D::duration, "seconds of one cycle")
        .Field("looping", &D::looping)
        .Field("playOnAwake", &D::playOnAwake, "play when the object is enabled")
        .Field("startLifetime", &D::startLifetime, "seconds")
        .Field("startSpeed", &D::startSpeed, "units per second")
        .Field("startSize", &D::startSize, "units")
        .Field("startColor", &D::startColor)
        .Field("gravityModifier", &D::gravityModifier, "times 9.81 units per second squared, downward")
        .Field("rateOverTime", &D::rateOverTime, "particles per second while emitting")
        .Field("bursts", &D::bursts)
        .Field("shape", &D::shape)
        .Field("radius", &D::radius, "units")
        .Field("coneAngle", &D::coneAngle, "degrees")
        .Field("simulationSpace", &D::simulationSpace, "local: particles move with the emitter")
        .Field("maxParticles", &D::maxParticles)
        .Field("killOnCollision", &D::killOnCollision, "a particle that collides with an object dies");
}

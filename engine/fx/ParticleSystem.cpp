#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SmallList.h"
#include "engine/data/Registry.h"
#include "engine/fx/FxService.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

uint64_t Pack(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }
ObjectId Unpack(uint64_t v) { return ObjectId{static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v)}; }

// Whether a component hears its object's particle system, answered once per component type: the
// cross cast that tells walks the type's whole class tree, and every effect that plays out asks
// it of each component of its object (a pooled burn's three, forty burns a flame tick).
bool IsListener(const Component& c) {
    struct Known {
        const std::type_info* type;
        bool listener;
    };
    static std::vector<Known> known;  // main thread only, as every component callback
    const std::type_info* type = &typeid(c);
    for (const Known& k : known)
        if (k.type == type) return k.listener;
    const bool listener = dynamic_cast<const ParticleSystemListener*>(&c) != nullptr;
    known.push_back({type, listener});
    return listener;
}

}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::Awake() {
    emitter_ = std::make_unique<ParticleEmitter>(main, ParticleEmitter::RandomSource{}, GetGameObject()->Name());
    emitter_->SetStoppedHandler([this] { stoppedPending_ = true; });
    emitter_->SetTriggerHandler([this](int entered) { triggerPending_ += entered; });
    emitter_->SetCollisionHandler([this](uint64_t other) { collisionsPending_.push_back(other); });
    if (triggerLayers != 0 || collisionLayers != 0)
        emitter_->SetContactProbe([this](Vector3 p, float r) { return Probe(p, r); });
    TakePose();
}

void ParticleSystem::OnEnable() {
    if (FxService* s = FxService::Get()) s->Add(this);
    if (emitter_ && emitter_->Def().playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    if (FxService* s = FxService::Find()) s->Remove(this);
    if (emitter_) emitter_->Stop(true);
    stoppedPending_ = false;  // switched off, not finished: no notification
    triggerPending_ = 0;
    collisionsPending_.clear();
}

void ParticleSystem::OnDestroy() {
    if (FxService* s = FxService::Find()) s->Remove(this);
}

void ParticleSystem::TakePose() {
    if (!emitter_) return;
    const Transform* t = GetTransform();
    emitter_->SetPose(t->Position(), t->Rotation());
}

void ParticleSystem::Play() {
    if (!emitter_) return;
    TakePose();
    emitter_->Play();
}

void ParticleSystem::Stop() {
    if (emitter_) emitter_->Stop(false);
}

void ParticleSystem::StopAndClear() {
    if (emitter_) emitter_->Stop(true);
}

void ParticleSystem::Clear() {
    if (emitter_) emitter_->Clear();
}

void ParticleSystem::Emit(int count) {
    if (!emitter_) return;
    TakePose();
    emitter_->Emit(count);
}

void ParticleSystem::SetLooping(bool looping) {
    main.looping = looping;
    if (emitter_) emitter_->SetLooping(looping);
}

bool ParticleSystem::IsPlaying() const { return emitter_ && emitter_->IsPlaying(); }
bool ParticleSystem::IsEmitting() const { return emitter_ && emitter_->IsEmitting(); }
bool ParticleSystem::IsAlive() const { return emitter_ && emitter_->IsAlive(); }
int ParticleSystem::ParticleCount() const { return emitter_ ? emitter_->ParticleCount() : 0; }

void ParticleSystem::Simulate(float deltaTime) {
    if (!emitter_) return;
    // An effect that neither plays nor shows a particle has nothing to move, age or emit (a shock
    // waiting in its trap, a spent muzzle flash): its pose is taken again when it plays or emits.
    if (emitter_->IsPlaying() || emitter_->IsAlive()) {
        TakePose();
        emitter_->Update(deltaTime);
    }
    Deliver();
}

ParticleEmitter::Contact ParticleSystem::Probe(Vector3 position, float radius) const {
    constexpr int kCapacity = 8;
    Collider* hits[kCapacity];
    uint32_t mask = triggerLayers | collisionLayers;
    int n = Physics::OverlapSphere(position, std::max(radius, 0.01f), hits, kCapacity, mask, TriggerQuery::Include);
    ParticleEmitter::Contact trigger;
    const GameObject* self = GetGameObject();
    for (int i = 0; i < n; ++i) {
        const GameObject* other = hits[i]->GetGameObject();
        if (other == self) continue;
        uint32_t bit = LayerMaskOf(hits[i]->Layer());
        if (hits[i]->isTrigger) {
            if ((triggerLayers & bit) != 0) trigger.kind = ParticleEmitter::ContactKind::Trigger;
        } else if ((collisionLayers & bit) != 0) {
            return {ParticleEmitter::ContactKind::Collision, Pack(other->Id())};  // a hit outranks a zone
        }
    }
    return trigger;
}

void ParticleSystem::Deliver() {
    if (!stoppedPending_ && triggerPending_ == 0 && collisionsPending_.empty()) return;
    bool stop = stoppedPending_, trigger = triggerPending_ > 0;
    // The pending hits move to a list of their own (a listener may make more); the two lists trade
    // places each time, so both keep their room. A delivery from inside a listener uses a new one.
    std::vector<uint64_t> nested;
    std::vector<uint64_t>& collisions = delivering_ ? nested : collisionsDelivering_;
    collisions.clear();
    collisions.swap(collisionsPending_);
    stoppedPending_ = false;
    triggerPending_ = 0;

    Handle<ParticleSystem> self(this);
    SmallList<Handle<Component>, 8> listeners;
    for (auto& c : GetGameObject()->Components())
        if (!c->IsDestroyed() && IsListener(*c)) listeners.push_back(Handle<Component>(c.get()));
    auto each = [&](auto&& call) {
        for (const Handle<Component>& h : listeners)
            if (Component* c = h.Get()) call(*dynamic_cast<ParticleSystemListener*>(c));
    };
    const bool outer = !delivering_;
    delivering_ = true;
    if (trigger) {
        each([](ParticleSystemListener& l) { l.OnParticleTrigger(); });
        if (self) triggered.Invoke();
    }
    for (uint64_t packed : collisions) {
        auto* other = dynamic_cast<GameObject*>(Object::Resolve(Unpack(packed)));
        if (!other || other->IsDestroyed()) continue;
        each([other](ParticleSystemListener& l) { l.OnParticleCollision(other); });
        if (self) collided.Invoke(other);
    }
    if (stop) {
        each([](ParticleSystemListener& l) { l.OnParticleSystemStopped(); });
        if (self) stopped.Invoke();
    }
    if (outer) delivering_ = false;
}

}  // namespace engine

ENGINE_REGISTER(engine::ParticleSystem) {
    type.Name("Engine.ParticleSystem")
        .Base<engine::Component>()
        .Field("main", &engine::ParticleSystem::main, "the effect: emission, shape, lifetimes, looping")
        .Field("triggerLayers", &engine::ParticleSystem::triggerLayers, "layer mask of trigger zones to report")
        .Field("collisionLayers", &engine::ParticleSystem::collisionLayers, "layer mask of objects particles hit")
        .Field("unscaledTime", &engine::ParticleSystem::unscaledTime, "simulate by real time")
        .Event("stopped", &engine::ParticleSystem::stopped)
        .Event("triggered", &engine::ParticleSystem::triggered)
        .Event("collided", &engine::ParticleSystem::collided)
        .Method("Play", &engine::ParticleSystem::Play)
        .Method("Stop", &engine::ParticleSystem::Stop)
        .Method("StopAndClear", &engine::ParticleSystem::StopAndClear)
        .Method("Clear", &engine::ParticleSystem::Clear)
        .Method("Emit", &engine::ParticleSystem::Emit)
        .Method("SetLooping", &engine::ParticleSystem::SetLooping);
}

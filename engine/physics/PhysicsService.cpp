#include "engine/physics/PhysicsService.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// A collider's world user data is its component's object id, so every hit resolves through the
// object table and reads null once the component is gone.
uint64_t PackId(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
ObjectId UnpackId(uint64_t data) { return {uint32_t(data >> 32), uint32_t(data & 0xFFFFFFFFu)}; }

bool BeingDestroyed(const Collider* c) {
    if (c->IsDestroyed()) return true;
    for (const Transform* t = c->GetTransform(); t; t = t->Parent())
        if (t->GetGameObject()->IsDestroyed()) return true;
    return false;
}

bool SameShape(const ColliderDef& a, const ColliderDef& b) {
    return a.shape == b.shape && a.radius == b.radius && a.height == b.height && a.axis == b.axis &&
           a.halfExtents == b.halfExtents && a.center == b.center && a.shapeRotation == b.shapeRotation;
}

// Asks for a component's first two cache lines ahead of use (its enabled state sits in the
// second): the colliders a sync visits lie all over memory.
void PrefetchComponent(const Component* c) {
    const char* first = reinterpret_cast<const char*>(c);
    __builtin_prefetch(first);
    __builtin_prefetch(first + 64);
}

Collider* ResolveUserData(uint64_t data) {
    auto* c = dynamic_cast<Collider*>(Object::Resolve(UnpackId(data)));
    return c && !BeingDestroyed(c) ? c : nullptr;
}

}  // namespace

PhysicsService::PhysicsService(Runtime& runtime) {
    runtime.AddFrameHook(FramePhase::PhysicsStep, [this] { Step(); });
}

PhysicsService::~PhysicsService() = default;

PhysicsService* PhysicsService::Find() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindService<PhysicsService>() : nullptr;
}

PhysicsService* PhysicsService::Get() {
    Runtime* rt = Runtime::Current();
    return rt ? &rt->GetService<PhysicsService>() : nullptr;
}

void PhysicsService::Add(Collider* c) {
    if (c->serviceIndex_ >= 0) return;
    c->serviceIndex_ = static_cast<int>(colliders_.size());
    colliders_.push_back(c);
    c->GetTransform()->AddWatcher(c);
    Create(c);
}

void PhysicsService::Remove(Collider* c) {
    if (c->serviceIndex_ < 0) return;
    if (Transform* t = c->GetTransform()) t->RemoveWatcher(c);
    if (c->id_.IsValid()) world_.DestroyCollider(c->id_);
    c->id_ = {};
    size_t i = static_cast<size_t>(c->serviceIndex_);
    colliders_[i] = colliders_.back();
    colliders_[i]->serviceIndex_ = static_cast<int>(i);
    colliders_.pop_back();
    c->serviceIndex_ = -1;
}

void PhysicsService::SetColliderEnabled(Collider* c, bool enabled) {
    if (!c->id_.IsValid()) return;
    if (enabled) SyncOne(c);  // it may have been moved while it was off
    world_.SetEnabled(c->id_, enabled);
}

void PhysicsService::Create(Collider* c) {
    Transform* t = c->GetTransform();
    ColliderDef d = DefaultColliderDef();
    c->FillShape(d, t->LossyScale());
    d.position = t->Position();
    d.rotation = t->Rotation();
    d.userData = PackId(c->Id());
    d.layer = c->Layer();
    d.enabled = c->IsActiveAndEnabled();
    d.isTrigger = c->isTrigger;
    d.triggerListener = c->GetGameObject()->HasTriggerListener();
    d.isStatic = c->IsStaticGeometry();
    c->id_ = world_.CreateCollider(d);
    d.meshVertices = {};
    d.meshIndices = {};
    c->applied_ = d;
    c->lastPose_ = {d.position, d.rotation};
    c->lastLayer_ = d.layer;
    c->lastTrigger_ = d.isTrigger;
    c->lastListener_ = d.triggerListener;
    c->shapeChanged_ = false;
    if (c->id_.IsValid()) LinkBody(c);
}

void PhysicsService::Rebuild(Collider* c) {
    Vector3 velocity, angular;
    bool hadBody = c->id_.IsValid() && world_.HasBody(c->id_);
    if (hadBody) {
        velocity = world_.GetVelocity(c->id_);
        angular = world_.GetAngularVelocity(c->id_);
    }
    if (c->id_.IsValid()) world_.DestroyCollider(c->id_);
    c->id_ = {};
    Create(c);
    if (hadBody && c->id_.IsValid() && world_.HasBody(c->id_)) {
        world_.SetVelocity(c->id_, velocity);
        world_.SetAngularVelocity(c->id_, angular);
    }
}

void PhysicsService::LinkBody(Collider* c) {
    if (!c->id_.IsValid()) return;
    Rigidbody* rb = c->AttachedRigidbody();
    if (!rb || rb->GetCollider() != c || c->IsStaticGeometry()) {
        if (world_.HasBody(c->id_)) world_.DetachBody(c->id_);
        return;
    }
    if (!world_.AttachBody(c->id_, rb->MakeDef())) return;
    rb->pendingVelocity_ = {};
    rb->pendingAngularVelocity_ = {};
    rb->appliedMass_ = rb->mass;
    rb->appliedGravity_ = rb->useGravity;
    rb->appliedKinematic_ = rb->isKinematic;
    rb->appliedFreeze_ = rb->freezeRotation;
    rb->appliedFreezeY_ = rb->freezePositionY;
    rb->appliedDrag_ = rb->drag;
    rb->appliedAngularDrag_ = rb->angularDrag;
}

void PhysicsService::SyncOne(Collider* c) {
    Transform* t = c->GetTransform();
    if (!c->IsStaticGeometry()) {
        ColliderDef d = DefaultColliderDef();
        c->FillShape(d, t->LossyScale());
        if (!SameShape(d, c->applied_)) c->shapeChanged_ = true;
    }
    if (c->shapeChanged_) {
        Rebuild(c);
        return;
    }
    if (!c->id_.IsValid()) return;
    if (!c->IsStaticGeometry()) {
        Pose p{t->Position(), t->Rotation()};
        if (!(p.position == c->lastPose_.position) || !(p.rotation == c->lastPose_.rotation)) {
            world_.SetPose(c->id_, p);
            c->lastPose_ = p;
        }
    }
    if (int layer = c->Layer(); layer != c->lastLayer_) {
        world_.SetLayer(c->id_, layer);
        c->lastLayer_ = layer;
    }
    if (c->isTrigger != c->lastTrigger_) {
        world_.SetTrigger(c->id_, c->isTrigger);
        c->lastTrigger_ = c->isTrigger;
    }
    // A component with trigger callbacks came to the object or its last one went: the collider's
    // trigger pairs are decided afresh (one that was never made enters at the next step).
    if (bool listener = c->GetGameObject()->HasTriggerListener(); listener != c->lastListener_) {
        world_.SetTriggerListener(c->id_, listener);
        c->lastListener_ = listener;
    }
    if (world_.HasBody(c->id_)) {
        Rigidbody* rb = c->AttachedRigidbody();
        if (!rb) return;
        // Fields written directly since the body was made.
        if (rb->mass != rb->appliedMass_) rb->SetMass(rb->mass);
        if (rb->useGravity != rb->appliedGravity_) rb->SetUseGravity(rb->useGravity);
        if (rb->isKinematic != rb->appliedKinematic_) rb->SetKinematic(rb->isKinematic);
        if (rb->freezeRotation != rb->appliedFreeze_) rb->SetFreezeRotation(rb->freezeRotation);
        if (rb->freezePositionY != rb->appliedFreezeY_) rb->SetFreezePositionY(rb->freezePositionY);
        if (rb->drag != rb->appliedDrag_ || rb->angularDrag != rb->appliedAngularDrag_) {
            world_.SetDamping(c->id_, rb->drag, rb->angularDrag);
            rb->appliedDrag_ = rb->drag;
            rb->appliedAngularDrag_ = rb->angularDrag;
        }
    }
}

void PhysicsService::Sync(bool force) {
    Transform::TakeMoved(moved_);
    if (force || dirty_) {
        for (size_t i = 0; i < colliders_.size(); ++i) {
            if (i + 8 < colliders_.size()) PrefetchComponent(colliders_[i + 8]);
            Collider* c = colliders_[i];
            if (c->IsActiveAndEnabled()) SyncOne(c);
        }
        dirty_ = false;
        return;
    }
    // Only the colliders of objects that moved (or changed layer) since the last sync. The moved
    // objects are spread over memory: their watcher lists are asked for eight ahead and their
    // first collider four ahead, so each one's reads no longer wait on memory one by one.
    const size_t n = moved_.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n) __builtin_prefetch(&moved_[i + 8]->Watchers());
        if (i + 4 < n) {
            const std::vector<Component*>& ahead = moved_[i + 4]->Watchers();
            if (!ahead.empty()) PrefetchComponent(ahead.front());
        }
        for (Component* w : moved_[i]->Watchers()) {
            auto* c = static_cast<Collider*>(w);
            if (c->IsActiveAndEnabled()) SyncOne(c);
        }
    }
}

void PhysicsService::Step() {
    Sync(true);
    world_.Step(Time::FixedDeltaTime());
    WriteBack();
    Dispatch();
}

void PhysicsService::WriteBack() {
    for (Collider* c : colliders_) {
        if (!c->id_.IsValid() || !c->IsActiveAndEnabled() || !world_.IsDynamic(c->id_)) continue;
        Pose p = world_.GetPose(c->id_);
        Transform* t = c->GetTransform();
        t->SetPositionAndRotation(p.position, p.rotation);
        c->lastPose_ = {t->Position(), t->Rotation()};
    }
}

Collider* PhysicsService::Resolve(ColliderId id) const {
    if (!world_.Exists(id)) return nullptr;
    return ResolveUserData(world_.GetUserData(id));
}

void PhysicsService::Dispatch() {
    world_.DrainEvents(events_);
    for (const PhysicsEvent& e : events_) {
        Collider* a = ResolveUserData(e.userDataA);
        Collider* b = ResolveUserData(e.userDataB);
        if (!a || !b) continue;  // the other side is gone: no dangling collider reaches game code
        Handle<Collider> ha(a), hb(b);
        DeliverTo(a->GetGameObject(), b, e.type);
        if (ha && hb) DeliverTo(b->GetGameObject(), a, e.type);
    }
}

void PhysicsService::DeliverTo(GameObject* object, Collider* other, PhysicsEventType type) {
    // Nothing on an object without trigger callbacks would do anything with a trigger event.
    if (type != PhysicsEventType::CollisionEnter && !object->HasTriggerListener()) return;
    // A snapshot of handles: a callback may add components or destroy objects.
    const size_t start = receivers_.size();
    for (auto& c : object->Components())
        if (!c->IsDestroyed()) receivers_.emplace_back(c.get());
    Handle<Collider> otherHandle(other);
    for (size_t i = start; i < receivers_.size(); ++i) {
        Component* c = receivers_[i].Get();
        Collider* o = otherHandle.Get();
        if (!c || c->IsDestroyed() || !o) continue;
        switch (type) {
            case PhysicsEventType::TriggerEnter: c->OnTriggerEnter(o); break;
            case PhysicsEventType::TriggerStay: c->OnTriggerStay(o); break;
            case PhysicsEventType::TriggerExit: c->OnTriggerExit(o); break;
            case PhysicsEventType::CollisionEnter: c->OnCollisionEnter(o); break;
        }
    }
    receivers_.resize(start);
}

}  // namespace engine

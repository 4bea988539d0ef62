#pragma once
// PhysicsService: the run's physics world and the bookkeeping that ties it to scene objects.
// Colliders list themselves here while they are in the world; before every query and every
// step the service pushes the transforms, layers and shapes that changed (so an object moved
// this frame is found where it now is); the step writes dynamic bodies back to their transforms
// and hands the trigger and contact events to the components of both objects.
//
// Made on first use through Get() and owned by the runtime, which destroys it after the scene
// objects. Game code uses the Physics facade; components use this directly.

#include <cstdint>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"

namespace engine {

class Collider;
class Component;
class GameObject;
class Rigidbody;
class Transform;

class PhysicsService : public RuntimeService {
public:
    explicit PhysicsService(Runtime& runtime);
    ~PhysicsService() override;

    // The current run's service; null when none has been made (or there is no runtime).
    static PhysicsService* Find();
    // The current run's service, made on first use; null without a runtime.
    static PhysicsService* Get();

    PhysicsWorld& World() { return world_; }

    // A collider entering the world (first enable) or leaving it (destroy).
    void Add(Collider* collider);
    void Remove(Collider* collider);
    // Enable or disable a listed collider with its component.
    void SetColliderEnabled(Collider* collider, bool enabled);
    // Gives the collider a body from its object's Rigidbody (or takes it away when there is none).
    void LinkBody(Collider* collider);
    // Something changed that the transform stamp does not show (a shape or trigger setter).
    void MarkDirty() { dirty_ = true; }

    // Pushes the poses, layers and shapes of the colliders whose objects moved or changed layer
    // since the last sync (each collider watches its transform); after a shape or trigger setter,
    // or with `force` (every step), re-checks every listed collider, which also picks up fields
    // written directly. Cost: the moved colliders only, or one cached transform read per collider.
    void Sync(bool force = false);
    // One fixed step: sync, advance the bodies, write them back, dispatch the events.
    void Step();

    // The collider component behind a world id, or null when it is gone or being destroyed.
    Collider* Resolve(ColliderId id) const;

    // Scratch buffers for the facade's queries (grown once, reused).
    std::vector<ColliderId>& IdScratch() { return idScratch_; }
    std::vector<RaycastHit>& HitScratch() { return hitScratch_; }

private:
    void SyncOne(Collider* c);
    void Create(Collider* c);
    void Rebuild(Collider* c);
    void WriteBack();
    void Dispatch();
    void DeliverTo(GameObject* object, Collider* other, PhysicsEventType type);

    PhysicsWorld world_;
    std::vector<Collider*> colliders_;  // listed by the colliders themselves, removed on destroy
    bool dirty_ = true;
    std::vector<Transform*> moved_;
    std::vector<PhysicsEvent> events_;
    std::vector<ColliderId> idScratch_;
    std::vector<RaycastHit> hitScratch_;
    std::vector<Handle<Component>> receivers_;
};

}  // namespace engine

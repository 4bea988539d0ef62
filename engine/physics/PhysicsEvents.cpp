// The physics step and its events: the touching pairs after each step compared with the last
// step's give trigger enter/stay/exit and collision enter, drained by the runtime.

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// Pairs touching after this step: trigger pairs whose shapes overlap, and contact pairs
// with at least one dynamic body.
void PhysicsWorld::Impl::CollectPairs() {
    currentPairs.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        uint32_t ia = uint32_t(m->getBody0()->getUserIndex());
        uint32_t ib = uint32_t(m->getBody1()->getUserIndex());
        const Slot& sa = slots[ia];
        const Slot& sb = slots[ib];
        Pair p;
        p.trigger = sa.trigger || sb.trigger;
        if (p.trigger) {
            bool overlapping = false;
            for (int c = 0; c < m->getNumContacts(); ++c)
                if (m->getContactPoint(c).getDistance() <= 0) overlapping = true;
            if (!overlapping) continue;
        } else if (!Dynamic(sa) && !Dynamic(sb)) {
            continue;
        }
        ColliderId a = IdOf(ia), b = IdOf(ib);
        uint64_t ua = sa.userData, ub = sb.userData;
        if (b.Key() < a.Key()) {
            std::swap(a, b);
            std::swap(ua, ub);
        }
        p.a = a;
        p.b = b;
        p.keyA = a.Key();
        p.keyB = b.Key();
        p.userA = ua;
        p.userB = ub;
        currentPairs.push_back(p);
    }
    std::sort(currentPairs.begin(), currentPairs.end());
    currentPairs.erase(std::unique(currentPairs.begin(), currentPairs.end(),
                                   [](const Pair& x, const Pair& y) { return x.SameAs(y); }),
                       currentPairs.end());
}

void PhysicsWorld::Impl::Emit(PhysicsEventType type, const Pair& p) {
    events.push_back({type, p.a, p.b, p.userA, p.userB});
}

// Compares this step's pairs with the last step's: new pairs enter, kept trigger pairs stay,
// lost trigger pairs exit (also when a collider was disabled or destroyed).
void PhysicsWorld::Impl::DiffPairs() {
    size_t i = 0, j = 0;
    while (i < currentPairs.size() || j < previousPairs.size()) {
        if (j == previousPairs.size() || (i < currentPairs.size() && currentPairs[i] < previousPairs[j])) {
            const Pair& p = currentPairs[i++];
            Emit(p.trigger ? PhysicsEventType::TriggerEnter : PhysicsEventType::CollisionEnter, p);
        } else if (i == currentPairs.size() || previousPairs[j] < currentPairs[i]) {
            const Pair& p = previousPairs[j++];
            if (p.trigger) Emit(PhysicsEventType::TriggerExit, p);
        } else {
            const Pair& p = currentPairs[i++];
            ++j;
            if (p.trigger) Emit(PhysicsEventType::TriggerStay, p);
        }
    }
    std::swap(previousPairs, currentPairs);
}

// ---------------------------------------------------------------------------------------------
// Simulation

void PhysicsWorld::SetGravity(Vector3 gravity) {
    if (!Finite(gravity)) {
        Log::Warning("Physics: gravity refused, not finite");
        return;
    }
    impl_->world.setGravity(ToBt(gravity));
}

Vector3 PhysicsWorld::GetGravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsWorld::Step(float dt) {
    if (!Positive(dt)) {
        Log::Warning("Physics: step refused, dt must be a positive finite number");
        return;
    }
    impl_->world.stepSimulation(dt, 0);
    impl_->PackMoving();
    impl_->CollectPairs();
    impl_->DiffPairs();
}

void PhysicsWorld::DrainEvents(std::vector<PhysicsEvent>& out) {
    out.clear();
    std::swap(out, impl_->events);
}

}  // namespace engine

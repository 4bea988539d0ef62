/*
 * Keeps a component's public fields and its agent in the shared crowd in step. The first enable
 * creates the crowd agent, later disables and enables only switch it off and on, and destroying
 * the component gives it up. Movement calls and state getters go through Push, which sends changed
 * fields ahead of the call itself, so a field set just before a call already counts. While there
 * is no service or no crowd agent, they fall back to false, zero, an invalid status or the
 * object's own position.
 */
#include "engine/nav/NavMeshAgent.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/nav/NavService.h"

namespace engine {

namespace {
// Forward (1, 0, 0) gives atan2(1, 0) = 1.5708 radians, times 57.29578 is 90 degrees; forward
// along +z gives 0.
float YawOf(Quaternion r) {
    Vector3 f = r * Vector3::Forward();
    return std::atan2(f.x, f.z) * 57.29578f;
}
}  // namespace

// Const because the getters call it too; it writes only the mutable record of what was last sent.
// Each line stores the new value in that record and passes it on in one expression: with speed
// changed from 3.5 to 5, the first call sends 5, and the next compares 5 with 5 and sends nothing.
// A field changed while the component is disabled still goes out, since the id stays valid then.
NavCrowd* NavMeshAgent::Push() const {
    NavService* s = NavService::Find();
    if (!s || id_.IsNull()) return nullptr;
    NavCrowd& crowd = s->Crowd();
    NavAgentDef& a = applied_;
    if (speed != a.speed) crowd.SetSpeed(id_, a.speed = speed);
    if (acceleration != a.acceleration) crowd.SetAcceleration(id_, a.acceleration = acceleration);
    if (angularSpeed != a.angularSpeed) crowd.SetAngularSpeed(id_, a.angularSpeed = angularSpeed);
    if (stoppingDistance != a.stoppingDistance) crowd.SetStoppingDistance(id_, a.stoppingDistance = stoppingDistance);
    if (radius != a.radius) crowd.SetRadius(id_, a.radius = radius);
    if (updateRotation != a.updateRotation) crowd.SetUpdateRotation(id_, a.updateRotation = updateRotation);
    if (areaMask != a.areaMask) crowd.SetAreaMask(id_, a.areaMask = areaMask);
    if (isStopped != appliedStopped_) crowd.SetStopped(id_, appliedStopped_ = isStopped);
    return &crowd;
}

void NavMeshAgent::OnEnable() {
    NavService* s = NavService::Get();
    if (!s) return;
    Transform* t = GetTransform();
    if (id_.IsNull()) {
        // Starts from the defaults so that the definition's fields not set below hold usable
        // values.
        NavAgentDef d = DefaultNavAgentDef();
        d.position = t->Position();
        d.yawDegrees = YawOf(t->Rotation());
        d.radius = radius;
        d.height = height;
        d.speed = speed;
        d.acceleration = acceleration;
        d.angularSpeed = angularSpeed;
        d.stoppingDistance = stoppingDistance;
        d.updateRotation = updateRotation;
        d.areaMask = areaMask;
        id_ = s->Crowd().CreateAgent(d);
        // Records what the agent was created with, so the first Push sends only fields changed
        // since.
        applied_ = d;
        // The stop flag is handed over separately from the definition, and only when set.
        if (!id_.IsNull() && isStopped) s->Crowd().SetStopped(id_, true);
        appliedStopped_ = isStopped;
    } else {
        // Wherever the object was put while the agent was off.
        s->Crowd().Warp(id_, t->Position());
        // Switched on after the warp, so the agent rejoins the crowd at its new place and not
        // where it was disabled.
        s->Crowd().SetEnabled(id_, true);
    }
    // A failed creation leaves the id null: the agent stays off the per-frame list, and the next
    // enable tries to create it again.
    if (!id_.IsNull()) s->Add(this);
}

// Keeps the id, which is how the next OnEnable knows to reuse the agent.
void NavMeshAgent::OnDisable() {
    NavService* s = NavService::Find();
    if (!s || id_.IsNull()) return;
    s->Crowd().SetEnabled(id_, false);
    s->Remove(this);
}

void NavMeshAgent::OnDestroy() {
    NavService* s = NavService::Find();
    if (!s || id_.IsNull()) return;
    // Does nothing if OnDisable already took the agent off the list.
    s->Remove(this);
    s->Crowd().DestroyAgent(id_);
    // With a null id, Push returns null and a repeated OnDestroy returns early.
    id_ = {};
}

bool NavMeshAgent::SetDestination(Vector3 destination) {
    NavCrowd* c = Push();
    return c && c->SetDestination(id_, destination);
}

bool NavMeshAgent::SetPath(const NavPath& path) {
    NavCrowd* c = Push();
    return c && c->SetPath(id_, path);
}

void NavMeshAgent::ResetPath() {
    if (NavCrowd* c = Push()) c->ResetPath(id_);
}

bool NavMeshAgent::Warp(Vector3 position) {
    NavCrowd* c = Push();
    if (!c || !c->Warp(id_, position)) return false;
    // Copies back the position the crowd settled on, which can differ from the requested one; a
    // refused warp leaves the object where it was.
    GetTransform()->SetPosition(c->GetPosition(id_));
    return true;
}

// Asks the mesh directly, starting at the object's transform and reading areaMask as it is now, so
// it needs neither a crowd agent nor a Push.
bool NavMeshAgent::CalculatePath(Vector3 target, NavPath& path) {
    NavService* s = NavService::Find();
    return s && s->Mesh().CalculatePath(GetTransform()->Position(), target, areaMask, path);
}

Vector3 NavMeshAgent::Velocity() const {
    NavCrowd* c = Push();
    return c ? c->GetVelocity(id_) : Vector3{};
}

void NavMeshAgent::SetVelocity(Vector3 velocity) {
    if (NavCrowd* c = Push()) c->SetVelocity(id_, velocity);
}

Vector3 NavMeshAgent::DesiredVelocity() const {
    NavCrowd* c = Push();
    return c ? c->GetDesiredVelocity(id_) : Vector3{};
}

bool NavMeshAgent::PathPending() const {
    NavCrowd* c = Push();
    return c && c->IsPathPending(id_);
}

bool NavMeshAgent::HasPath() const {
    NavCrowd* c = Push();
    return c && c->HasPath(id_);
}

NavPathStatus NavMeshAgent::PathStatus() const {
    NavCrowd* c = Push();
    return c ? c->GetPathStatus(id_) : NavPathStatus::Invalid;
}

// Also 0 when there is no crowd agent, so zero alone does not prove arrival; check HasPath and
// PathPending as well.
float NavMeshAgent::RemainingDistance() const {
    NavCrowd* c = Push();
    return c ? c->GetRemainingDistance(id_) : 0.0f;
}

Vector3 NavMeshAgent::Destination() const {
    NavCrowd* c = Push();
    return c ? c->GetDestination(id_) : GetTransform()->Position();
}

bool NavMeshAgent::IsOnNavMesh() const {
    NavCrowd* c = Push();
    return c && c->IsOnMesh(id_);
}

}  // namespace engine

// Only the settings are registered; the id, list index and last-sent values are run-time state.
ENGINE_REGISTER(engine::NavMeshAgent) {
    type.Name("Engine.NavMeshAgent")
        .Base<engine::Component>()
        .Field("speed", &engine::NavMeshAgent::speed, "top speed, units per second")
        .Field("acceleration", &engine::NavMeshAgent::acceleration, "units per second squared")
        .Field("angularSpeed", &engine::NavMeshAgent::angularSpeed, "degrees per second")
        .Field("stoppingDistance", &engine::NavMeshAgent::stoppingDistance, "halts this far before the destination")
        .Field("radius", &engine::NavMeshAgent::radius, "units")
        .Field("height", &engine::NavMeshAgent::height, "units")
        .Field("updateRotation", &engine::NavMeshAgent::updateRotation, "faces where it walks")
        .Field("isStopped", &engine::NavMeshAgent::isStopped, "brakes to a halt, keeping the path")
        .Field("areaMask", &engine::NavMeshAgent::areaMask, "bit N for area N; -1 every area");
}

/*
 * Steers agents over a navigation mesh by pairing each agent record with a slot in a DetourCrowd.
 * When the mesh version changes, Sync builds a new crowd, places the enabled agents again and
 * drops their destinations; crowd slots are read only while the versions match. SetDestination
 * keeps or slides the current corridor for small target moves, and otherwise leaves a request that
 * the next Update turns into a corridor. Update resolves requests first, then sets speed limits,
 * steps the crowd and copies positions and facing back into the records. Getters do not call Sync,
 * so after a mesh change they report no crowd state until a method that does has run.
 */
#include "engine/nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// Size of the corner buffer on the stack in Remaining; a path with more corners is measured only
// up to this many.
constexpr int kMaxStraightCorners = 256;
// Polygons an agent's corridor holds (DetourCrowd sizes every corridor to 256 at init).
constexpr int kCorridorCapacity = 256;
// Detour's obstacle avoidance flag is not among these, so agents keep apart through separation
// steering and the crowd's own collision step.
constexpr unsigned char kUpdateFlags =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vector3 ToVector(const float* p) { return {p[0], p[1], p[2]}; }
// Ground distance with height left out, because moveAlongSurface does not project the height of
// its result onto the mesh surface.
float Distance2D(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Refuses a negative or non-finite setting with a warning naming it.
bool Accept(float value, const char* what) {
    // isfinite also rejects NaN. Zero passes, so a caller that needs a positive value has to test
    // for it, as SetRadius does.
    if (std::isfinite(value) && value >= 0) return true;
    Log::Warning(std::string("NavCrowd: ") + what + " " + std::to_string(value) +
                 " refused: it must be finite and not negative");
    return false;
}

// True while the crowd itself is searching for a path. ApplyCorridor sets the target straight to
// valid, but Detour can enter these states when it replans a corridor that has become invalid.
bool Pending(const dtCrowdAgent* ag) {
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

// The lasting record of one agent. It survives being disabled, finding the crowd full and a crowd
// rebuild, so position, yaw and settings can be answered without a crowd slot, and Place can start
// again from them.
struct NavCrowd::Agent {
    bool alive = false;
    // Raised each time the slot is given out, so an id from an earlier use of the slot no longer
    // matches.
    uint32_t generation = 0;
    NavAgentDef def;          // current settings; def.position/yaw are not kept up to date
    Vector3 position;
    float yaw = 0;
    int crowdIndex = -1;      // slot in the DetourCrowd, -1 while off it
    // Index into Impl::slotMask and into the crowd's query filters, which use the same numbering.
    int filterSlot = 0;
    // Brakes the agent but keeps its corridor and destination, so clearing it resumes the walk.
    bool stopped = false;
    bool hasDestination = false;
    Vector3 destination;
    bool pending = false;     // a full path request waiting for the next Update
    // Goal polygon of the request. It belongs to one mesh version, which is why Sync cancels
    // pending requests.
    dtPolyRef pendingRef = 0;
    Vector3 pendingPos;
    // Frame in which remaining was measured. -1 matches no frame, so a new agent is measured on
    // first use; both fields are mutable because the const query fills them.
    mutable int64_t remainingFrame = -1;
    mutable float remaining = 0;
};

struct NavCrowd::Impl {
    dtCrowd* crowd = nullptr;
    int boundVersion = -1;        // mesh version the crowd was made for
    std::vector<Agent> agents;
    std::vector<uint32_t> freeSlots;
    // Area mask behind each crowd filter. Slots are added but not released, and the table outlives
    // a crowd rebuild so that Sync can set up the new filters from it.
    std::array<int, DT_CROWD_MAX_QUERY_FILTER_TYPE> slotMask{};
    int slotCount = 0;
    int64_t frame = 0;

    static constexpr int kMaxVisited = 32;
    // The last surface walk, stored with all the inputs it depended on. Only one is kept, which is
    // enough when a group follows the same target one after another.
    struct MoveMemo {
        bool valid = false;
        dtPolyRef startRef = 0;
        Vector3 from, to, result;
        int filterSlot = 0;
        int meshVersion = -1;
        std::vector<dtPolyRef> visited;  // empty when the walk was blocked
    } moveMemo;
    // Reused buffer for merged corridors, so MoveTarget need not allocate each time.
    std::vector<dtPolyRef> scratch;

    ~Impl() { dtFreeCrowd(crowd); }
};

NavAgentDef DefaultNavAgentDef() { return NavAgentDef{}; }
NavCrowdDef DefaultNavCrowdDef() { return NavCrowdDef{}; }

NavCrowd::NavCrowd(NavMesh& mesh_, const NavCrowdDef& def_) : mesh(mesh_), def(def_), impl(std::make_unique<Impl>()) {
    def.maxAgents = std::max(1, def.maxAgents);
    // Written as a negated comparison so that NaN is replaced too.
    if (!(def.maxAgentRadius > 0)) def.maxAgentRadius = 1.0f;
    // Slot 0 accepts every area and is also the fallback when the filters run out. It must be
    // filled before Sync, which programs the filters from this table.
    impl->slotMask[0] = NavAllAreas;
    impl->slotCount = 1;
    Sync();
}

NavCrowd::~NavCrowd() = default;

// Ids are one-based, so index 0 means no agent. The returned pointer goes into the agents vector
// and is valid only until CreateAgent grows it.
NavCrowd::Agent* NavCrowd::Find(NavAgentId id) const {
    if (id.index == 0 || id.index > impl->agents.size()) return nullptr;
    Agent& a = impl->agents[id.index - 1];
    return a.alive && a.generation == id.generation ? &a : nullptr;
}

bool NavCrowd::IsValid(NavAgentId id) const { return Find(id) != nullptr; }

// Gives null while the agent has no slot or the mesh has moved on since the last Sync, because
// slots and polygon references of the old crowd mean nothing on the new mesh. Callers cast the
// result to dtCrowdAgent.
void* NavCrowd::CrowdAgent(const Agent& a) const {
    if (a.crowdIndex < 0 || !impl->crowd || impl->boundVersion != mesh.Version()) return nullptr;
    return impl->crowd->getEditableAgent(a.crowdIndex);
}

// Puts the crowd on the mesh's current version: a new DetourCrowd, enabled agents placed again.
void NavCrowd::Sync() {
    if (impl->boundVersion == mesh.Version()) return;
    // Recorded before anything can fail, so a crowd that could not be made is not tried and logged
    // again until the version changes.
    impl->boundVersion = mesh.Version();
    dtFreeCrowd(impl->crowd);
    impl->crowd = nullptr;
    // Requests and corridors refer to polygons of the old mesh and cannot be carried over.
    // Positions stay as last copied, and callers have to set destinations again.
    for (Agent& a : impl->agents) {
        a.crowdIndex = -1;
        a.pending = false;
        a.hasDestination = false;
    }
    auto* nav = static_cast<dtNavMesh*>(mesh.DetourMesh());
    if (!nav) return;
    impl->crowd = dtAllocCrowd();
    if (!impl->crowd || !impl->crowd->init(def.maxAgents, def.maxAgentRadius, nav)) {
        Log::Error("NavCrowd: the crowd could not be created on the navigation mesh");
        dtFreeCrowd(impl->crowd);
        impl->crowd = nullptr;
        return;
    }
    // The filters come before the agents, since addAgent searches for the starting polygon with
    // the agent's filter.
    for (int i = 0; i < impl->slotCount; ++i)
        impl->crowd->getEditableFilter(i)->setIncludeFlags(mesh.IncludeFlags(impl->slotMask[size_t(i)]));
    for (Agent& a : impl->agents)
        if (a.alive && a.def.enabled) Place(a);
}

int NavCrowd::FilterSlot(int areaMask) {
    for (int i = 0; i < impl->slotCount; ++i)
        if (impl->slotMask[size_t(i)] == areaMask) return i;
    // Detour has a fixed number of filters. Slot 0 is taken from the start, so fifteen other masks
    // fit with a limit of 16, and the next new one falls back to slot 0.
    if (impl->slotCount == DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        Log::Warning("NavCrowd: more than 16 area masks in use; mask " + std::to_string(areaMask) +
                     " walks on every area");
        return 0;
    }
    int slot = impl->slotCount++;
    impl->slotMask[size_t(slot)] = areaMask;
    // Without a crowd only the table is updated; Sync passes the mask on when it builds one.
    if (impl->crowd) impl->crowd->getEditableFilter(slot)->setIncludeFlags(mesh.IncludeFlags(areaMask));
    return slot;
}

// maxSpeed is a separate argument because Update lowers it below the agent's set speed for
// braking. The other values come from the current settings, starting from a copy of what the crowd
// holds.
void NavCrowd::ApplyParams(Agent& a, float maxSpeed) {
    auto* ag = static_cast<dtCrowdAgent*>(CrowdAgent(a));
    if (!ag) return;
    dtCrowdAgentParams p = ag->params;
    p.radius = a.def.radius;
    p.height = a.def.height;
    p.maxAcceleration = a.def.acceleration;
    p.maxSpeed = maxSpeed;
    // Both ranges grow with the radius but have a floor: radius 0.5 gives 4 and 15, while radius
    // 0.1 would give 0.8 and 3 and is raised to 1 and 5. Place uses the same formulas, so a change
    // here belongs there too, or the values would shift at the first ApplyParams.
    p.collisionQueryRange = std::max(a.def.radius * 8.0f, 1.0f);
    p.pathOptimizationRange = std::max(a.def.radius * 30.0f, 5.0f);
    p.separationWeight = def.separationWeight;
    p.updateFlags = kUpdateFlags;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = static_cast<unsigned char>(a.filterSlot);
    p.userData = nullptr;
    impl->crowd->updateAgentParameters(a.crowdIndex, &p);
}

// Adds the agent to the crowd from its stored position and settings. filterSlot must be set
// beforehand, and an agent still holding a crowd slot must go through Unplace first, or that slot
// would be lost.
void NavCrowd::Place(Agent& a) {
    a.crowdIndex = -1;
    if (!impl->crowd) return;
    dtCrowdAgentParams p;
    // Zeroing also covers the fields not set below, such as the avoidance type and user data.
    std::memset(&p, 0, sizeof(p));
    p.radius = a.def.radius;
    p.height = a.def.height;
    p.maxAcceleration = a.def.acceleration;
    p.maxSpeed = a.def.speed;
    p.collisionQueryRange = std::max(a.def.radius * 8.0f, 1.0f);
    p.pathOptimizationRange = std::max(a.def.radius * 30.0f, 5.0f);
    p.separationWeight = def.separationWeight;
    p.updateFlags = kUpdateFlags;
    p.queryFilterType = static_cast<unsigned char>(a.filterSlot);
    const float pos[3] = {a.position.x, a.position.y, a.position.z};
    int index = impl->crowd->addAgent(pos, &p);
    // The agent stays alive without a slot. It is not retried each frame, only when it is disabled
    // and enabled again, warped, or placed again after a mesh change.
    if (index < 0) {
        Log::Warning("NavCrowd: the crowd is full (" + std::to_string(def.maxAgents) +
                     " agents); an agent stays in place");
        return;
    }
    a.crowdIndex = index;
    const dtCrowdAgent* ag = impl->crowd->getAgent(index);
    // Walking means a polygon was found near the position, so the snapped point is taken over. In
    // another state the agent has its slot but keeps its given position.
    if (ag->state == DT_CROWDAGENT_STATE_WALKING) a.position = ToVector(ag->npos);
}

void NavCrowd::Unplace(Agent& a) {
    if (auto* ag = static_cast<dtCrowdAgent*>(CrowdAgent(a))) {
        // Read before removal, while the slot still belongs to this agent. If the crowd is out of
        // date, this block is skipped and the last copied position remains.
        a.position = ToVector(ag->npos);
        impl->crowd->removeAgent(a.crowdIndex);
    }
    a.crowdIndex = -1;
    a.pending = false;
    a.hasDestination = false;
}

NavAgentId NavCrowd::CreateAgent(const NavAgentDef& d) {
    Sync();
    // The finite tests come first because an infinite value would pass the sign checks. Radius and
    // height must be above zero, while speeds, acceleration and stopping distance may be zero.
    bool ok = Finite(d.position) && std::isfinite(d.yawDegrees) && std::isfinite(d.radius) && d.radius > 0 &&
              std::isfinite(d.height) && d.height > 0 && std::isfinite(d.speed) && d.speed >= 0 &&
              std::isfinite(d.acceleration) && d.acceleration >= 0 && std::isfinite(d.angularSpeed) &&
              d.angularSpeed >= 0 && std::isfinite(d.stoppingDistance) && d.stoppingDistance >= 0;
    if (!ok) {
        Log::Warning("NavCrowd: agent refused: its definition has a non-finite, negative or zero-size value");
        return {};
    }
    uint32_t slot;
    if (!impl->freeSlots.empty()) {
        slot = impl->freeSlots.back();
        impl->freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(impl->agents.size());
        impl->agents.emplace_back();
    }
    Agent& a = impl->agents[slot];
    // Taken before the record is reset, which would put it back to 0. The first use of a slot
    // therefore has generation 1.
    uint32_t generation = a.generation + 1;
    a = Agent{};
    a.alive = true;
    a.generation = generation;
    a.def = d;
    a.position = d.position;
    a.yaw = d.yawDegrees;
    // Needed before Place, which copies the filter slot into the crowd parameters.
    a.filterSlot = FilterSlot(d.areaMask);
    if (d.enabled) Place(a);
    ++liveCount;
    // A second use of slot 4 returns index 5 and generation 2, and the id from its first use then
    // fails in Find.
    return {slot + 1, generation};
}

void NavCrowd::DestroyAgent(NavAgentId id) {
    Sync();
    Agent* a = Find(id);
    if (!a) return;
    Unplace(*a);
    // This flag rejects the old id until the slot is reused; from then on the raised generation
    // does.
    a->alive = false;
    impl->freeSlots.push_back(id.index - 1);
    --liveCount;
}

// Disabling takes the agent out of the crowd and loses its destination, so after enabling it again
// the caller has to send it off anew. Repeating the current state changes nothing and keeps the
// path.
void NavCrowd::SetEnabled(NavAgentId id, bool enabled) {
    Sync();
    Agent* a = Find(id);
    if (!a || a->def.enabled == enabled) return;
    a->def.enabled = enabled;
    if (enabled) Place(*a);
    else Unplace(*a);
}

bool NavCrowd::IsEnabled(NavAgentId id) const {
    const Agent* a = Find(id);
    return a && a->def.enabled;
}

bool NavCrowd::IsOnMesh(NavAgentId id) const {
    const Agent* a = Find(id);
    auto* ag = a ? static_cast<const dtCrowdAgent*>(CrowdAgent(*a)) : nullptr;
    // Also false while the agent crosses an off-mesh link, for which Detour has a separate state.
    return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

void NavCrowd::SetSpeed(NavAgentId id, float speed) {
    // Only stored here; the next Update works out the speed limit from it and passes it to the
    // crowd.
    if (Agent* a = Find(id); a && Accept(speed, "speed")) a->def.speed = speed;
}
float NavCrowd::GetSpeed(NavAgentId id) const { const Agent* a = Find(id); return a ? a->def.speed : 0; }

void NavCrowd::SetAcceleration(NavAgentId id, float acceleration) {
    Sync();
    Agent* a = Find(id);
    if (!a || !Accept(acceleration, "acceleration")) return;
    a->def.acceleration = acceleration;
    // Hands back the current limit rather than the set speed, so an agent that is braking or
    // halted does not speed up.
    if (auto* ag = static_cast<dtCrowdAgent*>(CrowdAgent(*a))) ApplyParams(*a, ag->params.maxSpeed);
}
float NavCrowd::GetAcceleration(NavAgentId id) const { const Agent* a = Find(id); return a ? a->def.acceleration : 0; }

void NavCrowd::SetAngularSpeed(NavAgentId id, float degreesPerSecond) {
    if (Agent* a = Find(id); a && Accept(degreesPerSecond, "angular speed")) a->def.angularSpeed = degreesPerSecond;
}
float NavCrowd::GetAngularSpeed(NavAgentId id) const { const Agent* a = Find(id); return a ? a->def.angularSpeed : 0; }

void NavCrowd::SetStoppingDistance(NavAgentId id, float distance) {
    if (Agent* a = Find(id); a && Accept(distance, "stopping distance")) a->def.stoppingDistance = distance;
}
float NavCrowd::GetStoppingDistance(NavAgentId id) const {
    const Agent* a = Find(id);
    return a ? a->def.stoppingDistance : 0;
}

void NavCrowd::SetRadius(NavAgentId id, float radius) {
    Sync();
    Agent* a = Find(id);
    // Zero passes Accept but is turned down here without a warning, matching the positive radius
    // CreateAgent asks for.
    if (!a || !Accept(radius, "radius") || radius == 0) return;
    a->def.radius = radius;
    if (auto* ag = static_cast<dtCrowdAgent*>(CrowdAgent(*a))) ApplyParams(*a, ag->params.maxSpeed);
}
float NavCrowd::GetRadius(NavAgentId id) const { const Agent* a = Find(id); return a ? a->def.radius : 0; }

void NavCrowd::SetUpdateRotation(NavAgentId id, bool on) {
    if (Agent* a = Find(id)) a->def.updateRotation = on;
}
bool NavCrowd::GetUpdateRotation(NavAgentId id) const { const Agent* a = Find(id); return a && a->def.updateRotation; }

void NavCrowd::SetAreaMask(NavAgentId id, int areaMask) {
    Sync();
    Agent* a = Find(id);
    if (!a) return;
    a->def.areaMask = areaMask;
    // The new mask applies to the crowd's filter and to later searches; the corridor in use is not
    // searched again here.
    a->filterSlot = FilterSlot(areaMask);
    if (auto* ag = static_cast<dtCrowdAgent*>(CrowdAgent(*a))) ApplyParams(*a, ag->params.maxSpeed);
}
int NavCrowd::GetAreaMask(NavAgentId id) const { const Agent* a = Find(id); return a ? a->def.areaMask : 0; }

void NavCrowd::SetStopped(NavAgentId id, bool stopped) {
    if (Agent* a = Find(id)) a->stopped = stopped;
}
bool NavCrowd::IsStopped(NavAgentId id) const { const Agent* a = Find(id); return a && a->stopped; }

void NavCrowd::SetVelocity(NavAgentId id, Vector3 velocity) {
    Sync();
    Agent* a = Find(id);
    if (!a) return;
    if (!Finite(velocity)) {
        Log::Warning("NavCrowd: velocity (" + std::to_string(velocity.x) + ", " + std::to_string(velocity.y) + ", " +
                     std::to_string(velocity.z) + ") refused: it must be finite");
        return;
    }
    if (auto* ag = static_cast<dtCrowdAgent*>(CrowdAgent(*a))) {
        // Writing all three makes GetVelocity and GetDesiredVelocity report the new value at once,
        // and the next crowd step starts from it. Without a crowd slot the call has no effect.
        const float v[3] = {velocity.x, velocity.y, velocity.z};
        dtVcopy(ag->vel, v);
        dtVcopy(ag->nvel, v);
        dtVcopy(ag->dvel, v);
    }
}

Vector3 NavCrowd::GetVelocity(NavAgentId id) const {
    const Agent* a = Find(id);
    auto* ag = a ? static_cast<const dtCrowdAgent*>(CrowdAgent(*a)) : nullptr;
    return ag ? ToVector(ag->vel) : Vector3::Zero();
}

Vector3 NavCrowd::GetDesiredVelocity(NavAgentId id) const {
    const Agent* a = Find(id);
    auto* ag = a ? static_cast<const dtCrowdAgent*>(CrowdAgent(*a)) : nullptr;
    return ag ? ToVector(ag->nvel) : Vector3::Zero();
}

// Sets a corridor found elsewhere (a shared search, a NavPath) as the agent's path, the way
// DetourCrowd does when one of its own searches completes.
static void ApplyCorridor(dtCrowdAgent* ag, const dtNavMeshQuery* query, Vector3 target, const dtPolyRef* polys,
                          int count, bool partial, bool keepCorners = false) {
    // setCorridor asserts that the count is below the capacity, so 255 polygons is the longest
    // corridor accepted.
    const int maxPath = kCorridorCapacity - 1;
    float t[3] = {target.x, target.y, target.z};
    // A route of 300 polygons is cut to its first 255. The target then moves to the nearest point
    // on the last one kept, so the corridor still ends where its target lies, and the path counts
    // as partial.
    if (count > maxPath) {
        count = maxPath;
        partial = true;
        query->closestPointOnPoly(polys[count - 1], t, t, nullptr);
    }
    // Replaces the polygons and the target but not the corridor's own position, so polys must
    // begin with the polygon the agent stands on.
    ag->corridor.setCorridor(t, polys, count);
    ag->partial = partial;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetRef = polys[count - 1];
    dtVcopy(ag->targetPos, t);
    // Lets go of a search the crowd may have queued, so its result cannot replace this corridor.
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    if (!keepCorners) ag->ncorners = 0;  // stale: recomputed by the next crowd update
}

// Slides the end of the agent's corridor from its current target to `to` along the mesh, with
// no search: DetourCrowd's move-target step, done here because the library's corridor merge
// can drop polygons from the middle of the corridor. The walk along the surface is shared by
// every agent whose corridor ends at the same spot (a pack chasing one target).
bool NavCrowd::MoveTarget(Agent& a, void* crowdAgent, Vector3 to) {
    auto* ag = static_cast<dtCrowdAgent*>(crowdAgent);
    Impl::MoveMemo& memo = impl->moveMemo;
    dtPolyRef startRef = ag->corridor.getLastPoly();
    Vector3 from = ToVector(ag->corridor.getTarget());
    // Exact comparison works for a group, because agents served from this memo all end at the same
    // stored result and so ask with identical values next time.
    if (!(memo.valid && memo.startRef == startRef && memo.from == from && memo.to == to &&
          memo.filterSlot == a.filterSlot && memo.meshVersion == mesh.Version())) {
        auto* query = static_cast<dtNavMeshQuery*>(mesh.DetourQuery());
        const float f[3] = {from.x, from.y, from.z};
        const float t[3] = {to.x, to.y, to.z};
        float result[3];
        dtPolyRef visited[Impl::kMaxVisited];
        int count = 0;
        // Marked valid before the walk is tried, so a blocked walk is remembered as well, with an
        // empty visited list, and is not repeated for the next agent.
        memo.valid = true;
        memo.startRef = startRef;
        memo.from = from;
        memo.to = to;
        memo.filterSlot = a.filterSlot;
        memo.meshVersion = mesh.Version();
        memo.visited.clear();
        // moveAlongSurface also succeeds when a wall stops it short, so the end point is compared
        // with the goal; more than 0.01 away counts as blocked.
        if (dtStatusSucceed(query->moveAlongSurface(startRef, f, t, impl->crowd->getFilter(a.filterSlot), result,
                                                    visited, &count, Impl::kMaxVisited)) &&
            count > 0 && Distance2D(ToVector(result), to) < 0.01f) {
            memo.result = ToVector(result);
            memo.visited.assign(visited, visited + count);
        }
    }
    if (memo.visited.empty()) return false;  // blocked on the way: needs a real search
    // Keep the corridor up to the last polygon of the walk it already contains, then the rest of the walk.
    const dtPolyRef* path = ag->corridor.getPath();
    const int count = ag->corridor.getPathCount();
    std::vector<dtPolyRef>& merged = impl->scratch;
    // Searching from the end of the walk drops detours. With corridor A B C D and walk D C E, E is
    // not in the corridor but C is, so the result is A B C E rather than A B C D C E.
    for (int j = int(memo.visited.size()) - 1; j >= 0; --j) {
        const dtPolyRef* it = std::find(path, path + count, memo.visited[size_t(j)]);
        if (it == path + count) continue;
        // path points into the corridor's own storage, so the new list is built in a separate
        // buffer before setCorridor overwrites it.
        merged.assign(path, it + 1);
        merged.insert(merged.end(), memo.visited.begin() + j + 1, memo.visited.end());
        if (int(merged.size()) >= kCorridorCapacity) return false;
        // The corners are kept, so Remaining can go on using them until the next crowd step. The
        // partial flag carries over, since no new search was made.
        ApplyCorridor(ag, impl->crowd->getNavMeshQuery(), memo.result, merged.data(), int(merged.size()), ag->partial,
                      true);
        return true;
    }
    return false;
}

// Aims the agent at the nearest point on a polygon its areas allow. It returns false, leaving an
// earlier destination in force, when the agent is not walking on the mesh or no such polygon is
// found. True means the goal was accepted, not that a route exists; that is known after the next
// Update.
bool NavCrowd::SetDestination(NavAgentId id, Vector3 destination) {
    Sync();
    Agent* a = Find(id);
    auto* ag = a ? static_cast<dtCrowdAgent*>(CrowdAgent(*a)) : nullptr;
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING || !Finite(destination)) return false;
    Vector3 nearest;
    dtPolyRef ref = mesh.NearestPolygonIn(destination, a->def.areaMask, nearest, 1);
    if (!ref) return false;
    a->hasDestination = true;
    a->destination = nearest;
    // Only a finished corridor can be kept or slid. With a request already waiting, the new goal
    // just replaces it.
    if (!a->pending && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        Vector3 current = ToVector(ag->targetPos);
        float moved = Vector3::Distance(current, nearest);
        // The corridor end is close enough to stay. The distance is measured from that end, not
        // from the last requested goal, so many small moves still add up and cross the tolerance.
        if (moved <= def.retargetTolerance) return true;
        if (moved <= def.moveTargetRange && MoveTarget(*a, ag, nearest)) return true;
    }
    // The search waits for Update, so several calls between two steps cost one search. An agent
    // with an old corridor still has it until then.
    a->pending = true;
    a->pendingRef = ref;
    a->pendingPos = nearest;
    return true;
}

bool NavCrowd::SetPath(NavAgentId id, const NavPath& path) {
    Sync();
    Agent* a = Find(id);
    auto* ag = a ? static_cast<dtCrowdAgent*>(CrowdAgent(*a)) : nullptr;
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING) return false;
    // Polygon references hold only for the mesh version they were found on, so a path from an
    // older mesh is refused.
    if (path.status == NavPathStatus::Invalid || path.meshVersion != mesh.Version() || path.corners.empty() ||
        path.polygons.empty())
        return false;
    Vector3 target = path.corners.back();
    a->hasDestination = true;
    a->destination = target;
    bool partial = path.status == NavPathStatus::Partial;
    if (!a->pending && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->partial == partial &&
        Vector3::Distance(ToVector(ag->targetPos), target) <= def.retargetTolerance)
        return true;  // same route as the one being walked
    // Walk the path from the agent's own polygon on; a path that does not pass it is re-planned.
    dtPolyRef first = ag->corridor.getFirstPoly();
    auto it = std::find(path.polygons.begin(), path.polygons.end(), first);
    a->pending = false;
    if (it == path.polygons.end()) {
        // Searches from the agent's polygon to the end of the path, and so may take a different
        // route from the one passed in.
        a->pending = true;
        a->pendingRef = path.polygons.back();
        a->pendingPos = target;
        return true;
    }
    // For path A B C D and an agent on C, only C D is handed over, as the corridor has to start
    // under the agent.
    ApplyCorridor(ag, impl->crowd->getNavMeshQuery(), target, &*it, int(path.polygons.end() - it), partial);
    return true;
}

void NavCrowd::ResetPath(NavAgentId id) {
    Sync();
    Agent* a = Find(id);
    if (!a) return;
    a->pending = false;
    a->hasDestination = false;
    if (CrowdAgent(*a)) impl->crowd->resetMoveTarget(a->crowdIndex);
}

Vector3 NavCrowd::GetDestination(NavAgentId id) const {
    const Agent* a = Find(id);
    if (!a) return Vector3::Zero();
    // Without a destination the agent's own position is returned, so the distance to the
    // destination reads as zero.
    return a->hasDestination ? a->destination : GetPosition(id);
}

bool NavCrowd::HasPath(NavAgentId id) const {
    const Agent* a = Find(id);
    auto* ag = a ? static_cast<const dtCrowdAgent*>(CrowdAgent(*a)) : nullptr;
    // A waiting request makes this false even if the agent still has its old corridor.
    return ag && !a->pending && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavCrowd::IsPathPending(NavAgentId id) const {
    const Agent* a = Find(id);
    auto* ag = a ? static_cast<const dtCrowdAgent*>(CrowdAgent(*a)) : nullptr;
    return ag && (a->pending || Pending(ag));
}

NavPathStatus NavCrowd::GetPathStatus(NavAgentId id) const {
    if (!HasPath(id)) return NavPathStatus::Invalid;
    // Find cannot return null here, because HasPath has just succeeded for the same id.
    auto* ag = static_cast<const dtCrowdAgent*>(CrowdAgent(*Find(id)));
    return ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

// Path length left; with exact off, agents whose end is beyond the crowd's look-ahead corners
// report infinity (they are far from it) instead of paying for a full corner search.
float NavCrowd::Remaining(const Agent& a, bool exact) const {
    auto* ag = static_cast<const dtCrowdAgent*>(CrowdAgent(a));
    if (!ag) return 0;
    // No finished route yet, so the straight line to the goal serves as an estimate. A search by
    // the crowd itself has no pendingPos, hence the fallback to the destination.
    if (a.pending || Pending(ag)) return Vector3::Distance(a.position, a.pending ? a.pendingPos : a.destination);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return 0;
    Vector3 pos = ToVector(ag->npos);
    // The end flag on the last corner shows that the look-ahead reaches the goal, so adding up its
    // legs gives the whole path: legs of 3 and 4 give 7.
    if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        float length = 0;
        for (int i = 0; i < ag->ncorners; ++i) {
            Vector3 c = ToVector(&ag->cornerVerts[i * 3]);
            length += Vector3::Distance(pos, c);
            pos = c;
        }
        return length;
    }
    // Infinity leaves the speed limit in Update at the set speed. With no corners, as right after
    // a new corridor, even the inexact form goes on to the full search.
    if (!exact && ag->ncorners > 0) return std::numeric_limits<float>::infinity();
    // One full corner search per agent and frame is enough; later calls in the same frame get the
    // stored length.
    if (a.remainingFrame == impl->frame) return a.remaining;
    float points[kMaxStraightCorners * 3];
    int count = 0;
    float length = 0;
    if (dtStatusSucceed(impl->crowd->getNavMeshQuery()->findStraightPath(
            ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(), points, nullptr,
            nullptr, &count, kMaxStraightCorners))) {
        for (int i = 0; i < count; ++i) {
            Vector3 c = ToVector(&points[i * 3]);
            length += Vector3::Distance(pos, c);
            pos = c;
        }
    }
    // If the search failed, the length is still 0, and that is what gets stored for this frame.
    a.remaining = length;
    a.remainingFrame = impl->frame;
    return length;
}

float NavCrowd::GetRemainingDistance(NavAgentId id) const {
    const Agent* a = Find(id);
    return a ? Remaining(*a, true) : 0;
}

bool NavCrowd::Warp(NavAgentId id, Vector3 position) {
    Sync();
    Agent* a = Find(id);
    if (!a || !Finite(position)) return false;
    if (!a->def.enabled) {
        // A disabled agent is put exactly where asked; it is matched to the mesh only when it is
        // enabled and placed.
        a->position = position;
        return true;
    }
    if (!impl->crowd) return false;
    Vector3 nearest;
    // Checked before the agent is taken out, so a position with no mesh nearby leaves it and its
    // path as they were.
    if (!mesh.NearestPolygonIn(position, a->def.areaMask, nearest, 0)) return false;
    Unplace(*a);
    // Has to follow Unplace, which writes the old crowd position into the record. Unplace also
    // drops the destination, so a warped agent waits for a new one.
    a->position = nearest;
    Place(*a);
    return a->crowdIndex >= 0;
}

Vector3 NavCrowd::GetPosition(NavAgentId id) const {
    const Agent* a = Find(id);
    return a ? a->position : Vector3::Zero();
}
float NavCrowd::GetFacingYaw(NavAgentId id) const { const Agent* a = Find(id); return a ? a->yaw : 0; }
Quaternion NavCrowd::GetRotation(NavAgentId id) const { return Quaternion::Euler(0, GetFacingYaw(id), 0); }
void NavCrowd::SetFacingYaw(NavAgentId id, float yawDegrees) {
    if (Agent* a = Find(id); a && std::isfinite(yawDegrees)) a->yaw = yawDegrees;
}

// Turns a pending request into a corridor, sharing the search with every agent that goes
// between the same two polygons.
void NavCrowd::Resolve(Agent& a) {
    // Cleared first so that each way out ends the request; a failed search is not repeated every
    // frame.
    a.pending = false;
    auto* ag = static_cast<dtCrowdAgent*>(CrowdAgent(a));
    if (!ag || ag->state != DT_CROWDAGENT_STATE_WALKING) {
        a.hasDestination = false;
        return;
    }
    bool partial = false;
    const std::span<const uint32_t> polys = mesh.FindCorridor(ag->corridor.getFirstPoly(), ToVector(ag->npos),
                                                              a.pendingRef, a.pendingPos, a.def.areaMask, partial);
    // With no route at all the crowd target is dropped too, so the agent does not go on along its
    // old corridor to a goal it no longer has.
    if (polys.empty()) {
        impl->crowd->resetMoveTarget(a.crowdIndex);
        a.hasDestination = false;
        return;
    }
    Vector3 target = a.pendingPos;
    // The goal itself was not reached, so the target becomes the nearest point on the last polygon
    // of the corridor, where the agent can arrive.
    if (partial) {
        float t[3] = {target.x, target.y, target.z};
        impl->crowd->getNavMeshQuery()->closestPointOnPoly(polys.back(), t, t, nullptr);
        target = ToVector(t);
    }
    ApplyCorridor(ag, impl->crowd->getNavMeshQuery(), target, polys.data(), int(polys.size()), partial);
}

void NavCrowd::Update(float dt) {
    Sync();
    if (!impl->crowd || !std::isfinite(dt) || dt <= 0) return;
    ++impl->frame;
    // Runs before the speed pass, so a new corridor is already counted in this step's remaining
    // distance.
    for (Agent& a : impl->agents)
        if (a.alive && a.pending) Resolve(a);

    // Speed for this step: halted when stopped or arrived; braking so the agent comes to rest at
    // its stopping distance instead of overshooting it.
    for (Agent& a : impl->agents) {
        auto* ag = a.alive ? static_cast<dtCrowdAgent*>(CrowdAgent(a)) : nullptr;
        if (!ag) continue;
        float maxSpeed = a.def.speed;
        if (a.stopped) {
            maxSpeed = 0;
        } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            // The fastest speed from which the agent can still stop in the distance left is sqrt(2
            // * acceleration * distance). With acceleration 8 and 1 left, that is 4. Testing for
            // zero or less first also keeps a negative number out of the square root.
            float left = Remaining(a, false) - a.def.stoppingDistance;
            maxSpeed = left <= 0 ? 0 : std::min(maxSpeed, std::sqrt(2.0f * a.def.acceleration * left));
        }
        // Parameters are passed on only when the limit changes, which spares agents at steady
        // speed the update.
        if (ag->params.maxSpeed != maxSpeed) ApplyParams(a, maxSpeed);
    }

    impl->crowd->update(dt, nullptr);

    for (Agent& a : impl->agents) {
        auto* ag = a.alive ? static_cast<const dtCrowdAgent*>(CrowdAgent(a)) : nullptr;
        if (!ag) continue;
        a.position = ToVector(ag->npos);
        if (!a.def.updateRotation) continue;
        float vx = ag->vel[0], vz = ag->vel[2];
        // Below a speed of 0.1 the direction is mostly jitter, so the agent keeps its facing.
        if (vx * vx + vz * vz < 0.01f) continue;
        // With x as the first argument, yaw 0 faces +z and 90 faces +x, matching a turn about up.
        float want = std::atan2(vx, vz) * 180.0f / kPi;
        // remainder gives the shorter way round: from yaw 170 to -170 the difference of -340
        // becomes +20.
        float delta = std::remainder(want - a.yaw, 360.0f);
        float step = a.def.angularSpeed * dt;
        // At 120 degrees per second and a step of 0.05 the turn is at most 6, so that agent goes
        // from 170 to 176. The outer remainder keeps the yaw within -180..180.
        a.yaw = std::remainder(a.yaw + std::clamp(delta, -step, step), 360.0f);
    }
}

}  // namespace engine

#pragma once
// NavCrowd: every walker of a level moving over its NavMesh together, with DetourCrowd's
// steering (turn anticipation, path shortcuts) and separation so a pack of enemies spreads out
// instead of stacking. Walkers are reached by NavAgentId values (index plus generation) that read
// invalid once the agent is destroyed, never by pointers.
//
// Cost: Update is linear in the number of agents plus the path requests made since the last
// update. Requests are cheap when they change little: a destination that moved less than
// retargetTolerance is ignored, one that moved less than moveTargetRange slides the end of the
// current corridor along the mesh (no search), and the remaining full searches are shared
// between agents going between the same two polygons. That is what lets hundreds of agents
// chase one moving target each frame.
//
// The crowd follows its mesh: when the mesh is rebuilt, loaded or cleared, the next call puts
// the enabled agents back on the new mesh at their positions, without a path. On an empty mesh
// agents stay where they are and every movement call reports failure.

#include <cstdint>
#include <memory>

#include "engine/math/Vector.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavPath.h"

namespace engine {

struct NavAgentId {
    uint32_t index = 0;       // slot + 1; 0 is never a live agent
    uint32_t generation = 0;
    constexpr bool IsNull() const { return index == 0; }
    constexpr bool operator==(const NavAgentId&) const = default;
};

// How an agent starts. Fill with DefaultNavAgentDef() and change what the walker needs.
struct NavAgentDef {
    Vector3 position;             // world position; snapped onto the mesh when placed
    float yawDegrees = 0;         // facing about the up axis (0 looks along +z)
    float radius = 0.5f;          // world units
    float height = 2.0f;          // world units
    float speed = 3.5f;           // top speed, units per second
    float acceleration = 8.0f;    // units per second squared
    float angularSpeed = 120.0f;  // turn rate while updateRotation is on, degrees per second
    float stoppingDistance = 0;   // halts this far (along the path) before the destination
    bool updateRotation = true;   // the agent turns to face where it walks
    bool enabled = true;
    int areaMask = NavAllAreas;   // areas the agent may walk on
};

NavAgentDef DefaultNavAgentDef();

// Crowd-wide settings; fill with DefaultNavCrowdDef().
struct NavCrowdDef {
    int maxAgents = 512;            // agents on the mesh at once; more stay in place with a warning
    float maxAgentRadius = 1.0f;    // largest agent radius the neighbour grid is sized for
    float separationWeight = 2.0f;  // how hard agents push apart
    float retargetTolerance = 0.05f;  // destination moves shorter than this are ignored, units
    float moveTargetRange = 2.0f;     // destination moves shorter than this slide the corridor end
};

NavCrowdDef DefaultNavCrowdDef();

class NavCrowd {
public:
    // The crowd walks on mesh, which must outlive it.
    explicit NavCrowd(NavMesh& mesh, const NavCrowdDef& def = DefaultNavCrowdDef());
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Adds an agent; a null id (and a warning) for a definition with non-finite or negative values.
    NavAgentId CreateAgent(const NavAgentDef& def);
    void DestroyAgent(NavAgentId id);
    bool IsValid(NavAgentId id) const;
    int AgentCount() const { return liveCount; }

    // A disabled agent leaves the crowd (it keeps its position and settings, loses its path).
    void SetEnabled(NavAgentId id, bool enabled);
    bool IsEnabled(NavAgentId id) const;
    // True when the agent is enabled and stands on the mesh.
    bool IsOnMesh(NavAgentId id) const;

    // Setters refuse non-finite or negative values with a warning.
    void SetSpeed(NavAgentId id, float speed);
    float GetSpeed(NavAgentId id) const;
    void SetAcceleration(NavAgentId id, float acceleration);
    float GetAcceleration(NavAgentId id) const;
    void SetAngularSpeed(NavAgentId id, float degreesPerSecond);
    float GetAngularSpeed(NavAgentId id) const;
    void SetStoppingDistance(NavAgentId id, float distance);
    float GetStoppingDistance(NavAgentId id) const;
    void SetRadius(NavAgentId id, float radius);
    float GetRadius(NavAgentId id) const;
    void SetUpdateRotation(NavAgentId id, bool on);
    bool GetUpdateRotation(NavAgentId id) const;
    void SetAreaMask(NavAgentId id, int areaMask);
    int GetAreaMask(NavAgentId id) const;
    // A stopped agent keeps its path but brakes to a halt; clearing the flag walks on.
    void SetStopped(NavAgentId id, bool stopped);
    bool IsStopped(NavAgentId id) const;

    // Current velocity, units per second. Setting it (zero to halt at once) overrides the
    // steering for this frame; a NaN or infinite velocity is refused with a warning.
    void SetVelocity(NavAgentId id, Vector3 velocity);
    Vector3 GetVelocity(NavAgentId id) const;
    // Velocity the steering asks for (path direction, braking and separation included).
    Vector3 GetDesiredVelocity(NavAgentId id) const;

    // Heads for the point of the mesh nearest to destination. False when the agent is disabled
    // or off the mesh, or no mesh is near the destination. The path is computed in the next Update.
    bool SetDestination(NavAgentId id, Vector3 destination);
    // Follows a path computed by NavMesh::CalculatePath; false for an invalid or stale path.
    bool SetPath(NavAgentId id, const NavPath& path);
    // Drops the path; the agent brakes to a halt.
    void ResetPath(NavAgentId id);
    // The requested destination on the mesh (the agent's position when it has none).
    Vector3 GetDestination(NavAgentId id) const;
    bool HasPath(NavAgentId id) const;
    bool IsPathPending(NavAgentId id) const;
    NavPathStatus GetPathStatus(NavAgentId id) const;
    // Distance left along the path, units: 0 without a path, the straight distance while pending.
    float GetRemainingDistance(NavAgentId id) const;

    // Moves the agent at once (onto the mesh near position) and drops its path. False when no
    // mesh is near. A disabled agent just takes the position (it is placed when enabled).
    bool Warp(NavAgentId id, Vector3 position);

    // Where the agent stands and which way it faces, for its object's transform.
    Vector3 GetPosition(NavAgentId id) const;
    float GetFacingYaw(NavAgentId id) const;
    Quaternion GetRotation(NavAgentId id) const;
    void SetFacingYaw(NavAgentId id, float yawDegrees);

    // Moves every enabled agent by dt seconds of game time.
    void Update(float dt);

private:
    struct Agent;
    struct Impl;

    Agent* Find(NavAgentId id) const;
    // The DetourCrowd agent of an agent placed on the current mesh; null otherwise.
    void* CrowdAgent(const Agent& agent) const;
    void Sync();
    void Place(Agent& agent);
    void Unplace(Agent& agent);
    void ApplyParams(Agent& agent, float maxSpeed);
    int FilterSlot(int areaMask);
    void Resolve(Agent& agent);
    bool MoveTarget(Agent& agent, void* crowdAgent, Vector3 to);
    float Remaining(const Agent& agent, bool exact) const;

    NavMesh& mesh;
    NavCrowdDef def;
    std::unique_ptr<Impl> impl;
    int liveCount = 0;
};

}  // namespace engine

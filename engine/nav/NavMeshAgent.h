#pragma once
// NavMeshAgent: a walker on the level's navigation mesh. It is one agent of the run's NavCrowd
// (DetourCrowd steering and separation); each frame, after Update and before LateUpdate, the
// crowd moves and the agent writes its position (and, with updateRotation, its facing) to its
// object's transform. The agent owns its object's position: move it with Warp.
//
// The settings are fields (set in data or by code); they reach the crowd before every call of
// the agent and before every crowd move. Enabling and disabling the component adds and removes
// the walker; destroying it removes it for good. On a level whose mesh could not be built the
// agent stays where it is and every movement call reports failure.

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavPath.h"

namespace engine {

class NavService;

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;            // top speed, units per second
    float acceleration = 8.0f;     // units per second squared
    float angularSpeed = 120.0f;   // turn rate, degrees per second
    float stoppingDistance = 0;    // halts this far (along the path) before the destination
    float radius = 0.5f;           // units
    float height = 2.0f;           // units
    bool updateRotation = true;    // turns the object to face where it walks
    bool isStopped = false;        // keeps the path but brakes to a halt
    int areaMask = NavAllAreas;    // areas it may walk on (bit N for area N)

    // Heads for the mesh point nearest `destination`; the path is computed in the next crowd move.
    bool SetDestination(Vector3 destination);
    // Follows a path computed by Navigation::CalculatePath or CalculatePath.
    bool SetPath(const NavPath& path);
    // Drops the path; the agent brakes to a halt.
    void ResetPath();
    // Moves the agent and its object at once onto the mesh near `position`; drops the path.
    bool Warp(Vector3 position);
    // The route from where the agent stands to `target` on its areas; false keeps `path` as it was.
    bool CalculatePath(Vector3 target, NavPath& path);

    Vector3 Velocity() const;
    // Overrides the steering for this frame (zero halts at once); NaN or infinite is refused.
    void SetVelocity(Vector3 velocity);
    Vector3 DesiredVelocity() const;
    bool PathPending() const;
    bool HasPath() const;
    NavPathStatus PathStatus() const;
    // Units left along the path: 0 without one, the straight distance while it is pending.
    float RemainingDistance() const;
    Vector3 Destination() const;
    bool IsOnNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavService;
    // Pushes changed fields to the crowd; returns the crowd, or null when the agent is not in one.
    NavCrowd* Push() const;
    NavAgentId id_{};
    int serviceIndex_ = -1;
    // The settings the crowd holds.
    mutable NavAgentDef applied_{};
    mutable bool appliedStopped_ = false;
};

}  // namespace engine

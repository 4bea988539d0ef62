#pragma once
// NavPath: a route over the level's navigation mesh, as the corner points an agent walks through
// (start first, destination last) and whether it reaches the destination. Game code keeps one per
// walker and refills it with NavMesh::CalculatePath; a calculation that fails leaves the previous
// route in place, so a chaser that loses sight of a reachable spot keeps walking its last route.
// It also keeps the polygon corridor behind the corners, so NavCrowd::SetPath can hand the route
// to an agent without searching again.

#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

enum class NavPathStatus {
    Complete,  // ends at the requested destination
    Partial,   // the destination is unreachable; ends at the reachable point nearest to it
    Invalid,   // no route (never calculated, cleared, or the mesh it was made on is gone)
};

class NavPath {
public:
    // Corner points from the start to the end, in world units.
    const std::vector<Vector3>& Corners() const { return corners; }
    NavPathStatus Status() const { return status; }
    // Length along the corners, in world units; 0 for an invalid path.
    float Length() const;
    // Forgets the route: no corners, status Invalid.
    void Clear();

private:
    friend class NavMesh;
    friend class NavCrowd;

    std::vector<Vector3> corners;
    std::vector<uint32_t> polygons;  // the corridor's polygon references, start to end
    NavPathStatus status = NavPathStatus::Invalid;
    int meshVersion = -1;  // NavMesh::Version() the corridor belongs to
    int areaMask = -1;
};

}  // namespace engine

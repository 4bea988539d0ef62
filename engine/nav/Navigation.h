#pragma once
// Navigation: the game's questions to the current level's navigation mesh (built at scene load
// from the scene's NavSurface and NavObstacle components). Area masks have bit N for area N:
// 8 the inner arena, 9 inner and outer, NavAllAreas every area. On a level without a mesh every
// query reports not found.

#include "engine/math/Vector.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavPath.h"

namespace engine {

class Navigation {
public:
    // Nearest mesh point within maxDistance of point on the areas of areaMask; false when none.
    static bool SamplePosition(Vector3 point, float maxDistance, int areaMask, NavHit& hit);
    // Walks the mesh from `from` towards `to`; true when an edge stopped it (hit says where).
    static bool Raycast(Vector3 from, Vector3 to, int areaMask, NavHit& hit);
    // Raycast for a move that keeps its own height: the answer and the stop's x and z, its
    // height left unlooked-up (NavMesh::RaycastFlat).
    static bool RaycastFlat(Vector3 from, Vector3 to, int areaMask, Vector3& stop);
    // The route into `path`; false keeps the path as it was.
    static bool CalculatePath(Vector3 from, Vector3 to, int areaMask, NavPath& path);
    // Rebuilds the level's mesh from the components now in the world (a level assembled by code).
    static bool BuildLevel();
    // The current level's mesh, or null when the run has none.
    static const NavMesh* CurrentMesh();
};

}  // namespace engine

#pragma once
// The navigation mesh of a level: where walkers can go, built once at scene load from the
// scene's walkable surfaces (triangles tagged with an area type) and the obstacles that stand on
// them, or loaded from a file baked earlier. Area types let the game ask for parts of the level:
// area 0 is the outer ring ("Walkable"), area 3 the inner arena, and every query takes an area
// mask with bit N set for area N (8 = inner only, 9 = inner and outer, -1 = every area).
//
// A build that fails (no walkable geometry, broken input, bad settings) logs one error naming
// the scene and leaves the mesh empty; every query on an empty mesh reports "not found" and
// agents on it stay where they are, so the level still plays.
//
// Queries are main-thread only. They are const but share a search workspace and a cache of
// corridor searches (paths between the same two polygons are searched once), so they must not
// run concurrently.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <span>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/nav/NavPath.h"

namespace engine {

// Area mask that accepts every area.
constexpr int NavAllAreas = -1;
// Highest area type a surface can carry.
constexpr int NavMaxArea = 31;

// A box standing in the level that nobody walks through (a wall, a pillar, a crate). It carves
// the surfaces it overlaps, widened by the agent radius.
struct NavObstacleBox {
    Vector3 center;
    Vector3 halfExtents{0.5f, 0.5f, 0.5f};
    float yawDegrees = 0;  // turn about the up axis
};

// The level geometry a mesh is built from. Triangles index into vertices; each triangle carries
// an area type 0..31. Where surfaces overlap at the same height the higher area type wins, so an
// inner arena can be laid over an outer floor.
struct NavMeshSource {
    std::vector<Vector3> vertices;
    std::vector<int> indices;       // three per triangle
    std::vector<uint8_t> areas;     // one per triangle
    std::vector<NavObstacleBox> obstacles;

    // Appends one triangle (any winding).
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c, int area);
    // Appends a flat axis-aligned rectangle at height center.y, size.x by size.y (x by z).
    void AddRectangle(Vector3 center, Vector2 size, int area);
    void AddObstacle(const NavObstacleBox& box) { obstacles.push_back(box); }
};

// How finely the mesh is built and for what size of walker. Fill with
// DefaultNavMeshBuildSettings() and change what the level needs; Build checks every field.
struct NavMeshBuildSettings {
    float cellSize;             // horizontal voxel size, world units; smaller is finer and slower
    float cellHeight;           // vertical voxel size, world units
    float agentRadius;          // walls and obstacles are kept this far away, world units
    float agentHeight;          // clearance needed overhead, world units
    float agentMaxClimb;        // step height walkers climb, world units
    float agentMaxSlope;        // steepest walkable slope, degrees (0..89)
    int regionMinSize;          // islands smaller than this many cells squared are dropped
    int regionMergeSize;        // regions smaller than this many cells squared are merged
    float edgeMaxLength;        // longest polygon edge along walls, world units (0 = no limit)
    float edgeMaxError;         // how far outlines may stray from the voxel border, cells
    float detailSampleDistance; // height detail sampling step, cells (0 = none)
    float detailSampleMaxError; // height detail tolerance, cells
    float endpointSearchRadius; // paths and destinations snap to the mesh within this, world units
};

// The settings used for the game's levels: walkers of radius 0.5 and height 2.
NavMeshBuildSettings DefaultNavMeshBuildSettings();

// Result of a sampling or ray query.
struct NavHit {
    Vector3 position;  // on the mesh
    Vector3 normal;    // wall normal where a ray stopped; zero otherwise
    float distance = 0;
    int area = -1;     // area type of the polygon at position, -1 when none
};

class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Builds the mesh of a scene, replacing the current one. On failure logs
    // "Navigation mesh of scene '<scene>' was not built: <reason>" and leaves the mesh empty.
    // Cost: proportional to the level's area over cellSize squared; done once at load.
    bool Build(const NavMeshSource& source, const NavMeshBuildSettings& settings,
               std::string_view sceneName);
    // Writes the built mesh to a file for a later Load; false (and an error) when empty or on I/O failure.
    bool Save(const std::string& path) const;
    // Replaces the mesh with one saved by Save. On failure logs an error naming the scene and the
    // file and leaves the mesh empty.
    bool Load(const std::string& path, std::string_view sceneName);
    // Empties the mesh.
    void Clear();

    bool IsEmpty() const;
    // Number of polygons of the built mesh (0 when empty).
    int PolygonCount() const;
    // Changes whenever the mesh is built, loaded or cleared; agents and paths of an older
    // version are stale.
    int Version() const { return version; }
    const NavMeshBuildSettings& Settings() const { return settings; }

    // Nearest point of the mesh within maxDistance (a sphere) of point, on the areas of areaMask.
    // False (hit untouched) when none, when the mesh is empty, or for a NaN point or a distance
    // that is not positive.
    bool SamplePosition(Vector3 point, float maxDistance, int areaMask, NavHit& hit) const;
    // Walks a straight line over the mesh from `from` towards `to` on the areas of areaMask.
    // True when it stopped at an edge before reaching `to`: hit.position is where it stopped
    // and hit.normal the edge's normal. False when it reached `to` (hit.position = `to` on the
    // mesh). A start off the mesh, an empty mesh or a NaN point stops at once: true, hit at `from`.
    bool Raycast(Vector3 from, Vector3 to, int areaMask, NavHit& hit) const;
    // Raycast's answer and stop point for a move that keeps its own height (a knock-back): the
    // same x and z, the stop's height left as the ray's (not looked up on the polygon), and no
    // normal, distance or area.
    bool RaycastFlat(Vector3 from, Vector3 to, int areaMask, Vector3& stop) const;
    // True when the walk of a flat move from `from` to `to` provably reaches `to`: the move starts
    // inside the polygon the walk starts from (the one of the mask under `from`, within the
    // climb) and crosses only shared edges, clear of their ends, into polygons of the mask, ending
    // inside one, each with room to spare. False when unsure (near an edge's end, a wall, a
    // stacked floor or the mask's border, off the mesh). RaycastFlat answers such moves without
    // walking. Cost: a cell read and the polygons' edges along the move, from tables made with
    // the mesh.
    bool ProvablyReaches(Vector3 from, Vector3 to, int areaMask) const;
    // Computes the route from `from` to `to` into path. True when a route was found (complete,
    // or partial towards an unreachable destination); false when either end is not near the
    // mesh, and then path keeps what it held before.
    bool CalculatePath(Vector3 from, Vector3 to, int areaMask, NavPath& path) const;
    // Gives `path` room for the longest route CalculatePath makes, so that filling it never
    // allocates (a walker made ahead of play sizes its path then, not at its first chase).
    static void ReservePath(NavPath& path);

    // Polygon searches done by CalculatePath and agents since the mesh was built (the rest were
    // served from the cache); for statistics and benchmarks.
    int64_t CorridorSearchCount() const;
    // The polygon nearest `point` found by searching the whole endpoint search box, without the
    // narrow first look the queries take (0 when none); for checks that the two agree.
    uint32_t NearestPolygonInWholeBox(Vector3 point, int areaMask, Vector3& nearest) const;
    // The polygon a query starting at `point` starts from (as Raycast and CalculatePath find it).
    uint32_t NearestPolygon(Vector3 point, int areaMask, Vector3& nearest) const {
        return NearestPolygonIn(point, areaMask, nearest, 0);
    }

private:
    friend class NavCrowd;
    struct Impl;

    // The Detour objects, for NavCrowd.cpp only (opaque here so no library type leaks).
    void* DetourMesh() const;
    void* DetourQuery() const;
    // Polygon flags that stand for the areas of an area mask.
    uint16_t IncludeFlags(int areaMask) const;
    // Corridor from startRef to endRef for the mask, searched once per polygon pair and then
    // shared. Returns the polygons (empty when no route; valid until the next search) and
    // whether it stops short of endRef. Allocates nothing once the cache has been made.
    std::span<const uint32_t> FindCorridor(uint32_t startRef, Vector3 start, uint32_t endRef, Vector3 end,
                                           int areaMask, bool& partial) const;
    // Nearest polygon within the endpoint search box; 0 when none. Repeated lookups of the same
    // point (many walkers chasing one target) are answered from a one-entry memo per slot
    // (0 for starts, 1 for destinations).
    uint32_t NearestPolygonIn(Vector3 point, int areaMask, Vector3& nearest, int memoSlot) const;
    // The walk Raycast and RaycastFlat share (see NavMesh.cpp).
    bool WalkRay(Vector3 from, Vector3 to, int areaMask, Vector3& start, Vector3& end, bool& stopped,
                 Vector3& edgeNormal, uint32_t& lastPolygon) const;
    bool Fail(std::string_view sceneName, std::string_view reason);

    std::unique_ptr<Impl> impl;
    NavMeshBuildSettings settings;
    int version = 0;
};

}  // namespace engine

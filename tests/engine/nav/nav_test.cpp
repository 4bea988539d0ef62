#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"

using namespace engine;

namespace {

constexpr int kOuter = 0, kInner = 3;
constexpr int kInnerMask = 8, kBothMask = 9, kOuterMask = 1;

// A 30 x 30 floor of the outer area with a 10 x 10 inner arena in the middle, and a wall
// standing in the outer area east of the arena: x 7..9, z -6..6, 2 high.
NavMeshSource ArenaSource() {
    NavMeshSource src;
    src.AddRectangle({0, 0, 0}, {30, 30}, kOuter);
    src.AddRectangle({0, 0, 0}, {10, 10}, kInner);
    src.AddObstacle({{8, 1, 0}, {1, 1, 6}, 0});
    return src;
}

bool InsideWall(Vector3 p, float margin) {
    return p.x > 7 - margin && p.x < 9 + margin && p.z > -6 - margin && p.z < 6 + margin;
}

class NavArena : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mesh.Build(ArenaSource(), DefaultNavMeshBuildSettings(), "Arena")); }
    NavMesh mesh;
};

}  // namespace

TEST_F(NavArena, BuildsAFloorWithAnObstacle) {
    EXPECT_FALSE(mesh.IsEmpty());
    EXPECT_GT(mesh.PolygonCount(), 1);
    NavHit hit;
    // The wall's footprint and the agent-radius border around it are carved out.
    EXPECT_TRUE(mesh.SamplePosition({8, 0, 0}, 3, NavAllAreas, hit));
    EXPECT_FALSE(InsideWall(hit.position, 0.4f));
}

TEST_F(NavArena, SamplingHonoursAreaMaskAndDistance) {
    struct Case {
        Vector3 point;
        float distance;
        int mask;
        bool found;
        int area;
    };
    const Case cases[] = {
        {{0, 0, 0}, 5, kInnerMask, true, kInner},
        {{0, 0, 0}, 5, kBothMask, true, kInner},
        {{0, 0, 0}, 2, kOuterMask, false, -1},   // outer ring begins 5 away
        {{0, 0, 0}, 10, kOuterMask, true, kOuter},
        {{12, 0, -12}, 5, kInnerMask, false, -1},  // inner corner is ~9.9 away
        {{12, 0, -12}, 25, kInnerMask, true, kInner},
        {{12, 0, -12}, 5, kBothMask, true, kOuter},
        {{0, 3, 0}, 2, kBothMask, false, -1},    // 3 above the floor
        {{0, 3, 0}, 5, kBothMask, true, kInner},
        {{100, 0, 100}, 10, kBothMask, false, -1},
        {{0, 0, 0}, 0, kBothMask, false, -1},
        {{0, 0, 0}, -1, kBothMask, false, -1},
        {{std::nanf(""), 0, 0}, 5, kBothMask, false, -1},
        {{0, 0, 0}, 5, 1 << 5, false, -1},       // no surface of area 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.point.x << "," << c.point.y << "," << c.point.z
                                        << " distance " << c.distance << " mask " << c.mask);
        NavHit hit;
        ASSERT_EQ(mesh.SamplePosition(c.point, c.distance, c.mask, hit), c.found);
        if (!c.found) continue;
        EXPECT_EQ(hit.area, c.area);
        EXPECT_LE(hit.distance, c.distance);
        EXPECT_NEAR(Vector3::Distance(hit.position, c.point), hit.distance, 1e-3f);
        if (c.mask == kInnerMask) {
            EXPECT_LE(std::fabs(hit.position.x), 5.01f);
            EXPECT_LE(std::fabs(hit.position.z), 5.01f);
        }
    }
}

TEST_F(NavArena, PathGoesAroundTheObstacle) {
    NavPath path;
    Vector3 from{3, 0, 0}, to{13, 0, 0};
    ASSERT_TRUE(mesh.CalculatePath(from, to, NavAllAreas, path));
    EXPECT_EQ(path.Status(), NavPathStatus::Complete);
    ASSERT_GE(path.Corners().size(), 3u);
    EXPECT_GT(path.Length(), Vector3::Distance(from, to) + 2);
    EXPECT_NEAR(Vector3::Distance(path.Corners().front(), from), 0, 0.1f);
    EXPECT_NEAR(Vector3::Distance(path.Corners().back(), to), 0, 0.1f);
    // No point along the route enters the wall.
    for (size_t i = 1; i < path.Corners().size(); ++i)
        for (float t = 0; t <= 1.0f; t += 0.05f) {
            Vector3 p = path.Corners()[i - 1] + (path.Corners()[i] - path.Corners()[i - 1]) * t;
            EXPECT_FALSE(InsideWall(p, 0.2f)) << "segment " << i << " at t " << t;
        }
}

TEST_F(NavArena, FailedCalculationKeepsThePreviousPath) {
    NavPath path;
    ASSERT_TRUE(mesh.CalculatePath({3, 0, 0}, {13, 0, 0}, NavAllAreas, path));
    auto corners = path.Corners();
    EXPECT_FALSE(mesh.CalculatePath({3, 0, 0}, {100, 0, 100}, NavAllAreas, path));
    EXPECT_FALSE(mesh.CalculatePath({3, 0, 0}, {0, 0, std::nanf("")}, NavAllAreas, path));
    EXPECT_EQ(path.Corners(), corners);
    EXPECT_EQ(path.Status(), NavPathStatus::Complete);
}

TEST_F(NavArena, PathLimitedToTheInnerAreaIsPartial) {
    NavPath path;
    ASSERT_TRUE(mesh.CalculatePath({0, 0, 0}, {12, 0, 12}, kBothMask, path));
    EXPECT_EQ(path.Status(), NavPathStatus::Complete);
    // Only the arena may be walked: the route ends at its edge nearest to the goal.
    EXPECT_FALSE(mesh.CalculatePath({0, 0, 0}, {12, 0, 12}, kInnerMask, path));  // goal not near inner
    ASSERT_TRUE(mesh.CalculatePath({0, 0, 0}, {6, 0, 6}, kBothMask, path));
    NavPath inner;
    ASSERT_TRUE(mesh.CalculatePath({0, 0, 0}, {5.5f, 0, 5.5f}, kInnerMask, inner));
    Vector3 end = inner.Corners().back();
    EXPECT_LE(std::fabs(end.x), 5.01f);
    EXPECT_LE(std::fabs(end.z), 5.01f);
}

TEST_F(NavArena, RaycastStopsAtTheObstacle) {
    NavHit hit;
    EXPECT_TRUE(mesh.Raycast({3, 0, 0}, {13, 0, 0}, NavAllAreas, hit));
    EXPECT_GT(hit.position.x, 6.0f);
    EXPECT_LT(hit.position.x, 7.0f);
    EXPECT_NEAR(hit.position.z, 0, 0.05f);
    EXPECT_LT(hit.normal.x, -0.9f);  // the wall faces back towards the start
    // A clear line reaches its end.
    EXPECT_FALSE(mesh.Raycast({3, 0, -10}, {13, 0, -10}, NavAllAreas, hit));
    EXPECT_NEAR(hit.position.x, 13, 0.01f);
    // The inner mask stops at the arena's edge.
    EXPECT_TRUE(mesh.Raycast({0, 0, 0}, {0, 0, -12}, kInnerMask, hit));
    EXPECT_NEAR(hit.position.z, -5, 0.3f);
    // Off the mesh it stops at once.
    EXPECT_TRUE(mesh.Raycast({100, 0, 100}, {0, 0, 0}, NavAllAreas, hit));
    EXPECT_EQ(hit.position, (Vector3{100, 0, 100}));
}

TEST_F(NavArena, SavedMeshLoadsBackTheSame) {
    std::string file = std::string(ARENA_TEST_BINARY_DIR) + "/arena.navmesh";
    ASSERT_TRUE(mesh.Save(file));
    NavMesh loaded;
    ASSERT_TRUE(loaded.Load(file, "Arena"));
    EXPECT_EQ(loaded.PolygonCount(), mesh.PolygonCount());
    NavPath a, b;
    ASSERT_TRUE(mesh.CalculatePath({3, 0, 0}, {13, 0, 0}, kBothMask, a));
    ASSERT_TRUE(loaded.CalculatePath({3, 0, 0}, {13, 0, 0}, kBothMask, b));
    EXPECT_EQ(a.Corners(), b.Corners());
    NavHit hit;
    EXPECT_FALSE(loaded.SamplePosition({12, 0, -12}, 5, kInnerMask, hit));
    std::remove(file.c_str());

    LogCapture log;
    NavMesh broken;
    EXPECT_FALSE(broken.Load(file, "Arena"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Navigation mesh of scene 'Arena' was not built: file '" + file +
                                                  "' could not be opened"));
    EXPECT_TRUE(broken.IsEmpty());
}

TEST(NavMeshBuild, FailureLogsTheSceneAndQueriesReportNotFound) {
    struct Case {
        const char* name;
        NavMeshSource source;
        NavMeshBuildSettings settings;
        std::string reason;
    };
    NavMeshBuildSettings good = DefaultNavMeshBuildSettings();
    NavMeshBuildSettings zeroCell = good;
    zeroCell.cellSize = 0;
    NavMeshSource badIndex = ArenaSource();
    badIndex.indices[4] = 99;
    NavMeshSource badArea;
    badArea.AddRectangle({0, 0, 0}, {10, 10}, 40);
    NavMeshSource wall;  // only a vertical surface: nothing to stand on
    wall.AddTriangle({0, 0, 0}, {0, 3, 0}, {0, 0, 3}, 0);
    NavMeshSource buried;  // the whole floor under one obstacle
    buried.AddRectangle({0, 0, 0}, {10, 10}, 0);
    buried.AddObstacle({{0, 1, 0}, {6, 1, 6}, 0});
    Case cases[] = {
        {"empty", NavMeshSource{}, good, "no walkable geometry"},
        {"zero cell", ArenaSource(), zeroCell, "cell size must be positive"},
        {"bad index", badIndex, good, "triangle 1 uses missing vertex 99"},
        {"bad area", badArea, good, "triangle 0 has area type 40 (0 to 31 allowed)"},
        {"vertical", wall, good, "walkable geometry has no horizontal extent"},
        {"buried", buried, good, "no walkable surface is left (too steep, too small or covered by obstacles)"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMesh mesh;
        LogCapture log;
        EXPECT_FALSE(mesh.Build(c.source, c.settings, "Level_07"));
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(log.Entries()[0].message, "Navigation mesh of scene 'Level_07' was not built: " + c.reason);
        EXPECT_TRUE(mesh.IsEmpty());
        NavHit hit;
        EXPECT_FALSE(mesh.SamplePosition({0, 0, 0}, 100, NavAllAreas, hit));
        NavPath path;
        EXPECT_FALSE(mesh.CalculatePath({0, 0, 0}, {1, 0, 1}, NavAllAreas, path));
        EXPECT_EQ(path.Status(), NavPathStatus::Invalid);
    }
}

TEST(NavMeshBuild, AgentsOnAFailedMeshStayInPlace) {
    NavMesh mesh;
    LogCapture log;
    EXPECT_FALSE(mesh.Build(NavMeshSource{}, DefaultNavMeshBuildSettings(), "Level_07"));
    NavCrowd crowd(mesh);
    NavAgentDef def = DefaultNavAgentDef();
    def.position = {1, 0, 2};
    NavAgentId id = crowd.CreateAgent(def);
    ASSERT_TRUE(crowd.IsValid(id));
    EXPECT_FALSE(crowd.IsOnMesh(id));
    EXPECT_FALSE(crowd.SetDestination(id, {5, 0, 5}));
    for (int i = 0; i < 30; ++i) crowd.Update(1 / 60.0f);
    EXPECT_EQ(crowd.GetPosition(id), (Vector3{1, 0, 2}));
    EXPECT_EQ(crowd.GetVelocity(id), Vector3::Zero());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

namespace {

// Runs the crowd until the agent has settled or time is up; returns the seconds used.
float RunUntilSettled(NavCrowd& crowd, NavAgentId id, float maxSeconds) {
    float t = 0;
    int still = 0;
    while (t < maxSeconds && still < 30) {
        crowd.Update(1 / 60.0f);
        t += 1 / 60.0f;
        still = crowd.GetVelocity(id).Magnitude() < 0.01f && !crowd.IsPathPending(id) ? still + 1 : 0;
    }
    return t;
}

}  // namespace

TEST_F(NavArena, AgentStopsAtItsStoppingDistance) {
    for (float stopping : {0.0f, 1.5f, 4.0f}) {
        SCOPED_TRACE(stopping);
        NavCrowd crowd(mesh);
        NavAgentDef def = DefaultNavAgentDef();
        def.position = {-10, 0, -10};
        def.stoppingDistance = stopping;
        NavAgentId id = crowd.CreateAgent(def);
        Vector3 goal{-10, 0, 10};
        ASSERT_TRUE(crowd.SetDestination(id, goal));
        EXPECT_TRUE(crowd.IsPathPending(id));
        crowd.Update(1 / 60.0f);
        EXPECT_FALSE(crowd.IsPathPending(id));
        EXPECT_TRUE(crowd.HasPath(id));
        EXPECT_NEAR(crowd.GetRemainingDistance(id), 20, 0.2f);
        RunUntilSettled(crowd, id, 20);
        float left = Vector3::Distance(crowd.GetPosition(id), goal);
        EXPECT_LE(left, stopping + 0.15f);
        EXPECT_GE(left, stopping - 0.3f);
        EXPECT_LT(crowd.GetVelocity(id).Magnitude(), 0.01f);
        EXPECT_LE(crowd.GetRemainingDistance(id), stopping + 0.05f);
        EXPECT_TRUE(crowd.HasPath(id));
        // Facing turned along the walk (+z).
        EXPECT_NEAR(crowd.GetFacingYaw(id), 0, 1.0f);
    }
}

TEST_F(NavArena, AgentWalksAroundTheObstacleOnACalculatedPath) {
    NavCrowd crowd(mesh);
    NavAgentDef def = DefaultNavAgentDef();
    def.position = {3, 0, 0};
    def.speed = 6;
    NavAgentId id = crowd.CreateAgent(def);
    NavPath path;
    ASSERT_TRUE(mesh.CalculatePath(crowd.GetPosition(id), {13, 0, 0}, NavAllAreas, path));
    ASSERT_TRUE(crowd.SetPath(id, path));
    EXPECT_FALSE(crowd.IsPathPending(id));  // the path's corridor is taken as it is
    for (int i = 0; i < 60 * 15; ++i) {
        crowd.Update(1 / 60.0f);
        ASSERT_FALSE(InsideWall(crowd.GetPosition(id), 0.2f)) << "frame " << i;
    }
    EXPECT_LT(Vector3::Distance(crowd.GetPosition(id), {13, 0, 0}), 0.2f);
}

TEST_F(NavArena, StoppedDisabledAndResetAgents) {
    NavCrowd crowd(mesh);
    NavAgentDef def = DefaultNavAgentDef();
    def.position = {-10, 0, -10};
    NavAgentId id = crowd.CreateAgent(def);
    ASSERT_TRUE(crowd.SetDestination(id, {-10, 0, 10}));
    for (int i = 0; i < 60; ++i) crowd.Update(1 / 60.0f);
    EXPECT_GT(crowd.GetVelocity(id).Magnitude(), 1);

    // Stop with the velocity zeroed: halts at once and keeps the path.
    crowd.SetStopped(id, true);
    crowd.SetVelocity(id, Vector3::Zero());
    Vector3 held = crowd.GetPosition(id);
    for (int i = 0; i < 30; ++i) crowd.Update(1 / 60.0f);
    EXPECT_LT(Vector3::Distance(crowd.GetPosition(id), held), 0.05f);
    EXPECT_TRUE(crowd.HasPath(id));
    crowd.SetStopped(id, false);
    for (int i = 0; i < 30; ++i) crowd.Update(1 / 60.0f);
    EXPECT_GT(Vector3::Distance(crowd.GetPosition(id), held), 0.5f);

    // A NaN velocity is refused with a warning.
    {
        LogCapture log;
        crowd.SetVelocity(id, {std::nanf(""), 0, 0});
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(std::isfinite(crowd.GetVelocity(id).x));
    }

    // Disabled: leaves the crowd and does not move; movement calls fail.
    crowd.SetEnabled(id, false);
    held = crowd.GetPosition(id);
    EXPECT_FALSE(crowd.SetDestination(id, {0, 0, 0}));
    for (int i = 0; i < 30; ++i) crowd.Update(1 / 60.0f);
    EXPECT_EQ(crowd.GetPosition(id), held);
    EXPECT_TRUE(crowd.Warp(id, {-12, 0, 0}));
    crowd.SetEnabled(id, true);
    EXPECT_TRUE(crowd.IsOnMesh(id));
    EXPECT_NEAR(crowd.GetPosition(id).x, -12, 0.01f);
    EXPECT_FALSE(crowd.HasPath(id));
    EXPECT_EQ(crowd.GetRemainingDistance(id), 0);

    // Reset path: brakes to a halt without a destination.
    ASSERT_TRUE(crowd.SetDestination(id, {-12, 0, 12}));
    for (int i = 0; i < 60; ++i) crowd.Update(1 / 60.0f);
    crowd.ResetPath(id);
    RunUntilSettled(crowd, id, 5);
    EXPECT_FALSE(crowd.HasPath(id));
    EXPECT_LT(crowd.GetVelocity(id).Magnitude(), 0.01f);

    // Warp far off the mesh fails and leaves the agent where it was.
    held = crowd.GetPosition(id);
    EXPECT_FALSE(crowd.Warp(id, {100, 0, 100}));
    EXPECT_EQ(crowd.GetPosition(id), held);

    crowd.DestroyAgent(id);
    EXPECT_FALSE(crowd.IsValid(id));
    NavAgentId reused = crowd.CreateAgent(def);
    EXPECT_EQ(reused.index, id.index);
    EXPECT_FALSE(crowd.IsValid(id));
    EXPECT_TRUE(crowd.IsValid(reused));
}

TEST_F(NavArena, InnerMaskAgentStaysInTheArena) {
    NavCrowd crowd(mesh);
    NavAgentDef def = DefaultNavAgentDef();
    def.position = {0, 0, 0};
    def.areaMask = kInnerMask;
    NavAgentId id = crowd.CreateAgent(def);
    ASSERT_TRUE(crowd.SetDestination(id, {5.5f, 0, 0}));  // snaps to the arena's edge
    for (int i = 0; i < 60 * 5; ++i) crowd.Update(1 / 60.0f);
    EXPECT_LE(crowd.GetPosition(id).x, 5.01f);
    EXPECT_GT(crowd.GetPosition(id).x, 4.5f);
    EXPECT_FALSE(crowd.SetDestination(id, {12, 0, 12}));  // no arena near there
}

TEST_F(NavArena, ChasersShareSearchesAndRetargetCheaply) {
    NavCrowd crowd(mesh);
    std::vector<NavAgentId> ids;
    for (int i = 0; i < 40; ++i) {
        NavAgentDef def = DefaultNavAgentDef();
        def.position = {-13.0f + float(i % 8) * 1.5f, 0, -13.0f + float(i / 8) * 1.5f};
        def.stoppingDistance = 1;
        ids.push_back(crowd.CreateAgent(def));
    }
    int64_t before = mesh.CorridorSearchCount();
    const int frames = 900;
    for (int f = 0; f < frames; ++f) {
        Vector3 target{10.0f * std::cos(f * 0.002f), 0, 12.0f};
        for (NavAgentId id : ids) crowd.SetDestination(id, target);
        crowd.Update(1 / 60.0f);
    }
    int64_t searches = mesh.CorridorSearchCount() - before;
    // A search each per frame would be 36 000.
    EXPECT_LT(searches, 40 * 3);
    // They gathered at the target, spread out by separation (none stacked on another).
    Vector3 target{10.0f * std::cos((frames - 1) * 0.002f), 0, 12.0f};
    int near = 0;
    for (NavAgentId id : ids) near += Vector3::Distance(crowd.GetPosition(id), target) < 8 ? 1 : 0;
    EXPECT_GT(near, 30);
    for (size_t i = 0; i < ids.size(); ++i)
        for (size_t j = i + 1; j < ids.size(); ++j)
            EXPECT_GT(Vector3::Distance(crowd.GetPosition(ids[i]), crowd.GetPosition(ids[j])), 0.3f);
}

TEST_F(NavArena, CrowdFollowsARebuiltMesh) {
    NavCrowd crowd(mesh);
    NavAgentDef def = DefaultNavAgentDef();
    def.position = {-10, 0, -10};
    NavAgentId id = crowd.CreateAgent(def);
    ASSERT_TRUE(crowd.SetDestination(id, {-10, 0, 10}));
    crowd.Update(1 / 60.0f);
    NavPath stale;
    ASSERT_TRUE(mesh.CalculatePath({-10, 0, -10}, {0, 0, 0}, NavAllAreas, stale));

    ASSERT_TRUE(mesh.Build(ArenaSource(), DefaultNavMeshBuildSettings(), "Arena"));
    crowd.Update(1 / 60.0f);
    EXPECT_TRUE(crowd.IsOnMesh(id));
    EXPECT_FALSE(crowd.HasPath(id));
    EXPECT_FALSE(crowd.SetPath(id, stale));
    EXPECT_TRUE(crowd.SetDestination(id, {-10, 0, 10}));
}

// The queries' start polygon (looked for first under the point, in a box as narrow as the point)
// is the one the whole endpoint search box gives, everywhere: on the floor and on polygon edges,
// within and beyond the climb above it, beside the wall, off the mesh, on a platform high over the
// floor, and for each area mask.
TEST(NavMeshNearest, TheNarrowFirstLookFindsWhatTheWholeBoxFinds) {
    NavMeshSource src = ArenaSource();
    src.AddRectangle({-9, 3, -9}, {6, 6}, kOuter);  // a platform 3 over the floor's corner
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(src, DefaultNavMeshBuildSettings(), "Arena"));
    int compared = 0, underThePoint = 0;
    for (const int mask : {kInnerMask, kBothMask, kOuterMask})
        for (const float y : {0.0f, 0.2f, 0.45f, 1.0f, 1.5f, 1.9f, 2.0f, 2.5f, 2.9f, 3.0f, 3.3f})
            for (float x = -16; x <= 16; x += 0.41f)
                for (float z = -16; z <= 16; z += 0.5f) {
                    const Vector3 p{x, y, z};
                    Vector3 whole, first;
                    const uint32_t wholeRef = mesh.NearestPolygonInWholeBox(p, mask, whole);
                    const uint32_t firstRef = mesh.NearestPolygon(p, mask, first);
                    ASSERT_EQ(firstRef, wholeRef) << x << " " << y << " " << z << " mask " << mask;
                    if (wholeRef) {
                        ASSERT_EQ(first.x, whole.x);
                        ASSERT_EQ(first.y, whole.y);
                        ASSERT_EQ(first.z, whole.z);
                        if (whole.x == x && whole.z == z) ++underThePoint;
                    }
                    ++compared;
                }
    // Both kinds of point were looked at: under the point and beside it or off the mesh.
    EXPECT_GT(underThePoint, compared / 4);
    EXPECT_LT(underThePoint, compared);
}

TEST(NavMeshRaycast, TheFlatRayStopsWhereTheFullRayStops) {
    // Over the wall, the inner area's edge, a raised platform and points off the mesh: the flat
    // ray gives the full ray's answer and its stop's x and z exactly, for every mask.
    NavMeshSource src = ArenaSource();
    src.AddRectangle({-9, 3, -9}, {6, 6}, kOuter);
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(src, DefaultNavMeshBuildSettings(), "Arena"));
    int stopped = 0, reached = 0;
    for (const int mask : {kInnerMask, kBothMask})
        for (const float y : {0.0f, 1.0f, 3.0f})
            for (float x = -17; x <= 17; x += 1.3f)
                for (float z = -17; z <= 17; z += 1.7f)
                    for (const Vector3 step : {Vector3{4, 0, 0}, Vector3{-3, 0, 2.5f}, Vector3{0.5f, 0, -6}}) {
                        const Vector3 from{x, y, z}, to = from + step;
                        NavHit hit;
                        Vector3 stop;
                        const bool full = mesh.Raycast(from, to, mask, hit);
                        ASSERT_EQ(mesh.RaycastFlat(from, to, mask, stop), full) << x << " " << y << " " << z;
                        if (full) {
                            ASSERT_EQ(stop.x, hit.position.x) << x << " " << y << " " << z;
                            ASSERT_EQ(stop.z, hit.position.z) << x << " " << y << " " << z;
                            ++stopped;
                        } else {
                            ++reached;
                        }
                    }
    EXPECT_GT(stopped, 100);
    EXPECT_GT(reached, 100);
}

TEST(NavMeshRaycast, MovesAnsweredWithoutAWalkReachTheirEnd) {
    // The moves the mesh answers without walking (ProvablyReaches, which RaycastFlat takes as
    // reached) must be moves the full ray reaches the end of, for every mask, start height and
    // length: starts swept over the floor and bunched round the wall, the inner area's edge, the
    // floor's edge, a platform stacked over the floor and a low step within the climb; heights
    // round the climb; steps from none to long ones crossing several polygons. A mesh loaded from
    // a file answers alike.
    NavMeshSource src = ArenaSource();
    src.AddRectangle({-9, 3, -9}, {6, 6}, kOuter);        // a platform over the floor's corner
    src.AddRectangle({10, 0.3f, -10}, {4, 4}, kOuter);    // a step the climb reaches
    NavMesh mesh;
    ASSERT_TRUE(mesh.Build(src, DefaultNavMeshBuildSettings(), "Arena"));
    const std::string file = std::string(ARENA_TEST_BINARY_DIR) + "/interior.navmesh";
    ASSERT_TRUE(mesh.Save(file));
    NavMesh loaded;
    ASSERT_TRUE(loaded.Load(file, "Arena"));
    std::remove(file.c_str());

    std::vector<float> lines;  // the x (and z) of the starts: a sweep, then bands round the edges
    for (float v = -16.5f; v <= 16.5f; v += 0.61f) lines.push_back(v);
    for (const float edge : {-15.0f, -12.0f, -6.0f, -5.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 12.0f, 15.0f})
        for (const float off : {-0.3f, -0.02f, -0.011f, -0.009f, 0.0f, 0.009f, 0.011f, 0.02f, 0.3f})
            lines.push_back(edge + off);
    const Vector3 steps[] = {{0, 0, 0},      {0.004f, 0, 0}, {1.5f, 0, 0.7f}, {-2.2f, 0, 1.1f},
                             {0.3f, 0, -3.4f}, {6, 0, 4},      {-9, 0, -0.5f}};
    int answered = 0, crossing = 0, walkedToTheEnd = 0, stopped = 0;
    for (const int mask : {kInnerMask, kBothMask, kOuterMask})
        for (const float y : {-0.5f, 0.0f, 0.39f, 0.45f, 0.7f, 3.0f, 3.38f, 3.5f})
            for (size_t i = 0; i < lines.size(); i += (y == 0.0f ? 1 : 3))
                for (size_t j = 0; j < lines.size(); j += (y == 0.0f ? 1 : 3))
                    for (const Vector3& step : steps) {
                        const Vector3 from{lines[i], y, lines[j]}, to = from + step;
                        const bool inside = mesh.ProvablyReaches(from, to, mask);
                        ASSERT_EQ(loaded.ProvablyReaches(from, to, mask), inside);
                        NavHit hit;
                        const bool full = mesh.Raycast(from, to, mask, hit);
                        Vector3 stop;
                        ASSERT_EQ(mesh.RaycastFlat(from, to, mask, stop), full) << from.x << " " << y << " " << from.z;
                        ASSERT_EQ(stop.x, hit.position.x) << from.x << " " << y << " " << from.z;
                        ASSERT_EQ(stop.z, hit.position.z) << from.x << " " << y << " " << from.z;
                        if (inside) {
                            ASSERT_FALSE(full) << from.x << " " << y << " " << from.z << " mask " << mask;
                            ++answered;
                            Vector3 near;
                            if (mesh.NearestPolygon(from, mask, near) != mesh.NearestPolygon(to, mask, near)) ++crossing;
                        } else if (full) {
                            ++stopped;
                        } else {
                            ++walkedToTheEnd;
                        }
                    }
    // Each kind was met: answered in one polygon and across several, walked and stopped.
    EXPECT_GT(answered, 100000);
    EXPECT_GT(crossing, 20000);
    EXPECT_GT(walkedToTheEnd, 10000);
    EXPECT_GT(stopped, 100000);
}

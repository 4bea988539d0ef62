/*
 * Runs navigation from end to end: scene JSON is written to the runtime's data directory, loaded
 * through the build list, and stepped frame by frame. Tests steer the walker through its agent
 * component and mostly judge the outcome from the object's transform, so both the crowd and its
 * link to the scene are exercised. Each test must call Load first, because the walker and agent
 * pointers are null until then. The captured log shows whether the mesh was built without errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/Navigation.h"
#include "engine/scene/SceneManager.h"
#include "support/TestRuntime.h"

using namespace engine;

namespace {

// A 30 x 30 outer floor with a 10 x 10 inner arena laid over it, a wall across the way from the
// walker to its goal (x -1..1, z -5..5), and the walker west of the wall.
const char* kArena = R"({"objects": [
    {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [30, 0, 30]}]},
    {"name": "Inner", "components": [{"type": "Engine.NavSurface", "area": 3, "size": [10, 0, 10]}]},
    {"name": "Wall", "position": [0, 1, 0], "components": [{"type": "Engine.NavObstacle", "size": [2, 2, 10]}]},
    {"name": "Walker", "position": [-8, 0, 0], "components": [
        {"type": "Engine.NavMeshAgent", "speed": 4, "acceleration": 20, "stoppingDistance": 1.5}]}
]})";

// The same wall and walker without any NavSurface, so the mesh build finds nothing to walk on.
const char* kNoFloor = R"({"objects": [
    {"name": "Wall", "position": [0, 1, 0], "components": [{"type": "Engine.NavObstacle", "size": [2, 2, 10]}]},
    {"name": "Walker", "position": [-8, 0, 0], "components": [{"type": "Engine.NavMeshAgent"}]}
]})";

// Distance over the floor only; a height difference between object and goal does not count.
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

class NavScene : public ::testing::Test {
protected:
    // Returns void because the ASSERT macros require it; when one fails it leaves Load, not the
    // test that called it.
    void Load(const char* scene) {
        // Both files must exist before loading. Index 0 below is the single scene listed here.
        rt.WriteData("build.json", R"({"scenes": ["scenes/Level.scene.json"]})");
        rt.WriteData("scenes/Level.scene.json", scene);
        ASSERT_TRUE(SceneManager::LoadBuildList(rt.DataDir().string()));
        ASSERT_TRUE(SceneManager::LoadSceneNow(0));
        walker = World::Current()->Find("Walker");
        ASSERT_NE(walker, nullptr);
        agent = walker->GetComponent<NavMeshAgent>();
        ASSERT_NE(agent, nullptr);
    }

    test::TestRuntime rt;
    // Being a member, the capture is in place before Load, so errors logged while the scene loads
    // are counted too.
    LogCapture log;
    GameObject* walker = nullptr;
    NavMeshAgent* agent = nullptr;
};

TEST_F(NavScene, AgentWalksAroundTheObstacleAndStopsAtItsStoppingDistance) {
    Load(kArena);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    ASSERT_NE(Navigation::CurrentMesh(), nullptr);
    EXPECT_FALSE(Navigation::CurrentMesh()->IsEmpty());
    EXPECT_FLOAT_EQ(agent->speed, 4);

    const Vector3 goal{8, 0, 0};
    ASSERT_TRUE(agent->SetDestination(goal));
    rt.Frames(1);
    float widest = 0;
    // The 600 frames are ten seconds. The detour is roughly 20 units, about five seconds at speed
    // 4, which leaves time to brake and settle.
    for (int i = 0; i < 600; ++i) {
        rt.Frames(1);
        Vector3 p = walker->GetTransform()->Position();
        widest = std::max(widest, std::fabs(p.z));
        // The tested box is 0.1 smaller than the wall on each side, so brushing its face is
        // tolerated.
        EXPECT_FALSE(std::fabs(p.x) < 0.9f && std::fabs(p.z) < 4.9f) << "inside the wall at frame " << i;
    }
    Vector3 end = walker->GetTransform()->Position();
    // The straight line to the goal keeps z at 0 and the wall ends at 5, so only a way round
    // either end gets past this value.
    EXPECT_GT(widest, 5.0f) << "the route goes round the end of the wall";
    EXPECT_NEAR(Flat(end, goal), 1.5f, 0.35f) << "stops at its stopping distance";
    EXPECT_LT(agent->Velocity().Magnitude(), 0.1f);
    EXPECT_FALSE(agent->PathPending());
    EXPECT_LE(agent->RemainingDistance(), 1.5f + 0.35f);
    EXPECT_TRUE(agent->updateRotation);
    EXPECT_GT(walker->GetTransform()->Forward().x, 0.5f) << "faces the way it walked";

    // Warp moves agent and object at once; the facade answers on the level's mesh with masks.
    ASSERT_TRUE(agent->Warp({-3, 0, -3}));
    EXPECT_NEAR(walker->GetTransform()->Position().x, -3, 1e-3f);
    NavHit hit;
    // Masks hold one bit per area: area 0 is 1 and area 3 is 8. The inner arena's nearest corner,
    // (5, 5), is about 9.9 away, far beyond the search distance of 1.
    EXPECT_TRUE(Navigation::SamplePosition({12, 0, 12}, 1, 1, hit)) << "outer floor";
    EXPECT_FALSE(Navigation::SamplePosition({12, 0, 12}, 1, 8, hit)) << "not inner";
    EXPECT_TRUE(Navigation::Raycast({-5, 0, 0}, {5, 0, 0}, NavAllAreas, hit)) << "the wall stops the ray";
    NavPath path;
    EXPECT_TRUE(agent->CalculatePath({4, 0, 4}, path));
    EXPECT_EQ(path.Status(), NavPathStatus::Complete);
    EXPECT_TRUE(agent->SetPath(path));
    EXPECT_TRUE(agent->HasPath());
}

TEST_F(NavScene, FieldsAndStoppedFlagReachTheCrowd) {
    Load(kArena);
    agent->isStopped = true;
    // A stopped agent still accepts a destination and keeps it: clearing the flag below starts the
    // walk without a second call.
    ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
    Vector3 start = walker->GetTransform()->Position();
    rt.Frames(60);
    EXPECT_LT(Flat(walker->GetTransform()->Position(), start), 0.05f) << "a stopped agent stays";
    agent->isStopped = false;
    agent->speed = 1;
    rt.Frames(60);  // one second at speed 1
    float walked = Flat(walker->GetTransform()->Position(), start);
    // Speeding up costs a little of the one unit possible, hence the lower bound. The scene's
    // speed of 4 would overshoot the upper one, so the new value must have reached the crowd.
    EXPECT_GT(walked, 0.5f);
    EXPECT_LT(walked, 1.1f);

    // Disabled, it leaves the crowd and keeps still; enabled again, it starts from its object.
    agent->SetEnabled(false);
    // The object is moved only after disabling. An agent still in the crowd could write its old
    // position, z near 0, back over this one.
    walker->GetTransform()->SetPosition({-8, 0, 8});
    rt.Frames(10);
    EXPECT_NEAR(walker->GetTransform()->Position().z, 8, 1e-3f);
    agent->SetEnabled(true);
    rt.Frames(1);
    EXPECT_NEAR(walker->GetTransform()->Position().z, 8, 0.1f);
    // Neither walker nor agent may be used after this. The frames that follow let the crowd run on
    // without the agent, and the error count then covers the whole test.
    World::Current()->Destroy(walker);
    rt.Frames(2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(NavScene, SceneWithoutWalkableGeometryLogsTheErrorAndAgentsStayInPlace) {
    Load(kNoFloor);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Navigation mesh of scene 'Level' was not built: no walkable geometry"));
    // Without a mesh the request is refused, and the walker must hold its place, not drift towards
    // the goal.
    EXPECT_FALSE(agent->SetDestination({8, 0, 0}));
    rt.Frames(30);
    Vector3 p = walker->GetTransform()->Position();
    EXPECT_NEAR(p.x, -8, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    EXPECT_FALSE(agent->IsOnNavMesh());
    NavHit hit;
    // A reach of 100 covers the whole scene, so failure here means there is no mesh, not that it
    // is too far away.
    EXPECT_FALSE(Navigation::SamplePosition({-8, 0, 0}, 100, NavAllAreas, hit));
    NavPath path;
    EXPECT_FALSE(Navigation::CalculatePath({-8, 0, 0}, {8, 0, 0}, NavAllAreas, path));
}

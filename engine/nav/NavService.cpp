/*
 * Connects the scene's navigation components to one mesh and one crowd. Each scene load rebuilds
 * the mesh from the surfaces and obstacles found in the world, or clears it. Each frame, after
 * Update, the listed agents' fields go to the crowd, the crowd moves once, and the results are
 * written to the transforms. Agents enter and leave the list themselves as they are enabled and
 * disabled, each remembering its own index in it.
 */
#include "engine/nav/NavService.h"

#include <cmath>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSurface.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

namespace engine {

NavCrowdDef NavService::LevelCrowdDef() {
    NavCrowdDef def = DefaultNavCrowdDef();
    def.maxAgents = 1024;
    return def;
}

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Turn about the up axis of a world rotation, degrees (0 looks along +z).
float YawOf(Quaternion r) {
    Vector3 f = r * Vector3::Forward();
    return std::atan2(f.x, f.z) * 57.29578f;
}
}  // namespace

NavService::NavService(Runtime& runtime) {
    runtime.AddFrameHook(FramePhase::AfterUpdate, [this] { Update(); });
    sceneListener_ = SceneManager::sceneLoaded.AddListener([this](Scene scene) {
        World* world = World::Current();
        // One agent or obstacle is enough: a scene with those but no surface still goes to
        // BuildLevel, so the failed build is logged and not passed over silently.
        bool hasNavigation = world && (world->FindObjectOfType<NavSurface>() || world->FindObjectOfType<NavObstacle>() ||
                                       world->FindObjectOfType<NavMeshAgent>());
        // A scene without navigation components leaves no stale mesh of the previous level behind.
        if (hasNavigation) BuildLevel(scene.name);
        else mesh_.Clear();
    });
}

// The listener captures this, so it must not outlive the service.
NavService::~NavService() { SceneManager::sceneLoaded.RemoveListener(sceneListener_); }

NavService* NavService::Find() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindService<NavService>() : nullptr;
}

// Null only when no runtime is current, whereas Find can also return null with one running.
NavService* NavService::Get() {
    Runtime* rt = Runtime::Current();
    return rt ? &rt->GetService<NavService>() : nullptr;
}

bool NavService::BuildLevel(std::string_view sceneName) {
    NavMeshSource source;
    if (World* world = World::Current()) {
        for (NavSurface* s : world->FindObjectsOfType<NavSurface>()) {
            const Transform* t = s->GetTransform();
            Vector3 h = s->size * 0.5f;
            Vector3 corners[4];
            // The signs go around the rectangle, so corners 0 and 2 are opposite and both
            // triangles share that diagonal.
            const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
            // Uses the top face of the box: size (4, 2, 6) around a zero center puts corner 0 at
            // (-2, 1, -3) and corner 2 at (2, 1, 3) before the transform.
            for (int i = 0; i < 4; ++i) corners[i] = t->TransformPoint(s->center + Vector3{sx[i] * h.x, h.y, sz[i] * h.z});
            // Recast walks faces that point up: keep the triangles counter-clockwise seen from
            // above, also under a mirroring scale.
            Vector3 n = Vector3::Cross(corners[2] - corners[0], corners[1] - corners[0]);
            // In that example n.y is 6 * 4 = 24; mirrored in x it is -24. Swapping corners 1 and 3
            // reverses the winding and keeps the diagonal.
            if (n.y < 0) std::swap(corners[1], corners[3]);
            source.AddTriangle(corners[0], corners[2], corners[1], s->area);
            source.AddTriangle(corners[0], corners[3], corners[2], s->area);
        }
        for (NavObstacle* o : world->FindObjectsOfType<NavObstacle>()) {
            const Transform* t = o->GetTransform();
            NavObstacleBox box;
            box.center = t->TransformPoint(o->center);
            // Absolute scale keeps the extents positive under mirroring: size 3 at scale -2 gives
            // 3, not -3.
            box.halfExtents = Vector3::Scale(o->size, Abs(t->LossyScale())) * 0.5f;
            // Only the heading is kept, so a tilted obstacle carves as an upright box.
            box.yawDegrees = YawOf(t->Rotation());
            source.AddObstacle(box);
        }
    }
    return mesh_.Build(source, DefaultNavMeshBuildSettings(), sceneName);
}

void NavService::Add(NavMeshAgent* agent) {
    if (agent->serviceIndex_ >= 0) return;
    agent->serviceIndex_ = static_cast<int>(agents_.size());
    agents_.push_back(agent);
}

// Fills the gap with the last agent, so removal is constant time but does not keep order: removing
// A from A, B, C leaves C, B with C's index now 0.
void NavService::Remove(NavMeshAgent* agent) {
    if (agent->serviceIndex_ < 0) return;
    size_t i = static_cast<size_t>(agent->serviceIndex_);
    agents_[i] = agents_.back();
    agents_[i]->serviceIndex_ = static_cast<int>(i);
    agents_.pop_back();
    // Must come last: when the agent is itself the last entry, the lines above have just rewritten
    // its index.
    agent->serviceIndex_ = -1;
}

void NavService::Update() {
    if (agents_.empty()) return;
    // Nothing called in these loops may enable, disable or destroy an agent, because Add and
    // Remove change the list being walked.
    for (NavMeshAgent* a : agents_)
        if (a->IsActiveAndEnabled()) a->Push();
    crowd_.Update(Time::DeltaTime());
    for (NavMeshAgent* a : agents_) {
        // An agent off the mesh leaves its object's transform alone.
        if (!a->IsActiveAndEnabled() || !crowd_.IsOnMesh(a->id_)) continue;
        Transform* t = a->GetTransform();
        t->SetPosition(crowd_.GetPosition(a->id_));
        if (a->updateRotation) t->SetRotation(crowd_.GetRotation(a->id_));
    }
}

}  // namespace engine

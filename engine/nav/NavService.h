#pragma once
// NavService: the run's navigation mesh and crowd. When a scene with navigation components
// loads, it builds the level's mesh from the scene's NavSurface and NavObstacle components (an
// error naming the scene is logged when it cannot be built, and agents then stay in place); each
// frame, after Update and before LateUpdate, it moves the crowd and writes the agents' positions
// to their transforms. Made on first use by the navigation components, owned by the runtime.

#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/nav/NavCrowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/runtime/Runtime.h"

namespace engine {

class NavMeshAgent;

class NavService : public RuntimeService {
public:
    explicit NavService(Runtime& runtime);
    ~NavService() override;

    // The current run's service; null when none has been made (or there is no runtime).
    static NavService* Find();
    // The current run's service, made on first use; null without a runtime.
    static NavService* Get();

    NavMesh& Mesh() { return mesh_; }
    NavCrowd& Crowd() { return crowd_; }

    // Builds the mesh from every active NavSurface and NavObstacle; false (and the error logged
    // naming the scene) when it cannot be built. Cost: a full Recast build.
    bool BuildLevel(std::string_view sceneName);

    // Agents list themselves while they are in the crowd.
    void Add(NavMeshAgent* agent);
    void Remove(NavMeshAgent* agent);

    // One crowd move of the frame's delta, then positions to transforms.
    void Update();

private:
    NavMesh mesh_;
    NavCrowd crowd_{mesh_, LevelCrowdDef()};
    // A level's crowd: room for a thousand enemies at once (the densest arenas hold a few hundred).
    static NavCrowdDef LevelCrowdDef();
    std::vector<NavMeshAgent*> agents_;
    ListenerId sceneListener_ = 0;
};

}  // namespace engine

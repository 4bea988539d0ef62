/*
 * Serves one scene's pooled objects by handing its own sceneObjectPool to the static helpers of
 * GlobalPools, which do the pooling work. Awake has to run before the first request, because it
 * initialises the pools. Scene loads, level starts and level quits all end in ResetAllPools.
 */
#include "kit/pools/LocalPools.h"

engine::Handle<LocalPools> LocalPools::Instance;

void LocalPools::Awake() {
    // A later LocalPools leaves Instance alone but still initialises its own pools below.
    if (!Instance) Instance = this;
    GlobalPools::InitializePools(sceneObjectPool);
}

void LocalPools::OnEnable() { engine::SceneManager::sceneLoaded.AddListener(this, &LocalPools::OnSceneLoaded); }

// Names the same object and method as OnEnable, so that a disabled component no longer hears scene
// loads.
void LocalPools::OnDisable() { engine::SceneManager::sceneLoaded.RemoveListener(this, &LocalPools::OnSceneLoaded); }

void LocalPools::OnSceneLoaded(engine::Scene) { ResetAllPools(); }

void LocalPools::ResetAllPools() { GlobalPools::ResetPools(sceneObjectPool); }

engine::Handle<engine::GameObject> LocalPools::RequestSceneObjectUnit(const std::string& poolId) {
    return GlobalPools::GetUnitSceneObject(sceneObjectPool, poolId);
}

void LocalPools::ReleaseSceneObjectUnit(const engine::Handle<engine::GameObject>& unit) {
    GlobalPools::ReleaseUnitSceneObject(sceneObjectPool, unit);
}

ENGINE_REGISTER(LocalPools) {
    type.Name("LocalPools")
        .Base<engine::Component>()
        .Field("sceneObjectPool", &LocalPools::sceneObjectPool, "general effects and props of this scene")
        .Method("ResetAllPools", &LocalPools::ResetAllPools)
        .Method("OnLevelStarted", &LocalPools::OnLevelStarted)
        .Method("OnLevelQuit", &LocalPools::OnLevelQuit);
}

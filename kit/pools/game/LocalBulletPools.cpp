/*
 * Serves the projectiles of one scene by pool id, with the static helpers of GlobalPools working
 * on this component's own bulletsPool. Awake claims Instance and fills the id lookup, requests and
 * releases follow, and scene loads or level events reset the pools. OnDestroy frees the claim for
 * the next scene's component.
 */
#include "kit/pools/game/LocalBulletPools.h"

#include "engine/data/Registry.h"

engine::Handle<LocalBulletPools> LocalBulletPools::Instance;

void LocalBulletPools::Awake() {
    if (!Instance) Instance = this;
    GlobalPools::InitializePools(bulletsPool);
}

void LocalBulletPools::OnEnable() {
    engine::SceneManager::sceneLoaded.AddListener(this, &LocalBulletPools::OnSceneLoaded);
}

void LocalBulletPools::OnDisable() {
    engine::SceneManager::sceneLoaded.RemoveListener(this, &LocalBulletPools::OnSceneLoaded);
}

void LocalBulletPools::OnDestroy() {
    // Only the holder clears the claim: a second component being destroyed must not take Instance
    // from the first.
    if (Instance.Get() == this) Instance = nullptr;
}

void LocalBulletPools::OnSceneLoaded(engine::Scene) { ResetAllPools(); }

void LocalBulletPools::ResetAllPools() { GlobalPools::ResetPools(bulletsPool); }

engine::Handle<Bullet> LocalBulletPools::RequestBulletUnit(const std::string& poolId) {
    return GlobalPools::GetUnitComponent(bulletsPool, poolId);
}

bool LocalBulletPools::ReleaseBulletUnit(const engine::Handle<Bullet>& unit) {
    return GlobalPools::ReleaseUnitComponent(bulletsPool, unit);
}

// An unknown id gives null without an error and adds no entry to the lookup.
NorvoKit::DynamicPool<Bullet>* LocalBulletPools::GetBulletPool(const std::string& poolId) {
    auto found = bulletsPool.poolsDic.find(poolId);
    return found == bulletsPool.poolsDic.end() ? nullptr : found->second;
}

ENGINE_REGISTER(LocalBulletPools) {
    type.Name("LocalBulletPools")
        .Base<engine::Component>()
        .Field("bulletsPool", &LocalBulletPools::bulletsPool, "the scene's projectiles by id")
        .Method("ResetAllPools", &LocalBulletPools::ResetAllPools)
        .Method("OnLevelStarted", &LocalBulletPools::OnLevelStarted)
        .Method("OnLevelQuit", &LocalBulletPools::OnLevelQuit);
}

/*
 * Hands out and takes back shared projectiles by pool id, keeping them in one PoolData that the
 * static helpers of GlobalPools work on. Awake fills the id lookup that GetBulletPool reads, so it
 * must run before the first request. While the component is enabled each scene load resets the
 * pools, and the level's start and quit methods take the same path.
 */
#include "kit/pools/game/BulletPools.h"

#include "engine/data/Registry.h"

engine::Handle<GlobalBulletPools> GlobalBulletPools::Instance;

namespace {
// Uses find rather than the map's index operator, which would add an empty entry for an unknown
// id.
NorvoKit::DynamicPool<Bullet>* FindPool(GlobalPools::PoolData<Bullet>& data, const std::string& poolId) {
    auto found = data.poolsDic.find(poolId);
    return found == data.poolsDic.end() ? nullptr : found->second;
}
}  // namespace

void GlobalBulletPools::Awake() {
    // The claim is made only when Instance is free; a second component still initialises its own
    // pools.
    if (!Instance) Instance = this;
    GlobalPools::InitializePools(bulletsPool);
}

void GlobalBulletPools::OnEnable() {
    engine::SceneManager::sceneLoaded.AddListener(this, &GlobalBulletPools::OnSceneLoaded);
}

void GlobalBulletPools::OnDisable() {
    engine::SceneManager::sceneLoaded.RemoveListener(this, &GlobalBulletPools::OnSceneLoaded);
}

void GlobalBulletPools::OnSceneLoaded(engine::Scene) { ResetAllPools(); }

void GlobalBulletPools::ResetAllPools() { GlobalPools::ResetPools(bulletsPool); }

engine::Handle<Bullet> GlobalBulletPools::RequestBulletUnit(const std::string& poolId) {
    return GlobalPools::GetUnitComponent(bulletsPool, poolId);
}

// The caller needs no pool id, as the pool is found from the unit; the result tells whether one
// took it back.
bool GlobalBulletPools::ReleaseBulletUnit(const engine::Handle<Bullet>& unit) {
    return GlobalPools::ReleaseUnitComponent(bulletsPool, unit);
}

// Unlike a request, this takes no unit and logs nothing for an unknown id, so it suits a test for
// whether a pool exists.
NorvoKit::DynamicPool<Bullet>* GlobalBulletPools::GetBulletPool(const std::string& poolId) {
    return FindPool(bulletsPool, poolId);
}

// Each instance of a class template is a type of its own, so the Bullet forms of GlobalPool and
// PoolData are registered here, beside the game class they need.
ENGINE_REGISTER(GlobalPools::GlobalPool<Bullet>) {
    type.Name("GlobalPools.GlobalPool.Bullet")
        .Field("id", &GlobalPools::GlobalPool<Bullet>::id, "the id requests name; unique within the kind")
        .Field("pool", &GlobalPools::GlobalPool<Bullet>::pool);
}

ENGINE_REGISTER(GlobalPools::PoolData<Bullet>) {
    type.Name("GlobalPools.PoolData.Bullet")
        .Field("poolHolders", &GlobalPools::PoolData<Bullet>::poolHolders, "the bullet pools")
        .Field("storeSpawnedInDictionary", &GlobalPools::PoolData<Bullet>::storeSpawnedInDictionary,
               "record handed-out projectiles so that scene loads and level starts give them all back");
}

ENGINE_REGISTER(GlobalBulletPools) {
    type.Name("GlobalBulletPools")
        .Base<engine::Component>()
        .Field("bulletsPool", &GlobalBulletPools::bulletsPool, "shared projectiles")
        .Method("ResetAllPools", &GlobalBulletPools::ResetAllPools)
        .Method("OnLevelStarted", &GlobalBulletPools::OnLevelStarted)
        .Method("OnLevelQuit", &GlobalBulletPools::OnLevelQuit);
}


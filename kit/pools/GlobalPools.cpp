/*
 * Serves pooled units of five kinds by string id, each public request or release forwarding to one
 * shared set of templates with its kind's data. Awake has to run first, since it fills the id
 * tables that requests search. A successful request records which pool the unit came from, and the
 * release uses that record to find the way back. Scene loads trigger a bulk release, which reaches
 * only the kinds that store their handed-out units. The registrations at the end expose the pools
 * and the reset methods to the engine.
 */
#include "kit/pools/GlobalPools.h"

engine::Handle<GlobalPools> GlobalPools::Instance;

// A later component leaves Instance alone but still initialises its own pools, so it works when
// used directly. Until a kind is initialised its id table is empty and each request to it is
// logged as an unknown id.
void GlobalPools::Awake() {
    if (!Instance) Instance = this;
    InitializePools(sceneObjectPool);
    InitializePools(lootsPool);
    InitializePools(DamageTxtPool);
    InitializePools(infoBubblePool);
    InitializePools(particleSystemPool);
}

// Paired with the removal in OnDisable, so scene loads reset the pools only while the component is
// enabled.
void GlobalPools::OnEnable() { engine::SceneManager::sceneLoaded.AddListener(this, &GlobalPools::OnSceneLoaded); }

void GlobalPools::OnDisable() { engine::SceneManager::sceneLoaded.RemoveListener(this, &GlobalPools::OnSceneLoaded); }

void GlobalPools::OnSceneLoaded(engine::Scene) { ResetAllPools(); }

// A kind without storeSpawnedInDictionary is skipped whole: its units stay out until they are
// released one by one. For the others, the handles are copied to a list first, because each
// release removes entries from the map being walked.
void GlobalPools::ResetAllPools() {
    ResetPools(sceneObjectPool);
    ResetPools(lootsPool);
    ResetPools(DamageTxtPool);
    ResetPools(infoBubblePool);
    ResetPools(particleSystemPool);
}

engine::Handle<engine::GameObject> GlobalPools::RequestSceneObjectUnit(const std::string& poolId) {
    return GetUnitSceneObject(sceneObjectPool, poolId);
}

// The false makes the shared request test CanRequest first and return null quietly when the pool
// is dry. An unknown id is still logged as an error, as the id is looked up before that test.
engine::Handle<engine::GameObject> GlobalPools::RequestSceneObjectUnitIfFree(const std::string& poolId) {
    return GetUnitComponent(sceneObjectPool, poolId, false);
}

// The result is dropped here, so a unit with no record shows up only as an error in the log.
void GlobalPools::ReleaseSceneObjectUnit(const engine::Handle<engine::GameObject>& unit) {
    ReleaseUnitSceneObject(sceneObjectPool, unit);
}

// Unlike a request, an unknown id gives null without logging. The pointer leads into poolHolders,
// so adding or removing holders after initialisation can leave it dangling, along with those in
// poolsDic. Units taken straight from the returned pool get no record here, so the release methods
// above won't recognise them.
NorvoKit::DynamicPool<engine::GameObject>* GlobalPools::GetSceneObjectPool(const std::string& poolId) {
    auto found = sceneObjectPool.poolsDic.find(poolId);
    return found == sceneObjectPool.poolsDic.end() ? nullptr : found->second;
}

engine::Handle<engine::Collider> GlobalPools::RequestLootUnit(const std::string& poolId) {
    return GetUnitCollider(lootsPool, poolId);
}

void GlobalPools::ReleaseLootUnit(const engine::Handle<engine::Collider>& unit) { ReleaseUnitCollider(lootsPool, unit); }

NorvoKit::DynamicPool<engine::Collider>* GlobalPools::GetLootPool(const std::string& poolId) {
    auto found = lootsPool.poolsDic.find(poolId);
    return found == lootsPool.poolsDic.end() ? nullptr : found->second;
}

engine::Handle<engine::WorldText> GlobalPools::RequestDamageTxtUnit(const std::string& poolId) {
    return GetUnitComponent(DamageTxtPool, poolId);
}

engine::Handle<engine::WorldText> GlobalPools::RequestDamageTxtUnitIfFree(const std::string& poolId) {
    return GetUnitComponent(DamageTxtPool, poolId, false);
}

// The record goes away with the release, so releasing the same text twice gives true, then false
// with an error.
bool GlobalPools::ReleaseDamageTxtUnit(const engine::Handle<engine::WorldText>& unit) {
    return ReleaseUnitComponent(DamageTxtPool, unit);
}

NorvoKit::DynamicPool<engine::WorldText>* GlobalPools::GetDamageTxtPool(const std::string& poolId) {
    auto found = DamageTxtPool.poolsDic.find(poolId);
    return found == DamageTxtPool.poolsDic.end() ? nullptr : found->second;
}

engine::Handle<InfoBubble> GlobalPools::RequestInfoBubbleUnit(const std::string& poolId) {
    return GetUnitComponent(infoBubblePool, poolId);
}

bool GlobalPools::ReleaseInfoBubbleUnit(const engine::Handle<InfoBubble>& unit) {
    return ReleaseUnitComponent(infoBubblePool, unit);
}

NorvoKit::DynamicPool<InfoBubble>* GlobalPools::GetInfoBubblePool(const std::string& poolId) {
    auto found = infoBubblePool.poolsDic.find(poolId);
    return found == infoBubblePool.poolsDic.end() ? nullptr : found->second;
}

engine::Handle<engine::ParticleSystem> GlobalPools::RequestParticleSystemUnit(const std::string& poolId) {
    return GetUnitComponent(particleSystemPool, poolId);
}

void GlobalPools::ReleaseParticleSystemUnit(const engine::Handle<engine::ParticleSystem>& unit) {
    ReleaseUnitComponent(particleSystemPool, unit);
}

NorvoKit::DynamicPool<engine::ParticleSystem>* GlobalPools::GetParticleSystemPool(const std::string& poolId) {
    auto found = particleSystemPool.poolsDic.find(poolId);
    return found == particleSystemPool.poolsDic.end() ? nullptr : found->second;
}

// The designer-facing types of each kind: the pool, its id record and the kind's data.
namespace {
// Generic over the unit type, so each kind differs only in T and in the registered name.
template <class T>
void DefineGlobalPool(engine::ClassBuilder<GlobalPools::GlobalPool<T>>& type, std::string name) {
    type.Name(std::move(name))
        .Field("id", &GlobalPools::GlobalPool<T>::id, "the id requests name; unique within the kind")
        .Field("pool", &GlobalPools::GlobalPool<T>::pool);
}
// Only the designer's settings are registered; the id table and the records are rebuilt or filled
// at run time. The store flag is read at initialisation, to prepare spare records, and again at
// each request, so units handed out while it is off are missed by a later reset.
template <class T>
void DefinePoolData(engine::ClassBuilder<GlobalPools::PoolData<T>>& type, std::string name) {
    type.Name(std::move(name))
        .Field("poolHolders", &GlobalPools::PoolData<T>::poolHolders, "the pools of this kind")
        .Field("storeSpawnedInDictionary", &GlobalPools::PoolData<T>::storeSpawnedInDictionary,
               "record handed-out units so that scene loads and level starts give them all back");
}
}  // namespace

// Each kind needs three registrations, for its pool, its holder with the id, and its data; a new
// kind has to be added to all three groups.
ENGINE_REGISTER(NorvoKit::DynamicPool<engine::GameObject>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.GameObject"); }
ENGINE_REGISTER(NorvoKit::DynamicPool<engine::Collider>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.Collider"); }
ENGINE_REGISTER(NorvoKit::DynamicPool<engine::WorldText>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.WorldText"); }
ENGINE_REGISTER(NorvoKit::DynamicPool<InfoBubble>) { NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.InfoBubble"); }
ENGINE_REGISTER(NorvoKit::DynamicPool<engine::ParticleSystem>) {
    NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.ParticleSystem");
}
ENGINE_REGISTER(GlobalPools::GlobalPool<engine::GameObject>) { DefineGlobalPool(type, "GlobalPools.GlobalPool.GameObject"); }
ENGINE_REGISTER(GlobalPools::GlobalPool<engine::Collider>) { DefineGlobalPool(type, "GlobalPools.GlobalPool.Collider"); }
ENGINE_REGISTER(GlobalPools::GlobalPool<engine::WorldText>) { DefineGlobalPool(type, "GlobalPools.GlobalPool.WorldText"); }
ENGINE_REGISTER(GlobalPools::GlobalPool<InfoBubble>) { DefineGlobalPool(type, "GlobalPools.GlobalPool.InfoBubble"); }
ENGINE_REGISTER(GlobalPools::GlobalPool<engine::ParticleSystem>) { DefineGlobalPool(type, "GlobalPools.GlobalPool.ParticleSystem"); }
ENGINE_REGISTER(GlobalPools::PoolData<engine::GameObject>) { DefinePoolData(type, "GlobalPools.PoolData.GameObject"); }
ENGINE_REGISTER(GlobalPools::PoolData<engine::Collider>) { DefinePoolData(type, "GlobalPools.PoolData.Collider"); }
ENGINE_REGISTER(GlobalPools::PoolData<engine::WorldText>) { DefinePoolData(type, "GlobalPools.PoolData.WorldText"); }
ENGINE_REGISTER(GlobalPools::PoolData<InfoBubble>) { DefinePoolData(type, "GlobalPools.PoolData.InfoBubble"); }
ENGINE_REGISTER(GlobalPools::PoolData<engine::ParticleSystem>) { DefinePoolData(type, "GlobalPools.PoolData.ParticleSystem"); }

// The level methods are registered by name so that a scene can wire them to its events; nothing in
// this class calls them.
ENGINE_REGISTER(GlobalPools) {
    type.Name("GlobalPools")
        .Base<engine::Component>()
        .Field("sceneObjectPool", &GlobalPools::sceneObjectPool, "general effects and props")
        .Field("lootsPool", &GlobalPools::lootsPool, "loot pickups; the collider is the unit")
        .Field("DamageTxtPool", &GlobalPools::DamageTxtPool, "damage numbers")
        .Field("infoBubblePool", &GlobalPools::infoBubblePool, "item info bubbles")
        .Field("particleSystemPool", &GlobalPools::particleSystemPool, "one-shot effects")
        .Method("ResetAllPools", &GlobalPools::ResetAllPools)
        .Method("OnLevelStarted", &GlobalPools::OnLevelStarted)
        .Method("OnLevelQuit", &GlobalPools::OnLevelQuit);
}

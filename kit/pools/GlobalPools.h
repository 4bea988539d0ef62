#pragma once
// GlobalPools: the shared pools of a scene, served by string id: general scene objects (props),
// loot pickups (the collider is the unit), damage-number texts, item info bubbles and one-shot
// particle effects. Each kind holds a
// designer list of pools, each under an id unique within its kind; the component initialises them
// all at creation. Units handed out are recorded with the id of their pool so that they can be
// given back without naming it, and a kind that stores its handed-out units gets them all back on
// every scene load (and when the level starts or is quit, wired in the scene).
//
// The first GlobalPools created is the Instance; later ones never replace it while it lives. One
// placed in the global managers group keeps its units across scenes. Faults (unknown ids, units
// that were never handed out) go to the engine log as errors and are otherwise ignored.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/scene/SceneManager.h"
#include "kit/pools/DynamicPool.h"
#include "kit/ui/widgets/InfoBubble.h"

class GlobalPools : public engine::Component {
public:
    // One designer-listed pool and its id.
    template <class T>
    struct GlobalPool {
        std::string id;
        NorvoKit::DynamicPool<T> pool;
    };

    // One kind of unit: its pools by id and the records of the units handed out.
    template <class T>
    struct PoolData {
        using Unit = typename NorvoKit::DynamicPool<T>::Unit;
        std::vector<GlobalPool<T>> poolHolders;
        // Filled at creation of the component from poolHolders.
        std::map<std::string, NorvoKit::DynamicPool<T>*, std::less<>> poolsDic;
        // The pool each handed-out unit came from (one of poolHolders' pools, as poolsDic lists
        // them), by the unit's object id: a release gives the unit straight back to it, with no
        // copy of the id at the request and no search by id at the release.
        std::unordered_map<uint64_t, NorvoKit::DynamicPool<T>*> requestedUnitPoolId;
        // Records taken out by releases, reused by the next requests, so that handing units out
        // allocates nothing once the pools are warm.
        std::vector<typename std::unordered_map<uint64_t, NorvoKit::DynamicPool<T>*>::node_type> spareRecords;
        // Also record handed-out units by their scene object, so that they can be given back in bulk.
        bool storeSpawnedInDictionary = false;
        // Those records, by the scene object's id, in the order handed out.
        std::map<uint64_t, Unit> requestedUnits;
        // Records of those taken out by releases, reused likewise.
        std::vector<typename std::map<uint64_t, Unit>::node_type> spareUnitRecords;
    };

    // The first live GlobalPools.
    static engine::Handle<GlobalPools> Instance;

    PoolData<engine::GameObject> sceneObjectPool;
    PoolData<engine::Collider> lootsPool;
    PoolData<engine::WorldText> DamageTxtPool;
    PoolData<InfoBubble> infoBubblePool;
    PoolData<engine::ParticleSystem> particleSystemPool;

    // Claims Instance when free and initialises every pool of every kind.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Requests take a unit from the pool with that id, switched on and left under its pool holder;
    // null (with an error for an unknown id) when none. Releases give a unit back to the pool it
    // came from, re-parented under its holder.
    engine::Handle<engine::GameObject> RequestSceneObjectUnit(const std::string& poolId);
    // As the request above, but a pool with no unit to give (and no room to grow) is not asked,
    // so it logs nothing: for the effects a dense fight asks for on every hit (blood, collect
    // sparks), of which it simply shows fewer while their pool is dry.
    engine::Handle<engine::GameObject> RequestSceneObjectUnitIfFree(const std::string& poolId);
    void ReleaseSceneObjectUnit(const engine::Handle<engine::GameObject>& unit);
    // The scene-object pool with that id, or null.
    NorvoKit::DynamicPool<engine::GameObject>* GetSceneObjectPool(const std::string& poolId);
    engine::Handle<engine::Collider> RequestLootUnit(const std::string& poolId);
    void ReleaseLootUnit(const engine::Handle<engine::Collider>& unit);
    NorvoKit::DynamicPool<engine::Collider>* GetLootPool(const std::string& poolId);
    engine::Handle<engine::WorldText> RequestDamageTxtUnit(const std::string& poolId);
    // A damage number, asking a dry pool nothing (as RequestSceneObjectUnitIfFree).
    engine::Handle<engine::WorldText> RequestDamageTxtUnitIfFree(const std::string& poolId);
    // False when the text came from no pool.
    bool ReleaseDamageTxtUnit(const engine::Handle<engine::WorldText>& unit);
    NorvoKit::DynamicPool<engine::WorldText>* GetDamageTxtPool(const std::string& poolId);
    engine::Handle<InfoBubble> RequestInfoBubbleUnit(const std::string& poolId);
    bool ReleaseInfoBubbleUnit(const engine::Handle<InfoBubble>& unit);
    NorvoKit::DynamicPool<InfoBubble>* GetInfoBubblePool(const std::string& poolId);
    engine::Handle<engine::ParticleSystem> RequestParticleSystemUnit(const std::string& poolId);
    void ReleaseParticleSystemUnit(const engine::Handle<engine::ParticleSystem>& unit);
    NorvoKit::DynamicPool<engine::ParticleSystem>* GetParticleSystemPool(const std::string& poolId);

    // Gives back every recorded unit of every kind that stores them, kind after kind.
    void ResetAllPools();
    void OnSceneLoaded(engine::Scene scene);
    // Designer-wired to the level's start and quit; each resets all pools.
    void OnLevelStarted() { ResetAllPools(); }
    void OnLevelQuit() { ResetAllPools(); }

    // The generic operations behind every kind, shared with LocalPools.
    template <class T>
    static typename PoolData<T>::Unit GetUnitComponent(PoolData<T>& data, std::string_view poolId,
                                                       bool askWhenDry = true);
    static engine::Handle<engine::GameObject> GetUnitSceneObject(PoolData<engine::GameObject>& data, std::string_view poolId) {
        return GetUnitComponent(data, poolId);
    }
    static engine::Handle<engine::Collider> GetUnitCollider(PoolData<engine::Collider>& data, std::string_view poolId) {
        return GetUnitComponent(data, poolId);
    }
    template <class T>
    static bool ReleaseUnitComponent(PoolData<T>& data, const typename PoolData<T>::Unit& unit);
    static bool ReleaseUnitSceneObject(PoolData<engine::GameObject>& data, const engine::Handle<engine::GameObject>& unit) {
        return ReleaseUnitComponent(data, unit);
    }
    static bool ReleaseUnitCollider(PoolData<engine::Collider>& data, const engine::Handle<engine::Collider>& unit) {
        return ReleaseUnitComponent(data, unit);
    }
    // The unit recorded for a scene object, or null (with an information line) when the data does
    // not store units or the object was not handed out.
    template <class T>
    static typename PoolData<T>::Unit GetSpawnedUnit(PoolData<T>& data, const engine::GameObject* sceneObject);

    // Initialises and registers the pools of one kind (called at creation).
    template <class T>
    static void InitializePools(PoolData<T>& data);
    // Gives back the recorded units of one kind.
    template <class T>
    static void ResetPools(PoolData<T>& data);

private:
    static uint64_t Key(engine::ObjectId id) { return (uint64_t{id.index} << 32) | id.generation; }
    static std::string Describe(const engine::Object* unit) { return unit ? unit->ToString() : std::string("null"); }
};

template <class T>
void GlobalPools::InitializePools(PoolData<T>& data) {
    data.poolsDic.clear();
    size_t units = 0;
    for (GlobalPool<T>& holder : data.poolHolders) {
        holder.pool.Initialize();
        data.poolsDic[holder.id] = &holder.pool;
        units += static_cast<size_t>(std::max(holder.pool.sizeLimit, holder.pool.curPoolMaxSize));
    }
    // Records for every unit the pools can have out at once (an unlimited pool: the units it holds
    // now), made before play: handing out more units at once than ever before would otherwise make
    // a record, and grow the tables, in the middle of a fight.
    data.requestedUnitPoolId.reserve(units);
    data.spareRecords.reserve(units);
    for (uint64_t key = ~uint64_t{0}; data.requestedUnitPoolId.size() + data.spareRecords.size() < units; --key) {
        auto [record, made] = data.requestedUnitPoolId.try_emplace(key);
        if (made) data.spareRecords.push_back(data.requestedUnitPoolId.extract(record));
    }
    if (!data.storeSpawnedInDictionary) return;
    data.spareUnitRecords.reserve(units);
    for (uint64_t key = ~uint64_t{0}; data.requestedUnits.size() + data.spareUnitRecords.size() < units; --key) {
        auto [record, made] = data.requestedUnits.try_emplace(key);
        if (made) data.spareUnitRecords.push_back(data.requestedUnits.extract(record));
    }
}

template <class T>
typename GlobalPools::PoolData<T>::Unit GlobalPools::GetUnitComponent(PoolData<T>& data, std::string_view poolId,
                                                                      bool askWhenDry) {
    auto found = data.poolsDic.find(poolId);
    if (found == data.poolsDic.end()) {
        engine::Log::Error("ID : " + std::string(poolId) + " can't be found!");
        return {};
    }
    NorvoKit::DynamicPool<T>* pool = found->second;
    if (!askWhenDry && !pool->CanRequest()) return {};
    auto unit = pool->RequestUnit(nullptr, true, false);
    if (!unit) return {};
    const uint64_t key = Key(unit.Id());
    if (auto recorded = data.requestedUnitPoolId.find(key); recorded != data.requestedUnitPoolId.end()) {
        recorded->second = pool;
    } else if (!data.spareRecords.empty()) {
        auto record = std::move(data.spareRecords.back());
        data.spareRecords.pop_back();
        record.key() = key;
        record.mapped() = pool;
        data.requestedUnitPoolId.insert(std::move(record));
    } else {
        data.requestedUnitPoolId.emplace(key, pool);
    }
    if (data.storeSpawnedInDictionary)
        if (engine::GameObject* o = NorvoKit::DynamicPool<T>::GetUnitSceneObject(unit)) {
            const uint64_t objectKey = Key(o->Id());
            if (auto entry = data.requestedUnits.find(objectKey); entry != data.requestedUnits.end()) {
                entry->second = unit;
            } else if (!data.spareUnitRecords.empty()) {
                auto record = std::move(data.spareUnitRecords.back());
                data.spareUnitRecords.pop_back();
                record.key() = objectKey;
                record.mapped() = unit;
                data.requestedUnits.insert(std::move(record));
            } else {
                data.requestedUnits.emplace(objectKey, unit);
            }
        }
    return unit;
}

template <class T>
bool GlobalPools::ReleaseUnitComponent(PoolData<T>& data, const typename PoolData<T>::Unit& unit) {
    auto recorded = data.requestedUnitPoolId.find(Key(unit.Id()));
    if (recorded == data.requestedUnitPoolId.end()) {
        engine::Log::Error("Unit " + Describe(unit.Get()) + " wasn't spawned before!");
        return false;
    }
    NorvoKit::DynamicPool<T>* pool = recorded->second;
    // The scene object is looked up before the release: a unit destroyed with its scene still
    // leaves its record behind under the object id taken when it was handed out.
    if (data.storeSpawnedInDictionary) {
        // A live unit's record sits under its object's id; only a destroyed unit's is searched for.
        engine::GameObject* o = NorvoKit::DynamicPool<T>::GetUnitSceneObject(unit);
        auto entry = o ? data.requestedUnits.find(Key(o->Id())) : data.requestedUnits.end();
        if (entry != data.requestedUnits.end() && entry->second == unit)
            data.spareUnitRecords.push_back(data.requestedUnits.extract(entry));
        else
            std::erase_if(data.requestedUnits, [&](const auto& e) { return e.second == unit; });
    }
    pool->ReleaseUnit(unit, true);
    // Looked up again: the release's callbacks may have requested units and moved the records.
    if (auto record = data.requestedUnitPoolId.extract(Key(unit.Id()))) data.spareRecords.push_back(std::move(record));
    return true;
}

template <class T>
typename GlobalPools::PoolData<T>::Unit GlobalPools::GetSpawnedUnit(PoolData<T>& data, const engine::GameObject* sceneObject) {
    if (!data.storeSpawnedInDictionary) {
        engine::Log::Info("The pool data doesn't allow storing requested units.");
        return {};
    }
    auto found = sceneObject ? data.requestedUnits.find(Key(sceneObject->Id())) : data.requestedUnits.end();
    if (found == data.requestedUnits.end()) {
        engine::Log::Info("The unit you're looking for wasn't requested before.");
        return {};
    }
    return found->second;
}

template <class T>
void GlobalPools::ResetPools(PoolData<T>& data) {
    if (!data.storeSpawnedInDictionary) return;
    std::vector<typename PoolData<T>::Unit> units;
    units.reserve(data.requestedUnits.size());
    for (auto& [key, unit] : data.requestedUnits) units.push_back(unit);
    for (auto& unit : units) ReleaseUnitComponent(data, unit);
}

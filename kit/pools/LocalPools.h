#pragma once
// LocalPools: pools of one scene by string id, of the same form as GlobalPools but never kept
// across scenes: general scene objects. The first LocalPools created is the Instance while it
// lives. Each scene load gives back every recorded unit of a kind that stores them.

#include "kit/pools/GlobalPools.h"

class LocalPools : public engine::Component {
public:
    template <class T>
    using LocalPool = GlobalPools::GlobalPool<T>;
    template <class T>
    using PoolData = GlobalPools::PoolData<T>;

    static engine::Handle<LocalPools> Instance;

    PoolData<engine::GameObject> sceneObjectPool;

    // Claims Instance when free and initialises every pool.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // A unit of the pool with that id, switched on under its holder; null (with an error for an
    // unknown id) when none.
    engine::Handle<engine::GameObject> RequestSceneObjectUnit(const std::string& poolId);
    // Gives a unit back to the pool it came from.
    void ReleaseSceneObjectUnit(const engine::Handle<engine::GameObject>& unit);
    void ResetAllPools();
    void OnSceneLoaded(engine::Scene scene);
    void OnLevelStarted() { ResetAllPools(); }
    void OnLevelQuit() { ResetAllPools(); }
};

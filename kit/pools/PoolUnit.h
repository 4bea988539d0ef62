#pragma once
// PoolUnit and LocalPoolUnit: put on a pooled object so that it can give itself back (from its
// own code, or wired to an event such as an effect's end) to the shared pools it came from.

#include "engine/core/Component.h"
#include "kit/pools/GlobalPools.h"
#include "kit/pools/LocalPools.h"

class PoolUnit : public engine::Component {
public:
    // The pools to give back to: GlobalPools::Instance when the component first runs.
    engine::Handle<GlobalPools> globalPools;

    void Awake() override;
    // Gives this object back to the scene-object kind of the global pools.
    virtual void Release();
};

// A pooled one-shot effect: gives its particle system back to the global pools.
class PoolParticleSystemUnit : public PoolUnit {
public:
    // Its own particle system, found at creation.
    engine::Handle<engine::ParticleSystem> particleSystem;

    void Awake() override;
    void Release() override;
};

class LocalPoolUnit : public engine::Component {
public:
    // LocalPools::Instance when the component first runs.
    engine::Handle<LocalPools> localPools;

    void Awake() override;
    // Gives this object back to the scene-object kind of the local pools.
    void Release();
};

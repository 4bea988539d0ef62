/*
 * Lets a pooled object return itself without its caller knowing the pools. Each component takes
 * the pools' Instance in Awake, and Release passes the object, or its particle system, to the
 * matching release method. With no pools to be found, the object stays as it is and an error is
 * logged.
 */
#include "kit/pools/PoolUnit.h"

#include "engine/core/Log.h"

void PoolUnit::Awake() { globalPools = GlobalPools::Instance; }

void PoolUnit::Release() {
    // The handle is still empty when this Awake ran before the pools claimed Instance, so it is
    // looked up once more.
    if (!globalPools) globalPools = GlobalPools::Instance;
    if (GlobalPools* pools = globalPools.Get()) pools->ReleaseSceneObjectUnit(GetGameObject());
    else engine::Log::Error("There are no global pools to give " + GetGameObject()->ToString() + " back to.");
}

void PoolParticleSystemUnit::Awake() {
    PoolUnit::Awake();
    particleSystem = GetComponent<engine::ParticleSystem>();
}

// Replaces the base Release without calling it, so the effect goes back once, by its particle
// system.
void PoolParticleSystemUnit::Release() {
    if (!globalPools) globalPools = GlobalPools::Instance;
    if (GlobalPools* pools = globalPools.Get()) pools->ReleaseParticleSystemUnit(particleSystem);
    else engine::Log::Error("There are no global pools to give " + GetGameObject()->ToString() + " back to.");
}

void LocalPoolUnit::Awake() { localPools = LocalPools::Instance; }

void LocalPoolUnit::Release() {
    if (!localPools) localPools = LocalPools::Instance;
    if (LocalPools* pools = localPools.Get()) pools->ReleaseSceneObjectUnit(GetGameObject());
    else engine::Log::Error("There are no local pools to give " + GetGameObject()->ToString() + " back to.");
}

ENGINE_REGISTER(PoolUnit) { type.Name("PoolUnit").Base<engine::Component>().Method("Release", &PoolUnit::Release); }
// Release is registered on the base alone; being virtual, it reaches this class's override from
// there.
ENGINE_REGISTER(PoolParticleSystemUnit) { type.Name("PoolParticleSystemUnit").Base<PoolUnit>(); }
ENGINE_REGISTER(LocalPoolUnit) {
    type.Name("LocalPoolUnit").Base<engine::Component>().Method("Release", &LocalPoolUnit::Release);
}

/*
 * Adds up time for each entry while active, and offers a separate routine that grows an object to
 * full size. FixedUpdate is the one place here that advances the timers, and no method here resets
 * them. ScaleUp shares no state with them.
 */
#include "rewards/loot/LootSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/time/Time.h"

void LootSpawner::FixedUpdate() {
    // Switching off freezes the timers without clearing them, so counting resumes from the old
    // values.
    if (!isActive) return;
    for (SpawnEntry& e : spawned) e.Timer += engine::Time::FixedDeltaTime();
}

engine::Routine LootSpawner::ScaleUp(engine::Handle<engine::Transform> object) {
    const double begin = engine::Time::TimeAsDouble();
    constexpr float kDuration = 0.3f;
    // The handle is resolved again each frame, so the routine ends quietly if the object goes away
    // during a wait.
    while (engine::Transform* t = object.Get()) {
        const float p = static_cast<float>(engine::Time::TimeAsDouble() - begin) / kDuration;
        if (p >= 1) {
            // A late frame would overshoot, as 0.33 s gives p = 1.1, so the end size is set
            // exactly. At 0.15 s the object is at half size.
            t->SetLocalScale(engine::Vector3::One());
            break;
        }
        t->SetLocalScale(engine::Vector3::One() * p);
        co_await engine::NextFrame{};
    }
}

ENGINE_REGISTER(LootSpawner::SpawnEntry) {
    using E = LootSpawner::SpawnEntry;
    type.Name("LootSpawner.SpawnEntry")
        .Field("DurationRange", &E::DurationRange, "seconds between spawns")
        .Field("GlobalPoolId", &E::GlobalPoolId, "the loot pool it would spawn from")
        .Field("NextOnPickup", &E::NextOnPickup, "the next spawn waits for a pickup")
        .Field("Timer", &E::Timer, "seconds counted while active")
        .Field("SpawnLocked", &E::SpawnLocked, "no spawn while set");
}

ENGINE_REGISTER(LootSpawner) {
    using L = LootSpawner;
    type.Name("LootSpawner")
        .Base<engine::Component>()
        .Field("activeByDefault", &L::activeByDefault, "counting from the start")
        .Field("spawnRadius", &L::spawnRadius, "radius of the spawn area")
        .Field("spawned", &L::spawned, "the kinds it would spawn")
        .Field("NavMeshAreaMask", &L::NavMeshAreaMask, "navigation area mask of spawn points")
        .Method("SetActive", &L::SetActive)
        .Method("Spawn", &L::Spawn);
}

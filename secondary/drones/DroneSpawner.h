#pragma once
// DroneSpawner: the run's companion drones. The saved number `drones` is how many the hero has:
// one drone per unit of it (rounded up) comes out at the level's start and one more at each
// addition to it, whatever the amount added. A drone comes out of the hatch (its doors swing or
// shrink open), slides 2 units out and joins the active drones, draining its battery only while a
// wave is fought. A drone that dies falls, lies 3 s, sinks into the ground and goes back to the
// pool; `drones` loses 1 then, except for the extra drones the rewarded offer gives, which never
// counted in it. On focus loss during an active run the active batteries are written to "Drones_b".

#include <unordered_set>
#include <vector>

#include "kit/audio/SFXClip.h"
#include "kit/core/ResettableAsset.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/pools/DynamicPool.h"
#include "secondary/drones/Drone.h"

enum class DroneHatchAnimationType { Rotation = 0, Scale = 1 };
enum class DroneSpawnDirection { Horizontal = 0, Vertical = 1 };

class DroneSpawner : public ResettableComponent {
public:
    static constexpr float kSlideDuration = 0.75f;
    static constexpr float kSlideDistance = 2;
    static constexpr float kOpenDuration = 0.75f;
    static constexpr float kCloseDuration = 0.5f;
    static constexpr float kLieDuration = 3;
    static constexpr float kSinkDuration = 1;
    static constexpr float kSinkHeight = -2;
    static constexpr const char* kBatteriesKey = "Drones_b";

    DroneHatchAnimationType hatchAnimationType = DroneHatchAnimationType::Rotation;
    DroneSpawnDirection droneSpawnDirection = DroneSpawnDirection::Horizontal;
    engine::Handle<NorvoKit::ScriptableFloat> drones;
    NorvoKit::DynamicPool<Drone> pool;
    engine::Handle<engine::Transform> spawnPoint;
    engine::Handle<engine::Transform> doorUp;
    engine::Handle<engine::Transform> doorDown;
    std::vector<engine::Vector3> offsets;
    std::vector<NorvoKit::SFXClip> droneSpawnSFXs;
    engine::Event<> OnDroneSpawned;
    // Run time.
    int curOffsetIndex = 0;
    std::vector<engine::Handle<Drone>> activeDrones;
    bool waveActie = false;
    engine::RoutineHandle openingDoorEnum;
    std::string prefs_dronesBattery = kBatteriesKey;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDataReset() override;
    void Clear();

    void Spawn() { Spawn(1); }
    void Spawn(float batteryLife);
    // A drone the rewarded offer gives: not counted in `drones`, so its death takes nothing off.
    void SpawnExtra();
    void OnWaveStarted(int wave);
    void OnWaveCompleted(int wave);
    // What focus loss writes: the active batteries in the invariant form, joined by ",".
    std::string BatteriesText() const;
    bool IsExtra(const Drone* drone) const;

private:
    Drone* SpawnDrone(float batteryLife);
    void OnDronesAdded(int amount);
    void OnDroneDeath(Drone* drone);
    void OnFocusChanged(bool hasFocus);
    engine::Routine SlidingOut(engine::Handle<Drone> drone);
    engine::Routine Doors();
    engine::Routine Releasing(engine::Handle<Drone> drone);

    engine::Handle<NorvoKit::ScriptableFloat> listenedDrones_;
    engine::ListenerId addListener_ = 0;
    engine::ListenerId focusListener_ = 0;
    std::unordered_set<uint64_t> listenedDrones;
    std::unordered_set<uint64_t> extraDrones_;
};

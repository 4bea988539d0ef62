/*
 * Takes drones from a pool, slides them out through the hatch, passes the wave state on to their
 * batteries and brings the dead ones back. A drone enters activeDrones only at the end of its
 * slide and leaves it once it has sunk, so wave events and the battery save cover just the drones
 * in that list. The saved drone number drives spawning at the start and on each addition, and a
 * loss lowers it, except for extra drones. The longer steps are routines that hold handles and
 * look the drone up again after waits, since it may be gone by then.
 */
#include "secondary/drones/DroneSpawner.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/data/Registry.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/text/Format.h"
#include "engine/time/Time.h"
#include "kit/audio/SFXPlayer.h"
#include "kit/tween/MotionEquations.h"
#include "level/run/LevelManager.h"
#include "secondary/framework/SecondaryWeaponMeter.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {
// Index and generation together tell an object from a later one in the same slot: index 3,
// generation 2 gives 0x300000002.
uint64_t Key(const engine::Object* o) { return (uint64_t{o->Id().index} << 32) | o->Id().generation; }
float Now() { return engine::Time::TimeSinceStart(); }
}  // namespace

void DroneSpawner::Awake() {
    pool.Initialize();
    NorvoKit::ScriptableFloat* count = drones.Get();
    const float have = count ? count->GetValue() : 0.0f;
    // A fraction counts as one more drone: 2.5 spawns three, for i = 0, 1 and 2. These start with
    // a full battery and don't pass through OnDronesAdded.
    for (int i = 0; static_cast<float>(i) < have; ++i) Spawn(1);
}

void DroneSpawner::OnEnable() {
    if (NorvoKit::ScriptableFloat* count = drones.Get()) {
        listenedDrones_ = drones;
        addListener_ = count->OnAdd.AddListener(this, &DroneSpawner::OnDronesAdded);
    }
    focusListener_ = engine::Application::focusChanged.AddListener(this, &DroneSpawner::OnFocusChanged);
}

void DroneSpawner::OnDisable() {
    // The listener comes off the value it was put on, which drones may no longer point to.
    if (NorvoKit::ScriptableFloat* count = listenedDrones_.Get()) count->OnAdd.RemoveListener(addListener_);
    listenedDrones_.Reset();
    addListener_ = 0;
    engine::Application::focusChanged.RemoveListener(focusListener_);
    focusListener_ = 0;
}

void DroneSpawner::OnDataReset() { engine::PlayerPrefs::DeleteKey(prefs_dronesBattery); }

void DroneSpawner::Clear() { engine::PlayerPrefs::DeleteKey(prefs_dronesBattery); }

void DroneSpawner::OnDronesAdded(int amount) {
    (void)amount;  // one drone per addition, whatever it added
    Spawn(1);
}

void DroneSpawner::Spawn(float batteryLife) { SpawnDrone(batteryLife); }

void DroneSpawner::SpawnExtra() {
    if (Drone* drone = SpawnDrone(1)) extraDrones_.insert(Key(drone));
}

bool DroneSpawner::IsExtra(const Drone* drone) const { return drone && extraDrones_.count(Key(drone)) > 0; }

Drone* DroneSpawner::SpawnDrone(float batteryLife) {
    SecondaryWeaponMeterScope scope;
    engine::Handle<Drone> unit = pool.RequestUnit(nullptr, true, false);
    Drone* drone = unit.Get();
    if (!drone) return nullptr;
    drone->Initialize(batteryLife);
    if (engine::Transform* at = spawnPoint.Get()) drone->GetTransform()->SetPositionAndRotation(at->Position(), at->Rotation());
    // While this is set the drone's own Update and LateUpdate return early, so following doesn't
    // pull against SlidingOut and the battery isn't tested yet.
    drone->isDeploying = true;
    if (!offsets.empty()) {
        // Offsets go round in turn: with three of them the fourth drone gets the first again.
        drone->targetOffset = offsets[static_cast<size_t>(curOffsetIndex)];
        curOffsetIndex = (curOffsetIndex + 1) % static_cast<int>(offsets.size());
    }
    StartRoutine(SlidingOut(unit));
    if (openingDoorEnum.IsValid()) StopRoutine(openingDoorEnum);
    openingDoorEnum = StartRoutine(Doors());
    for (const NorvoKit::SFXClip& sfx : droneSpawnSFXs)
        if (sfx.Clip().IsSet()) NorvoKit::SFXPlayer::Play(sfx, false);
    // The pool hands out the same objects again, and OnDeath keeps its listener between lives.
    // Adding it only on first sight keeps one death from starting Releasing twice.
    if (listenedDrones.insert(Key(drone)).second) drone->OnDeath.AddListener(this, &DroneSpawner::OnDroneDeath);
    OnDroneSpawned.Invoke();
    return drone;
}

engine::Routine DroneSpawner::SlidingOut(engine::Handle<Drone> unit) {
    Drone* drone = unit.Get();
    if (!drone) co_return;
    const Vector3 from = drone->GetTransform()->Position();
    const Vector3 way = droneSpawnDirection == DroneSpawnDirection::Horizontal ? drone->GetTransform()->Forward()
                                                                              : drone->GetTransform()->Up();
    const Vector3 to = from + way * kSlideDistance;
    const float t0 = Now();
    while (Now() < t0 + kSlideDuration) {
        if (Drone* d = unit.Get()) d->GetTransform()->SetPosition(Vector3::Lerp(from, to, (Now() - t0) / kSlideDuration));
        co_await engine::NextFrame{};
    }
    drone = unit.Get();
    if (!drone) co_return;
    drone->GetTransform()->SetPosition(to);
    drone->isDeploying = false;
    // The drone missed any wave event during its slide, as it was not yet in activeDrones, so it
    // takes the current state here: in a wave it drains at once, otherwise it holds.
    drone->ChangeDrainingHoldState(!waveActie);
    activeDrones.push_back(unit);
}

engine::Routine DroneSpawner::Doors() {
    engine::Transform* up = doorUp.Get();
    engine::Transform* down = doorDown.Get();
    // Without both doors there is nothing to animate; the drone's slide runs on its own and
    // doesn't wait for the hatch.
    if (!up || !down) {
        openingDoorEnum = {};
        co_return;
    }
    if (hatchAnimationType == DroneHatchAnimationType::Rotation) {
        const Quaternion upStart = up->LocalRotation(), downStart = down->LocalRotation();
        const Quaternion upOpen = upStart * Quaternion::Euler(120, 0, 0), downOpen = downStart * Quaternion::Euler(-120, 0, 0);
        float t0 = Now();
        while (Now() < t0 + kOpenDuration) {
            // The elastic ease swings past 1 before settling, and the unclamped blend lets the
            // doors show it by opening beyond 120 degrees for a moment.
            const float e = NorvoKit::MotionEquations::EaseOutElastic((Now() - t0) / kOpenDuration, 0.3f);
            up->SetLocalRotation(Quaternion::LerpUnclamped(upStart, upOpen, e));
            down->SetLocalRotation(Quaternion::LerpUnclamped(downStart, downOpen, e));
            co_await engine::NextFrame{};
        }
        t0 = Now();
        while (Now() < t0 + kCloseDuration) {
            const float e = NorvoKit::MotionEquations::EaseIn((Now() - t0) / kCloseDuration, 2);
            up->SetLocalRotation(Quaternion::LerpUnclamped(upOpen, upStart, e));
            down->SetLocalRotation(Quaternion::LerpUnclamped(downOpen, downStart, e));
            co_await engine::NextFrame{};
        }
        // The loop ends on a time test, so its last step falls short of the end pose; this sets it
        // exactly.
        up->SetLocalRotation(upStart);
        down->SetLocalRotation(downStart);
    } else if (hatchAnimationType == DroneHatchAnimationType::Scale) {
        const Vector3 s0 = up->LocalScale();
        // Only y shrinks to 0, so the doors fold flat and keep their width and depth.
        const Vector3 open(s0.x, 0, s0.z);
        float t0 = Now();
        while (Now() < t0 + kOpenDuration) {
            const float e = NorvoKit::MotionEquations::EaseOutElastic((Now() - t0) / kOpenDuration, 0.3f);
            up->SetLocalScale(Vector3::Lerp(s0, open, e));
            down->SetLocalScale(Vector3::Lerp(s0, open, e));
            co_await engine::NextFrame{};
        }
        t0 = Now();
        while (Now() < t0 + kCloseDuration) {
            const float e = NorvoKit::MotionEquations::EaseIn((Now() - t0) / kCloseDuration, 2);
            up->SetLocalScale(Vector3::Lerp(open, s0, e));
            down->SetLocalScale(Vector3::Lerp(open, s0, e));
            co_await engine::NextFrame{};
        }
        up->SetLocalScale(s0);
        down->SetLocalScale(s0);
    }
    openingDoorEnum = {};
}

void DroneSpawner::OnDroneDeath(Drone* drone) { StartRoutine(Releasing(engine::Handle<Drone>(drone))); }

// Leaves the wreck lying for a while, sinks it straight down, and only then gives it back to the
// pool.
engine::Routine DroneSpawner::Releasing(engine::Handle<Drone> unit) {
    co_await engine::WaitForSeconds(kLieDuration);
    Drone* drone = unit.Get();
    if (!drone) co_return;
    // Physics must let go before the position is written each frame, or gravity and contacts would
    // work against the sinking.
    if (engine::Rigidbody* rb = drone->GetRigidbody()) rb->SetKinematic(true);
    const Vector3 from = drone->GetTransform()->Position();
    const Vector3 to(from.x, kSinkHeight, from.z);
    const float t0 = Now();
    while (Now() < t0 + kSinkDuration) {
        if (Drone* d = unit.Get()) d->GetTransform()->SetPosition(Vector3::Lerp(from, to, (Now() - t0) / kSinkDuration));
        co_await engine::NextFrame{};
    }
    drone = unit.Get();
    if (!drone) co_return;
    pool.ReleaseUnit(unit, true);
    for (size_t i = 0; i < activeDrones.size(); ++i)
        if (activeDrones[i] == unit) {
            activeDrones.erase(activeDrones.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    // Extra drones never counted in the number, so their loss takes nothing off it.
    if (extraDrones_.erase(Key(drone)) > 0) co_return;
    if (NorvoKit::ScriptableFloat* count = drones.Get()) count->Deduct(1, false);
}

void DroneSpawner::OnWaveStarted(int wave) {
    (void)wave;
    for (const engine::Handle<Drone>& d : activeDrones)
        if (Drone* drone = d.Get()) drone->ChangeDrainingHoldState(false);
    // A drone finishing its slide later reads this flag instead of the event. Dead drones still in
    // the list only change bar colour, as Update drains none but the living.
    waveActie = true;
}

void DroneSpawner::OnWaveCompleted(int wave) {
    (void)wave;
    for (const engine::Handle<Drone>& d : activeDrones)
        if (Drone* drone = d.Get()) drone->ChangeDrainingHoldState(true);
    waveActie = false;
}

std::string DroneSpawner::BatteriesText() const {
    std::string text;
    bool first = true;
    for (const engine::Handle<Drone>& d : activeDrones) {
        const Drone* drone = d.Get();
        // Gone drones are skipped, so the comma depends on the first one written, not on the
        // index; with none left the text is empty.
        if (!drone) continue;
        if (!first) text += ",";
        first = false;
        text += engine::ToString(drone->BatteryLife());
    }
    return text;
}

void DroneSpawner::OnFocusChanged(bool hasFocus) {
    if (hasFocus) return;
    LevelManager* hub = LevelManager::Instance.Get();
    // Outside an active run nothing is written, so an earlier save stays as it was.
    if (!hub || hub->runState != RunState::Active) return;
    engine::PlayerPrefs::SetString(prefs_dronesBattery, BatteriesText());
}

// Spawn is overloaded, so the cast below picks the form without arguments; the one taking a
// battery level is not registered.
ENGINE_REGISTER(DroneSpawner) {
    engine::Registry::DefineEnum<DroneHatchAnimationType>("DroneHatchAnimationType", {{"Rotation", 0}, {"Scale", 1}});
    engine::Registry::DefineEnum<DroneSpawnDirection>("DroneSpawnDirection", {{"Horizontal", 0}, {"Vertical", 1}});
    using T = DroneSpawner;
    type.Name("DroneSpawner")
        .Base<ResettableComponent>()
        .Field("hatchAnimationType", &T::hatchAnimationType, "how the hatch doors open")
        .Field("droneSpawnDirection", &T::droneSpawnDirection, "which way a new drone slides out")
        .Field("drones", &T::drones, "the saved number of drones the hero has")
        .Field("pool", &T::pool, "the drones")
        .Field("spawnPoint", &T::spawnPoint, "where a new drone starts")
        .Field("doorUp", &T::doorUp, "")
        .Field("doorDown", &T::doorDown, "")
        .Field("offsets", &T::offsets, "each drone's fixed offset from the hero, handed out in turn")
        .Field("droneSpawnSFXs", &T::droneSpawnSFXs, "sounds played together at each spawn")
        .Event("OnDroneSpawned", &T::OnDroneSpawned)
        .Method("Spawn", static_cast<void (T::*)()>(&T::Spawn))
        .Method("OnWaveStarted", &T::OnWaveStarted)
        .Method("OnWaveCompleted", &T::OnWaveCompleted)
        .Method("Clear", &T::Clear);
}

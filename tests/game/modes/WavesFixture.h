#pragma once
// A headless wave level: the standard level rig (hero, camera, HUD, hub), a navigation floor, the
// live-enemy registry, two spawn points, a pool holder with a grunt and a runner, a shot camera,
// and a WavesHandler whose waves and extra fields each test writes as JSON.

#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/progression/ProgressManager.h"
#include "level/enemies/EnemiesTracker.h"
#include "level/modes/WavesHandler.h"
#include "tests/game/run/LevelFixture.h"

namespace wavestest {

inline std::string Unit(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [
      {"type": "Engine.NavMeshAgent"}, {"type": "Engine.SphereCollider", "radius": 0.5}, {"type": "Engine.Animator"},
      {"type": "HealthyTarget", "maxHealth": 30, "flashOnDamage": false, "hasGotHitAnimation": false},
      {"type": "NorvoKit.NavCharacterMotor"}, {"type": "Enemy"}]})";
}

// A burst of `qty` units of pool `pool` at spawn point A or B after `delay` seconds.
inline std::string Burst(int pool, int qty, float delay = 0, const char* point = "SpawnA") {
    return R"({"SpawnPoint": ")" + std::string(point) + R"(", "SpawnRadius": 1, "SpawnDelay": )" + std::to_string(delay) +
           R"(, "Spawned": [{"PoolIndex": )" + std::to_string(pool) + R"(, "Qty": )" + std::to_string(qty) + "}]}";
}
inline std::string Group(const std::string& bursts, int activation = 0) {
    return R"({"ActivationCount": )" + std::to_string(activation) + R"(, "SpawnBursts": [)" + bursts + "]}";
}
inline std::string Wave(const std::string& groups, float delay = 0) {
    return R"({"StartDelay": )" + std::to_string(delay) + R"(, "SpawnGroups": [)" + groups + "]}";
}

class WavesTest : public gametest::LevelTest {
protected:
    WavesTest() {
        EnemiesTracker::UnregisterAllLiveEnemy();
        engine::Application::ResetForTests();
        for (const char* name : {"Waves", "Arena", "MinutesAll", "Minutes1", "Minutes2"})
            rt.WriteResource(std::string("Run/") + name + ".asset.json", R"({"type": "NorvoKit.ScriptableFloat"})");
    }
    ~WavesTest() override {
        EnemiesTracker::UnregisterAllLiveEnemy();
        engine::Application::ResetForTests();
    }

    // Opens the level with these waves (a JSON list without brackets) and director fields, and
    // any further scene objects (a JSON list without brackets, placed after the director).
    void OpenWaves(const std::string& waves, const std::string& extra = "", const std::string& moreObjects = "") {
        waves_ = waves;
        extra_ = extra;
        OpenLevel(std::string(gametest::kHero) + "," + gametest::kCameraRig + "," + gametest::kHudCanvas + "," + HubObject() +
                  R"(,
          {"name": "Floor", "components": [{"type": "Engine.NavSurface", "area": 0, "size": [40, 0, 40]}]},
          {"name": "Registry", "components": [{"type": "EnemiesTracker"}]},
          {"name": "SpawnA", "position": [6, 0, 0]}, {"name": "SpawnB", "position": [-6, 0, 0]},
          {"name": "ShotCam", "active": false, "components": [{"type": "Engine.VirtualCamera"}]},
          {"name": "Pool", "children": [)" + Unit("Grunt") + "," + Unit("Runner") + R"(]},
          {"name": "Director", "components": [{"type": "WavesHandler", "deadReleaseDelay": 0.5,
            "waveCompletedCam": "ShotCam", "waveCompletedCinematicDuration": 1,
            "pools": [{"pool": ["Pool/Grunt"], "poolHolder": "Pool"}, {"pool": ["Pool/Runner"], "poolHolder": "Pool"}],
            "totalMonstersKilledSF": "Run/Kills", "totalCompletedWavesSF": "Run/Waves",
            "currentArenaIndexSF": "Run/Arena", "totalPlayedMinutesArenaF": "Run/MinutesAll",
            "totalPlayedMinutesArenasSFs": ["Run/Minutes1", "Run/Minutes2"], "spawnWaves": [)" +
                  waves + "]" + extra + "}]}" + (moreObjects.empty() ? "" : "," + moreObjects));
    }
    // Loads the same level again, as a player reopening the game after it was cut off.
    void Restart() {
        NorvoKit::ProgressManager::LoadLevel(1);
        rt.Frames(2);
    }

    static WavesHandler* Director() { return WavesHandler::Instance.Get(); }
    // The director's live units, in the order they joined.
    static std::vector<Enemy*> Live() {
        std::vector<Enemy*> out;
        for (auto& [unit, data] : Director()->spawnedPools)
            if (unit.Get()) out.push_back(unit.Get());
        return out;
    }
    static void Kill(Enemy* e) { e->GetHealthyTarget()->TakeDamage(1000, true, false); }
    // Kills every live unit, one frame apart.
    void KillAll() {
        for (Enemy* e : Live()) {
            Kill(e);
            rt.Frames(1);
        }
    }
    static NorvoKit::Healthy* Hero() { return LevelManager::PlayerHealthy(); }

    std::string waves_, extra_;
};

}  // namespace wavestest

#pragma once
// A headless level: a build of splash, home and one level scene written from inline JSON, level
// progression on, the saved numbers of a run (active round, runs, deaths, luck) as assets, and
// the hub's process-wide references put back between tests.

#include <string>

#include "combat/health/HealthyTarget.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "kit/ui/input/Joystick.h"
#include "level/run/CameraShaker.h"
#include "level/run/LevelManager.h"
#include "tests/kit/progression/ProgressionFixture.h"

namespace gametest {

inline void ResetLevelHub() {
    LevelManager::Instance.Reset();
    LevelManager::OnLevelConcluded.RemoveAllListeners();
    LevelManager::mainCamera.Reset();
    LevelManager::playerMotor.Reset();
    LevelManager::player.Reset();
    LevelManager::playerHealthy.Reset();
    LevelManager::playerAttacker.Reset();
    LevelManager::cameraShaker.Reset();
    LevelManager::gameplayCanvases.clear();
    LevelManager::isFirstRound = false;
    LevelManager::isLevelOnHold = false;
}

// The hero object as a level places it (motor, Player, health, weapon holder on one object).
constexpr const char* kHero = R"({"name": "Hero", "layer": 8, "components": [
  {"type": "NorvoKit.PlayerMotor"}, {"type": "Player"}, {"type": "CharacterAttacker"},
  {"type": "HealthyTarget", "maxHealth": 100, "flashOnDamage": false}]})";
constexpr const char* kCameraRig = R"({"name": "Camera", "tag": "MainCamera", "components": [
  {"type": "Engine.Camera"}, {"type": "Engine.VirtualCamera"}, {"type": "CameraShaker"}]})";
constexpr const char* kHudCanvas = R"({"name": "Gamplay_Canvas", "tag": "MainCanvas", "children": [
  {"name": "Joystick", "components": [{"type": "NorvoKit.Joystick"}]}]})";

class LevelTest : public kittest::ProgressionTest {
protected:
    LevelTest() {
        ResetLevelHub();
        for (const char* name : {"ActiveRound", "TotalRuns", "TotalDeaths", "LuckExp", "LuckLevel", "LuckStat", "Kills"})
            rt.WriteResource(std::string("Run/") + name + ".asset.json", R"({"type": "NorvoKit.ScriptableFloat"})");
    }
    ~LevelTest() override { ResetLevelHub(); }

    // The hub as the level rig places it, with extra fields appended.
    static std::string HubObject(const std::string& extra = "") {
        return R"({"name": "Hub", "components": [{"type": "LevelManager", "joystick": "Gamplay_Canvas/Joystick",
          "activeRoundSF": "Run/ActiveRound", "totalRunsSF": "Run/TotalRuns", "totalDeathsSF": "Run/TotalDeaths")" +
               extra + "}]}";
    }
    // Writes the level scene from its objects (a JSON list without brackets) and opens it as level 1.
    void OpenLevel(const std::string& objects) {
        rt.WriteData("scenes/Splash.scene.json", R"({"objects": [{"name": "Splash"}]})");
        rt.WriteData("scenes/Home.scene.json", R"({"objects": [{"name": "Home"}]})");
        rt.WriteData("scenes/Level1.scene.json", R"({"objects": [)" + objects + "]}");
        engine::SceneManager::SetBuildList(rt.DataDir().string(),
                                           {"scenes/Splash.scene.json", "scenes/Home.scene.json", "scenes/Level1.scene.json"});
        Launch(R"("Level1IndexInBuild": 2)");
        NorvoKit::ProgressManager::LoadLevel(1);
        rt.Frames(2);
    }
    void OpenStandardLevel(const std::string& hubExtra = "") {
        OpenLevel(std::string(kHero) + "," + kCameraRig + "," + kHudCanvas + "," + HubObject(hubExtra));
    }
    static NorvoKit::ScriptableFloat* Number(const std::string& name) {
        return engine::Resources::Load<NorvoKit::ScriptableFloat>("Run/" + name);
    }
    static LevelManager* Hub() { return LevelManager::Instance.Get(); }
    static NorvoKit::Joystick* Stick() { return Hub() ? Hub()->Joystick() : nullptr; }
};

}  // namespace gametest

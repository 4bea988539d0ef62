#pragma once
// A headless run with a build list of placeholder scenes (0 "Splash", 1 "Home", then "Level1"...),
// a progression module written from inline JSON and a recorder of progression's level events.

#include <string>
#include <vector>

#include "engine/data/Resources.h"
#include "engine/scene/SceneManager.h"
#include "kit/progression/ProgressManager.h"
#include "tests/kit/core/KitFixture.h"

namespace kittest {

inline void ResetProgression() {
    using NorvoKit::ProgressManager;
    ProgressManager::settings.Reset();
    ProgressManager::totalLevelsCount = 0;
    ProgressManager::loopingLevels = 0;
    ProgressManager::latestLevelNumber = 1;
    ProgressManager::openedLevelNumber = -1;
    ProgressManager::lastOpenedLevelNumber = -1;
    for (engine::Event<>* e : {&ProgressManager::OnLevelStarted, &ProgressManager::OnLevelCompleted,
                               &ProgressManager::OnNextLevelUnlocked, &ProgressManager::OnLevelFailed,
                               &ProgressManager::OnLevelReplayed, &ProgressManager::OnLevelQuit,
                               &ProgressManager::OnGameCompleted})
        e->RemoveAllListeners();
}

class ProgressionTest : public KitTest {
protected:
    ProgressionTest() {
        ResetProgression();
        using P = NorvoKit::ProgressManager;
        const std::pair<engine::Event<>*, const char*> named[] = {
            {&P::OnLevelStarted, "started"},   {&P::OnLevelCompleted, "completed"}, {&P::OnNextLevelUnlocked, "unlocked"},
            {&P::OnLevelFailed, "failed"},     {&P::OnLevelReplayed, "replayed"},   {&P::OnLevelQuit, "quit"},
            {&P::OnGameCompleted, "game completed"}};
        for (auto [event, name] : named) event->AddListener([this, name = std::string(name)] { events.push_back(name); });
    }
    ~ProgressionTest() override { ResetProgression(); }

    // A build of `count` scenes: splash, home, then levels.
    void Build(int count) {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            std::string name = i == 0 ? "Splash" : i == 1 ? "Home" : "Level" + std::to_string(i - 1);
            rt.WriteData("scenes/" + name + ".scene.json", R"({"objects": [{"name": ")" + name + R"( Root"}]})");
            paths.push_back("scenes/" + name + ".scene.json");
        }
        engine::SceneManager::SetBuildList(rt.DataDir().string(), paths);
    }
    // Writes the module with these fields (JSON members after "type") and runs the launch hook.
    void Launch(const std::string& fields) {
        rt.WriteResource("Norvo Settings/Progress Manager.asset.json",
                         R"({"type": "NorvoKit.ProgressManagerSettings")" + (fields.empty() ? "" : ", " + fields) + "}");
        // A fresh read of the module: the store keeps an asset once loaded.
        NorvoKit::NorvoSettings::settings.clear();
        engine::Resources::UnloadAll();
        NorvoKit::NorvoSettings::Initialize();
        NorvoKit::ProgressManager::Initialize();
    }
    static int ActiveIndex() { return engine::SceneManager::GetActiveScene().buildIndex; }
    // The three saved keys: latest, opened, last opened (-100 when absent).
    static std::vector<int> SavedNumbers() {
        using P = NorvoKit::ProgressManager;
        return {engine::PlayerPrefs::GetInt(P::kLatestLevelKey, -100), engine::PlayerPrefs::GetInt(P::kOpenedLevelKey, -100),
                engine::PlayerPrefs::GetInt(P::kLastOpenedLevelKey, -100)};
    }
    static std::string KitWarning(const std::string& message) {
        return "<color=#ff313f><b>Norvo Kit</b></color> - <color=white><b>Progress Manager</b></color> - <color=yellow>" +
               message + "</color>";
    }

    std::vector<std::string> events;
};

}  // namespace kittest

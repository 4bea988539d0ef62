#pragma once
// NorvoSceneManager: every scene change after launch. A change plays the active transition's In,
// switches the scene when it has finished, then plays the same transition's Out over the new
// scene. The newest registered transition is the active one; with none the switch is immediate.
// The engine carries out a switch at the end of the frame in which it is asked for, so no object
// is destroyed while its own code runs.

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/data/Resources.h"
#include "kit/core/SettingsModule.h"
#include "kit/scenes/SceneTransition.h"

namespace NorvoKit::SceneManagement {

class SceneManagerSettings : public SettingsModule {
public:
    engine::Handle<engine::Template> DefaultTransition;

    int Order() const override { return 3; }
    std::string GetName() const override { return "Scene Manager"; }
    std::string GetDescription() const override { return "Control transitions between scene switches."; }
};

class NorvoSceneManager {
public:
    static engine::Handle<SceneManagerSettings> settings;
    // Registered transitions, newest first; element 0 is the active one.
    static std::vector<engine::Handle<SceneTransition>>& activeTransitions();

    // Launch hook (before the first scene): registers the default transition when one is set.
    static void Initialize();

    static SceneTransition* RegisterSceneTransition(const engine::Template* transitionTemplate);
    static void UnregisterSceneTransition(SceneTransition* transition);
    static void UnregisterSceneTransition(int transitionIndex);
    static SceneTransition* GetActiveTransition();

    static void LoadScene(int sceneBuildIndex);
    static void LoadScene(const std::string& sceneName);

    // Forgets every registration (a new run in tests).
    static void Reset();
};

}  // namespace NorvoKit::SceneManagement

#pragma once
// LevelManager: the hub of one level run; every level scene holds exactly one. At creation it
// finds the hero (motor, Player, health, weapon holder on one object), the level's camera shaker,
// the main camera and the gameplay canvases and publishes them in static references, which is how
// the rest of the game reaches the hero during a level. It keeps the run state and the revives
// left, holds and unholds the level (joystick off or on, with events that pausable parts follow)
// and ends the run by completing, failing or quitting it. A run is concluded (its per-run data
// reset, through the static OnLevelConcluded) exactly once: on a win, on a quit, on a death with
// no revive left, or when the player declines the offered revive.
//
// Its execution order is ahead of every other level component, so the references are published
// before the hero's components wake. The static references are handles: they read null once
// their scene is gone, and the next level's hub replaces them.

#include <string>
#include <vector>

#include "combat/health/Healthy.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/ui/input/Joystick.h"
#include "level/run/CameraShaker.h"
#include "level/run/RunState.h"

class LevelManager : public engine::Component {
public:
    // Ahead of every other level component (the hero builder comes next).
    static constexpr int kExecutionOrder = -1000;
    // The tag of the gameplay canvases the end screens hide and show.
    static constexpr const char* kMainCanvasTag = "MainCanvas";

    engine::Handle<NorvoKit::Joystick> joystick;
    // Above 0 while a run of the level is in progress; reset to 0 when a run is concluded.
    engine::Handle<NorvoKit::ScriptableFloat> activeRoundSF;
    int revivesCount = 1;
    engine::Handle<NorvoKit::ScriptableFloat> totalRunsSF;    // optional: counts fresh runs
    engine::Handle<NorvoKit::ScriptableFloat> totalDeathsSF;  // optional: counts hero deaths
    engine::Event<> OnLevelComplete;
    engine::Event<> OnLevelFailed;
    engine::Event<> OnLevelQuit;
    engine::Event<> OnLevelHold;
    engine::Event<> OnLevelUnhold;
    RunState runState = RunState::Active;
    int revivesRemaining = 0;

    // The latest created hub.
    static engine::Handle<LevelManager> Instance;
    // The run is over for good; lives for the whole process.
    static engine::Event<> OnLevelConcluded;

    static engine::Handle<engine::Camera> mainCamera;
    static engine::Handle<NorvoKit::PlayerMotor> playerMotor;
    static engine::Handle<::Player> player;
    static engine::Handle<NorvoKit::Healthy> playerHealthy;
    static engine::Handle<::CharacterAttacker> playerAttacker;
    static engine::Handle<::CameraShaker> cameraShaker;
    static std::vector<engine::Handle<engine::GameObject>> gameplayCanvases;
    static bool isFirstRound;
    static bool isLevelOnHold;

    static engine::Camera* MainCamera() { return mainCamera.Get(); }
    static NorvoKit::PlayerMotor* PlayerMotor() { return playerMotor.Get(); }
    static ::Player* Player() { return player.Get(); }
    static NorvoKit::Healthy* PlayerHealthy() { return playerHealthy.Get(); }
    static ::CharacterAttacker* PlayerAttacker() { return playerAttacker.Get(); }
    static ::CameraShaker* CameraShaker() { return cameraShaker.Get(); }
    // The live gameplay canvases (tagged "MainCanvas").
    static std::vector<engine::GameObject*> GameplayCanvases();
    static bool IsFirstRound() { return isFirstRound; }
    static bool IsLevelOnHold() { return isLevelOnHold; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Joystick off and the hold event.
    void HoldLevel();
    // Joystick on and the unhold event.
    void UnholdLevel();
    // Each end operation: hold, run state, conclusion when due, instance event, progression.
    void CompleteLevel();
    void FailLevel();
    void QuitLevel();
    // The run is over for good: raises OnLevelConcluded.
    void ConcludeLevel();
    // Takes one revive when one is left.
    bool ConsumeRevive();
    void OnPlayerRevived();
    void OnPlayerDeath();
    void ChangeRunState(RunState state);
    RunState GetRunState() const { return runState; }
    // Off and on again, so a stick held when an interstitial appeared is let go.
    void RefreshJoystick();
    NorvoKit::Joystick* Joystick() const { return joystick.Get(); }

private:
    void FindReferences();
};

// LevelLuckManager: the run's luck level. A fresh run starts it from the hero's luck stat; every
// kill adds luck experience.
class LevelLuckManager : public engine::Component {
public:
    engine::Handle<NorvoKit::ScriptableFloat> luckExpSF;
    int luckExpPerEnemy = 0;
    engine::Handle<NorvoKit::ScriptableFloat> luckLvl;
    engine::Handle<NorvoKit::ScriptableFloat> luckStat;
    engine::Handle<NorvoKit::ScriptableFloat> totalMonstersKilledSF;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTotalMonstersIncreased(int newMonstersKilled);

private:
    engine::ListenerId killsListener_ = 0;
};

/*
 * Carries a level run from waking to its end and publishes the hero through static handles. Awake
 * fills those handles and decides whether the run is fresh; OnEnable then hooks the hero's health
 * through them, so it depends on Awake having run. The three end operations share one order: hold,
 * state, conclusion, instance event, progression. A revive reported by the health leads back to
 * the active state and lifts the hold. The luck component at the end reads the fresh-run flag in
 * its own Awake, so the hub must wake before it.
 */
#include "level/run/LevelManager.h"

#include "combat/health/Healthy.h"
#include "combat/hero/CharacterAttacker.h"
#include "combat/hero/Player.h"
#include "combat/motors/CharacterMotor.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "kit/progression/ProgressManager.h"
#include "kit/ui/input/Joystick.h"
#include "level/run/CameraShaker.h"
#include "services/ads/OrlumAdsManager.h"

engine::Handle<LevelManager> LevelManager::Instance;
// Being static, this event does not go away with a level's hub: a listener stays registered across
// levels until it is removed.
engine::Event<> LevelManager::OnLevelConcluded;
engine::Handle<engine::Camera> LevelManager::mainCamera;
engine::Handle<NorvoKit::PlayerMotor> LevelManager::playerMotor;
engine::Handle<Player> LevelManager::player;
engine::Handle<NorvoKit::Healthy> LevelManager::playerHealthy;
engine::Handle<CharacterAttacker> LevelManager::playerAttacker;
engine::Handle<CameraShaker> LevelManager::cameraShaker;
std::vector<engine::Handle<engine::GameObject>> LevelManager::gameplayCanvases;
bool LevelManager::isFirstRound = false;
bool LevelManager::isLevelOnHold = false;

// Skips canvases that have been destroyed since FindReferences ran, so callers get no null
// pointers. The result is a fresh list, and changing it leaves the stored handles alone.
std::vector<engine::GameObject*> LevelManager::GameplayCanvases() {
    std::vector<engine::GameObject*> out;
    for (const auto& c : gameplayCanvases)
        if (engine::GameObject* o = c.Get()) out.push_back(o);
    return out;
}

void LevelManager::FindReferences() {
    engine::World* world = engine::World::Current();
    mainCamera = engine::Handle<engine::Camera>(engine::Camera::Main());
    // The hero is found by its motor alone. Player, health and weapon holder are then looked up on
    // the motor's object, and without a motor all three handles are emptied rather than left
    // pointing at an earlier hero.
    NorvoKit::PlayerMotor* motor = world->FindObjectOfType<NorvoKit::PlayerMotor>();
    playerMotor = engine::Handle<NorvoKit::PlayerMotor>(motor);
    player = engine::Handle<::Player>(motor ? motor->GetComponent<::Player>() : nullptr);
    playerHealthy = engine::Handle<NorvoKit::Healthy>(motor ? motor->GetComponent<NorvoKit::Healthy>() : nullptr);
    playerAttacker = engine::Handle<::CharacterAttacker>(motor ? motor->GetComponent<::CharacterAttacker>() : nullptr);
    cameraShaker = engine::Handle<::CameraShaker>(world->FindObjectOfType<::CameraShaker>());
    // The list is static, so without clearing it the entries of an earlier level would pile up.
    gameplayCanvases.clear();
    for (engine::GameObject* o : world->FindGameObjectsWithTag(kMainCanvasTag))
        gameplayCanvases.emplace_back(o);

    // A level without its hero or shaker still runs (the end operations work); say once what is
    // missing, so readers of the empty references are not a mystery.
    std::string missing;
    if (!motor) missing = "hero (PlayerMotor)";
    // With both absent the text reads "hero (PlayerMotor) and camera shaker (CameraShaker)"; with
    // one absent the joining word is left out.
    if (!cameraShaker) missing += std::string(missing.empty() ? "" : " and ") + "camera shaker (CameraShaker)";
    if (!missing.empty())
        engine::Log::Error("LevelManager: the level scene has no " + missing + "; its references stay empty");
}

void LevelManager::Awake() {
    Instance = engine::Handle<LevelManager>(this);
    runState = RunState::Active;
    // The end operations leave this static flag set, so a new level would otherwise begin on hold.
    isLevelOnHold = false;
    FindReferences();
    NorvoKit::ScriptableFloat* activeRound = activeRoundSF.Get();
    // A value of 0 means a fresh run and is raised to 1 here, so a hub waking while it is still 1
    // reports a run in progress. Without the asset there is nothing to remember, and each waking
    // counts as a first round.
    if (!activeRound || activeRound->GetValue() <= 0) {
        isFirstRound = true;
        if (activeRound) activeRound->Set(1);
    } else {
        isFirstRound = false;
    }
    revivesRemaining = revivesCount;
}

void LevelManager::OnEnable() {
    if (NorvoKit::Healthy* h = playerHealthy.Get()) {
        h->OnRevive.AddListener(this, &LevelManager::OnPlayerRevived);
        h->OnDeath.AddListener(this, &LevelManager::OnPlayerDeath);
    }
}

void LevelManager::OnDisable() {
    // Takes off the same two listeners that OnEnable added; if the hero is already gone the handle
    // is null and there is nothing to detach from.
    if (NorvoKit::Healthy* h = playerHealthy.Get()) {
        h->OnRevive.RemoveListener(this, &LevelManager::OnPlayerRevived);
        h->OnDeath.RemoveListener(this, &LevelManager::OnPlayerDeath);
    }
    if (OrlumAdsManager* ads = OrlumAdsManager::Instance.Get()) ads->HideBanner();
}

void LevelManager::Start() {
    // The ad service lives on the start-up objects; a level opened without them (a test, the
    // developer menu) simply shows no banner.
    if (OrlumAdsManager* ads = OrlumAdsManager::Instance.Get()) ads->ShowBanner();
    // Uses the flag set in Awake, so a level entered while a run is in progress does not raise the
    // run count.
    if (isFirstRound)
        if (NorvoKit::ScriptableFloat* runs = totalRunsSF.Get()) runs->Add(1);
}

// The flag is set before the event, so listeners that ask IsLevelOnHold already read true. Holds
// are not counted: one UnholdLevel ends the hold however often HoldLevel was called.
void LevelManager::HoldLevel() {
    isLevelOnHold = true;
    if (NorvoKit::Joystick* j = joystick.Get()) j->Deactivate();
    OnLevelHold.Invoke();
}

void LevelManager::UnholdLevel() {
    isLevelOnHold = false;
    if (NorvoKit::Joystick* j = joystick.Get()) j->Activate();
    OnLevelUnhold.Invoke();
}

// The state becomes Won before any conclusion or completion event goes out, so those listeners
// read the final state. The hold event comes earlier and still sees the previous one.
void LevelManager::CompleteLevel() {
    HoldLevel();
    ChangeRunState(RunState::Won);
    ConcludeLevel();
    OnLevelComplete.Invoke();
    NorvoKit::ProgressManager::CompleteCurrentLevel();
}

void LevelManager::FailLevel() {
    HoldLevel();
    ChangeRunState(RunState::Lost);
    // With a revive left the run stays open for the hero to return. For example, with revivesCount
    // 1 the first failure does not conclude; once ConsumeRevive has taken the count to 0, the next
    // one does. The failed event and the progression call follow in both cases.
    if (revivesRemaining <= 0) ConcludeLevel();
    OnLevelFailed.Invoke();
    NorvoKit::ProgressManager::FailCurrentLevel();
}

void LevelManager::QuitLevel() {
    HoldLevel();
    ChangeRunState(RunState::Quit);
    ConcludeLevel();
    OnLevelQuit.Invoke();
    NorvoKit::ProgressManager::QuitCurrentLevel();
}

// Keeps no record of earlier calls, so a second call raises the event again; callers must invoke
// it once per run.
void LevelManager::ConcludeLevel() { OnLevelConcluded.Invoke(); }

// Only does the bookkeeping: it neither revives the hero nor changes the run state. A false result
// leaves the count as it was, so it never drops below zero here.
bool LevelManager::ConsumeRevive() {
    if (revivesRemaining <= 0) return false;
    --revivesRemaining;
    return true;
}

// Runs when the hero's health reports a revive. The state returns to Active before UnholdLevel, so
// listeners of the unhold event read an active run.
void LevelManager::OnPlayerRevived() {
    if (runState != RunState::Active) ChangeRunState(RunState::Active);
    UnholdLevel();
}

// Counts the death and nothing more; the level is failed by a separate call to FailLevel.
void LevelManager::OnPlayerDeath() {
    if (NorvoKit::ScriptableFloat* deaths = totalDeathsSF.Get()) deaths->Add(1);
}

// Accepts a change from any state to any other and raises no event, so the order of states is up
// to the callers.
void LevelManager::ChangeRunState(RunState state) {
    if (state != runState) runState = state;
}

// Works on the stick directly instead of through HoldLevel and UnholdLevel, so the hold flag stays
// as it is and no hold events are raised.
void LevelManager::RefreshJoystick() {
    if (NorvoKit::Joystick* j = joystick.Get()) {
        j->Deactivate();
        j->Activate();
    }
}

// Later rounds of a run return early and keep the level reached so far. A fresh run overwrites it,
// provided both values are assigned.
void LevelLuckManager::Awake() {
    if (!LevelManager::IsFirstRound()) return;
    if (NorvoKit::ScriptableFloat* lvl = luckLvl.Get())
        if (NorvoKit::ScriptableFloat* stat = luckStat.Get()) lvl->Set(stat->GetValue());
}

void LevelLuckManager::OnEnable() {
    if (NorvoKit::ScriptableFloat* kills = totalMonstersKilledSF.Get())
        killsListener_ = kills->OnAdd.AddListener(this, &LevelLuckManager::OnTotalMonstersIncreased);
}

void LevelLuckManager::OnDisable() {
    // The listener is removed by the id stored in OnEnable, which is why the id is reset only
    // afterwards.
    if (NorvoKit::ScriptableFloat* kills = totalMonstersKilledSF.Get()) kills->OnAdd.RemoveListener(killsListener_);
    killsListener_ = 0;
}

void LevelLuckManager::OnTotalMonstersIncreased(int newMonstersKilled) {
    // With luckExpPerEnemy at 5, a reported increase of 3 adds 3 * 5 = 15 experience.
    if (NorvoKit::ScriptableFloat* exp = luckExpSF.Get()) exp->Add(static_cast<float>(newMonstersKilled * luckExpPerEnemy));
}

ENGINE_REGISTER(LevelManager) {
    using T = LevelManager;
    // These pairs repeat the values of the RunState enum, so a state added there must be added
    // here too.
    engine::Registry::DefineEnum<RunState>("RunState", {{"Active", 0}, {"Lost", 1}, {"Won", 2}, {"Quit", 3}});
    type.Name("LevelManager")
        .Base<engine::Component>()
        .ExecutionOrder(LevelManager::kExecutionOrder)
        .Field("joystick", &T::joystick, "the level's on-screen stick")
        .Field("activeRoundSF", &T::activeRoundSF, "above 0 while a run is in progress (per-run data)")
        .Field("revivesCount", &T::revivesCount, "revives allowed per run")
        .Field("totalRunsSF", &T::totalRunsSF, "optional count of fresh runs")
        .Field("totalDeathsSF", &T::totalDeathsSF, "optional count of hero deaths")
        .Event("OnLevelComplete", &T::OnLevelComplete)
        .Event("OnLevelFailed", &T::OnLevelFailed)
        .Event("OnLevelQuit", &T::OnLevelQuit)
        .Event("OnLevelHold", &T::OnLevelHold)
        .Event("OnLevelUnhold", &T::OnLevelUnhold)
        .Method("HoldLevel", &T::HoldLevel)
        .Method("UnholdLevel", &T::UnholdLevel)
        .Method("CompleteLevel", &T::CompleteLevel)
        .Method("FailLevel", &T::FailLevel)
        .Method("QuitLevel", &T::QuitLevel)
        .Method("ConcludeLevel", &T::ConcludeLevel)
        .Method("RefreshJoystick", &T::RefreshJoystick);
}

ENGINE_REGISTER(LevelLuckManager) {
    using T = LevelLuckManager;
    type.Name("LevelLuckManager")
        .Base<engine::Component>()
        .Field("luckExpSF", &T::luckExpSF, "luck experience")
        .Field("luckExpPerEnemy", &T::luckExpPerEnemy, "luck experience per kill")
        .Field("luckLvl", &T::luckLvl, "the run's luck level")
        .Field("luckStat", &T::luckStat, "the hero's luck stat")
        .Field("totalMonstersKilledSF", &T::totalMonstersKilledSF, "the total kill count");
}

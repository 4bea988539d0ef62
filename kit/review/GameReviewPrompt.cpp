/*
 * Runs a store review in two steps: a fetch that leaves its result in playReviewInfo, and a launch
 * that uses that result up. The launch hook resets the shared static state, creates the object
 * that hosts both routines and, unless the prompt was shown before, subscribes to the level
 * events. A level start can begin the fetch and a level completion the launch, so a completion
 * that comes before the store has answered launches nothing. A launch that ends without error
 * writes the saved flag and unsubscribes.
 */
#include "kit/review/GameReviewPrompt.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Launch.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "kit/core/NorvoDebugger.h"
#include "kit/core/NorvoSettings.h"
#include "kit/progression/ProgressManager.h"
#include "kit/progression/ProgressManagerSettings.h"

namespace NorvoKit::ReviewPrompt {

namespace {

constexpr const char* kLogger = "Game Review Prompt";

void Log(const std::string& message, NorvoDebugger::LogType type) { NorvoDebugger::Log(kLogger, message, type); }

// How one store step ended, filled by its completion and awaited by a routine.
struct StepResult {
    // Set by the store's callback and polled by the waiting routine, which goes on only once this
    // is true.
    bool done = false;
    // Starts as NoError, so it says nothing about the step until done is true.
    engine::ReviewErrorCode code = engine::ReviewErrorCode::NoError;
    // Filled by the fetch step; the launch step leaves it at its default.
    engine::ReviewInfo info;
};

// On success the result replaces playReviewInfo. On an error playReviewInfo keeps what it held, so
// a failed second fetch does not discard an earlier result.
engine::Routine RequestInfoRoutine(engine::StoreReview* review) {
    GameReviewPrompt::gettingReviewInfo = true;
    // Shared with the callback, so a store answer that arrives after this routine was stopped
    // still writes to live memory.
    auto result = std::make_shared<StepResult>();
    review->RequestReviewInfo([result](engine::ReviewErrorCode code, engine::ReviewInfo info) {
        result->done = true;
        result->code = code;
        result->info = info;
    });
    // A named waiter capturing a plain pointer: the result outlives the wait as a local of this
    // routine, and g++ 12 mishandles non-trivial temporaries inside a co_await expression.
    StepResult* step = result.get();
    engine::WaitUntil finished([step] { return step->done; });
    co_await finished;
    if (result->code == engine::ReviewErrorCode::NoError) {
        Log("Fetched the review information.", NorvoDebugger::LogType::Verbose);
        GameReviewPrompt::playReviewInfo = result->info;
    } else {
        Log(engine::ReviewErrorName(result->code), NorvoDebugger::LogType::Info);
    }
    GameReviewPrompt::gettingReviewInfo = false;
}

// The information is taken by value and lives in the coroutine's own frame, so resetting
// playReviewInfo below does not touch it.
engine::Routine LaunchFlowRoutine(engine::StoreReview* review, engine::ReviewInfo info) {
    Log("Attempting to launch review flow.", NorvoDebugger::LogType::Verbose);
    auto result = std::make_shared<StepResult>();
    review->LaunchReviewFlow(info, [result](engine::ReviewErrorCode code) {
        result->done = true;
        result->code = code;
    });
    // A named waiter capturing a plain pointer: the result outlives the wait as a local of this
    // routine, and g++ 12 mishandles non-trivial temporaries inside a co_await expression.
    StepResult* step = result.get();
    engine::WaitUntil finished([step] { return step->done; });
    co_await finished;
    // Dropped before the error check, so a failed launch uses the information up too. Another
    // attempt needs a new fetch first, and until then ShowPrompt returns without launching.
    GameReviewPrompt::playReviewInfo.reset();
    if (result->code != engine::ReviewErrorCode::NoError) {
        Log(std::string("Error launching review flow ") + engine::ReviewErrorName(result->code),
            NorvoDebugger::LogType::Info);
        // Leaving here keeps the saved flag unset and the level listeners connected.
        co_return;
    }
    // The saved key is what the next launch of the game reads; promptShown carries the same answer
    // for the current run.
    engine::PlayerPrefs::SetInt(GameReviewPrompt::kShownKey, 1);
    GameReviewPrompt::promptShown = true;
    GameReviewPrompt::StopListening();
    Log(std::string("End launching review flow.") + engine::ReviewErrorName(result->code),
        NorvoDebugger::LogType::Verbose);
}

}  // namespace

engine::Handle<GameReviewPromptSettings> GameReviewPrompt::settings;
bool GameReviewPrompt::promptShown = false;
engine::Handle<GameReviewPromptMonoBridge> GameReviewPrompt::monoBridge;
engine::StoreReview* GameReviewPrompt::reviewManager = nullptr;
std::optional<engine::ReviewInfo> GameReviewPrompt::playReviewInfo;
bool GameReviewPrompt::gettingReviewInfo = false;
// Zero stands for no subscription, which is how StopListening knows whether there is anything to
// remove.
engine::ListenerId GameReviewPrompt::startedListener = 0;
engine::ListenerId GameReviewPrompt::completedListener = 0;

// The state is cleared before the modules are checked, so a launch with either one disabled leaves
// the handles null and later calls stop at their own checks instead of using leftovers from an
// earlier launch.
void GameReviewPrompt::Initialize() {
    // A fresh launch (tests launch more than once per process).
    StopListening();
    settings = nullptr;
    monoBridge = nullptr;
    reviewManager = nullptr;
    playReviewInfo.reset();
    gettingReviewInfo = false;
    promptShown = false;

    GameReviewPromptSettings* own = NorvoSettings::GetSettings<GameReviewPromptSettings>();
    ProgressManagerSettings* progression = NorvoSettings::GetSettings<ProgressManagerSettings>();
    // Progression has to be enabled as well, because the level events and the opened level number
    // come from it.
    if (!own || !progression || !own->Enabled || !progression->Enabled) return;
    settings = own;
    reviewManager = engine::StoreReview::Current();
    // Without a current world there is no bridge, and both review steps then give up because
    // nothing can host their routines.
    if (engine::World* world = engine::World::Current()) {
        engine::GameObject* holder = world->CreateObject("GameReviewPromptMonoBridge");
        monoBridge = holder->AddComponent<GameReviewPromptMonoBridge>();
        // The store may answer after the scene has changed, so the object that runs the waiting
        // routine must outlast the scene.
        world->SurviveLoads(holder);
    }
    // A key that was never written reads as 0, which counts as not shown.
    promptShown = engine::PlayerPrefs::GetInt(kShownKey, 0) == 1;
    // The flag decides only whether the level events are followed; the settings, bridge and store
    // client are set up either way.
    if (!promptShown) {
        startedListener = ProgressManager::OnLevelStarted.AddListener(&GameReviewPrompt::OnLevelStarted);
        completedListener = ProgressManager::OnLevelCompleted.AddListener(&GameReviewPrompt::OnLevelCompleted);
    }
}

// A second call finds both ids at zero and removes nothing, so Initialize can call it before any
// subscription exists.
void GameReviewPrompt::StopListening() {
    if (startedListener) ProgressManager::OnLevelStarted.RemoveListener(startedListener);
    if (completedListener) ProgressManager::OnLevelCompleted.RemoveListener(completedListener);
    startedListener = completedListener = 0;
}

// The match is exact: with Level at 5, starting level 4 or 6 does nothing here. The fetch begins
// at the start so that the store has the length of the level to answer.
void GameReviewPrompt::OnLevelStarted() {
    const GameReviewPromptSettings* s = settings.Get();
    if (!s || s->Level != ProgressManager::OpenedLevelNumber()) return;
    if (s->GetReviewInfoOnLevelStart) GetPlayReviewInfo(false);
    Log("This is the level where game review prompt should be displayed.", NorvoDebugger::LogType::Verbose);
}

// Completion counts at or past the review level: with Level at 5, finishing 4 returns, while 5 and
// 7 go on. Information that arrived too late for level 5 can therefore still be used at level 6. A
// Level of 0 or less turns this automatic path off.
void GameReviewPrompt::OnLevelCompleted() {
    const GameReviewPromptSettings* s = settings.Get();
    if (!s || s->Level <= 0 || ProgressManager::OpenedLevelNumber() < s->Level) return;
    ShowPrompt();
    Log("Game review prompt should be displayed now.", NorvoDebugger::LogType::Verbose);
}

void GameReviewPrompt::GetPlayReviewInfo(bool bypassLevel) {
    const GameReviewPromptSettings* s = settings.Get();
    GameReviewPromptMonoBridge* bridge = monoBridge.Get();
    if (!s || !bridge || !reviewManager) {
        // Only an enabled module sets up the bridge and the review client.
        Log("The review prompt is not set up (its module is missing or disabled); no review information is fetched.",
            NorvoDebugger::LogType::Warning);
        return;
    }
    // With Level at 5 and level 3 opened the fetch is refused, unless bypassLevel is true. With
    // Level at 0 it is allowed on whichever level is open.
    if (!bypassLevel && s->Level > 0 && s->Level != ProgressManager::OpenedLevelNumber()) {
        Log("Can't get play review info; this isnt't the review level.", NorvoDebugger::LogType::Info);
        return;
    }
    // Returns before the store has answered; playReviewInfo is filled in by the routine later.
    bridge->StartRoutine(RequestInfoRoutine(reviewManager));
}

// Starts the launch only if an earlier fetch has already delivered. It does not fetch or wait by
// itself, and it returns without a log when something is missing.
void GameReviewPrompt::ShowPrompt() {
    const GameReviewPromptSettings* s = settings.Get();
    GameReviewPromptMonoBridge* bridge = monoBridge.Get();
    if (!s || !s->Enabled || !playReviewInfo || !bridge || !reviewManager) return;
    bridge->StartRoutine(LaunchFlowRoutine(reviewManager, *playReviewInfo));
}

namespace {
// The initializer runs for its side effect, putting Initialize among the launch hooks; the value
// itself is not read.
[[maybe_unused]] const bool registered = engine::LaunchHooks::Register(
    engine::LaunchStage::BeforeSceneLoad, &GameReviewPrompt::Initialize, "GameReviewPrompt.Initialize");
}

}  // namespace NorvoKit::ReviewPrompt

ENGINE_REGISTER(NorvoKit::ReviewPrompt::GameReviewPromptMonoBridge) {
    type.Name("NorvoKit.ReviewPrompt.GameReviewPromptMonoBridge").Base<engine::Component>();
}
ENGINE_REGISTER(NorvoKit::ReviewPrompt::GameReviewPromptSettings) {
    using S = NorvoKit::ReviewPrompt::GameReviewPromptSettings;
    type.Name("NorvoKit.ReviewPrompt.GameReviewPromptSettings")
        .Base<NorvoKit::SettingsModule>()
        .Field("Enabled", &S::Enabled, "the prompt runs only when true")
        .Field("Level", &S::Level, "the review level; 0 or less for none")
        .Field("GetReviewInfoOnLevelStart", &S::GetReviewInfoOnLevelStart,
               "fetch the review information when the review level starts");
}

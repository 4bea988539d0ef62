#pragma once
// GameReviewPrompt: asks the player once for a store review through the store's in-app review
// flow. The review information is fetched when the designer's review level starts and the flow
// is launched when a level at or past it is completed; the end screens call it as well. After one
// launch without error the prompt is saved as shown and never comes again (the next launch of the
// game does not even listen to level events). A fetch or launch error leaves it armed.
// Idle without enabled GameReviewPromptSettings and ProgressManagerSettings modules; the calls
// then only log. Main thread only; the store steps are awaited by routines on the bridge.

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/platform/StoreReview.h"
#include "kit/review/GameReviewPromptMonoBridge.h"
#include "kit/review/GameReviewPromptSettings.h"

#include <optional>

namespace NorvoKit::ReviewPrompt {

class GameReviewPrompt {
public:
    static constexpr const char* kShownKey = "NORVOKIT_REVIEW_PROMPT_SHOWN";

    // Taken by the launch hook; null when idle.
    static engine::Handle<GameReviewPromptSettings> settings;
    static bool promptShown;
    static engine::Handle<GameReviewPromptMonoBridge> monoBridge;
    // The store's review flow; null when idle.
    static engine::StoreReview* reviewManager;
    // The fetched review information; absent until fetched and again after a launch.
    static std::optional<engine::ReviewInfo> playReviewInfo;
    static bool gettingReviewInfo;

    // Launch hook (before the first scene loads).
    static void Initialize();
    // Fetches the review information; unless bypassLevel, only while the review level is played.
    static void GetPlayReviewInfo(bool bypassLevel);
    // Launches the review flow when the module is enabled and the information was fetched.
    static void ShowPrompt();
    // Stops listening to the level events (after the one successful launch).
    static void StopListening();

private:
    static void OnLevelStarted();
    static void OnLevelCompleted();
    static engine::ListenerId startedListener;
    static engine::ListenerId completedListener;
};

}  // namespace NorvoKit::ReviewPrompt

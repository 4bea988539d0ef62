#pragma once
// QuestsManager: owns the game's quest categories. At creation it replaces each authored category
// by a copy and initialises it; while enabled it enables the copies, activates a category while
// it is available and deactivates it when it stops being, and ticks the active ones once a second
// of real time (so quest timers run while the game is paused). On application pause and quit it
// saves everything; on resume it reloads (timed categories then take the time away off).
//
// It sits on the quest system object of the home scene with the quests screen; the first such
// object is kept through scene loads, so counting quests hear every run, and a later copy (the
// home scene loaded again) removes itself before doing anything.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "live/quests/QuestsCategory.h"

namespace NorvoKit::Quests {

class QuestsManager : public engine::Component {
public:
    static constexpr const char* UpdatingTickMethodName = "UpdatingTick";

    std::vector<engine::Handle<QuestsCategory>> categories;
    bool showQuestLogs = false;
    bool showCategoryLogs = false;
    bool showManagerLogs = false;
    // Keep the first quest system through scene loads and retire later copies.
    bool keepThroughSceneLoads = true;
    bool isStarted = false;
    bool isEnabled = false;
    std::vector<QuestsCategory*> activeCategories;
    std::vector<QuestsCategory*> availableCategories;
    std::vector<QuestsCategory*> unavailableCategories;

    // The kept quest system's manager (null before one wakes).
    static engine::Handle<QuestsManager> Instance;

    bool ShowQuestLogs() const { return showQuestLogs; }
    bool ShowCategoryLogs() const { return showCategoryLogs; }
    // False for a later copy that is removing itself.
    bool IsRetired() const { return retired_; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Initialize();
    void Enable();
    void Disable();
    void Pause();
    void Resume();
    void ActivateCategory(QuestsCategory* category);
    void DeactivateCategory(QuestsCategory* category);
    const std::vector<engine::Handle<QuestsCategory>>& GetCategories() const { return categories; }
    bool HasUnclaimedRewards() const;

    // Routine started by name: ticks every active category, then waits a real second.
    engine::Routine UpdatingTick();

    void OnCategoryBecameAvailable(QuestsCategory* category);
    void OnCategoryBecameUnavailable(QuestsCategory* category);

private:
    void LogManager(const char* text) const;
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();
    // A developer reset: the categories stop before the wipe and start again from their authored
    // form after it.
    void OnBeforeGameReset();
    void OnGameReset();
    std::vector<std::unique_ptr<QuestsCategory>> owned_;
    // The categories as authored (the copies are made from them).
    std::vector<engine::Handle<QuestsCategory>> authored_;
    engine::ListenerId beforeResetListener_ = 0;
    engine::ListenerId resetListener_ = 0;
    bool resumeAfterReset_ = false;
    engine::RoutineHandle tick_;
    engine::ListenerId pauseListener_ = 0, quitListener_ = 0;
    bool retired_ = false;
};

}  // namespace NorvoKit::Quests

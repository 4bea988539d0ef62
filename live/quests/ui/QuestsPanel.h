#pragma once
// QuestsPanel: the quests screen, on the quest system object beside the manager: one tab per
// category, a pool of quest rows shared by the tabs, a countdown for each timed category, and
// two hints shown outside the screen: a completed quest and an arena unlocked by quests. While
// open it holds the time-scale request "QuestPanel" (the game pauses); a scene load while it is
// open closes it. The hints show in levels too, since the quest system lives through loads.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Text.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/LocalizedString.h"
#include "kit/pools/DynamicPool.h"
#include "live/quests/QuestsCategory.h"
#include "live/quests/ui/CategoryViewer.h"
#include "live/quests/ui/QuestSlot.h"

namespace NorvoKit::Quests {
class QuestsManager;
}

namespace NorvoKit::Quests::UI {

class QuestsPanel : public engine::Component {
public:
    static constexpr const char* kTimeScaleId = "QuestPanel";
    static constexpr size_t kHintLength = 21;

    NorvoKit::DynamicPool<QuestSlot> questSlotsPool;
    engine::Handle<engine::UIElementGroup> questsPanelUIEG;
    std::vector<engine::Handle<CategoryViewer>> categoryViewers;
    NorvoKit::LocalizedString daysLOC, hoursLOC, minutesLOC, secondsLOC;
    engine::Handle<engine::UIElementGroup> questCompletedUIEG;
    engine::Handle<engine::UIElementGroup> arenaUnlockedUIEG;
    float questCompletedHintDuration = 3;
    float arenaUnlockedHintDuration = 3;
    engine::Handle<engine::Text> notifyQuestDesTxt;
    engine::Handle<Quest> latestCompletedQuest;
    engine::RoutineHandle showingQuestCompletedHintIE;
    std::vector<QuestsCategory*> categories;
    engine::Handle<QuestsManager> questsManager;
    std::unordered_map<std::string, CategoryViewer*> categoryViewersDic;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Opens the screen, on the latest completed quest's tab when `redirectToCompletedQuest`.
    void OpenQuestsPanel(bool redirectToCompletedQuest);
    void OpenQuestsPanel_Test() { OpenQuestsPanel(false); }
    void CloseQuestsPanel();
    bool IsOpen() const;
    QuestSlot* RequestQuestSlot(engine::Transform* parent);
    void ReleaseQuestSlot(QuestSlot* slot);
    engine::UIElementGroup* GetPanelUIEG() const { return questsPanelUIEG.Get(); }
    CategoryViewer* ViewerOf(const std::string& categoryId) const;

    void OnQuestActivated(Quest* quest);
    void OnQuestCompleted(Quest* quest);
    void OnQuestDeactivated(Quest* quest);
    void OnQuestAwardsClaimed(Quest* quest);
    void OnArenaQuestCompleted(QuestsCategory* category);

    // A countdown as whole total hours, then minutes and seconds of two digits, each part with
    // the span's sign: "47 : 05 : 09", "0 : -01 : -05".
    static std::string CountdownText(double seconds);
    // The countdown pass of the timed categories (every frame while the screen is visible).
    void RefreshCountdowns();

private:
    void ShowQuestCompletedHint(Quest* quest);
    engine::Routine QuestCompletedHint();
    engine::Routine ArenaHint();
    void ListenToQuests(bool listen);
    void OnSceneLoaded(engine::Scene scene);
    bool started_ = false;
    bool listeningToQuests_ = false;
    bool retired_ = false;
    engine::ListenerId sceneListener_ = 0;
    engine::RoutineHandle arenaHintIE_;
};

}  // namespace NorvoKit::Quests::UI

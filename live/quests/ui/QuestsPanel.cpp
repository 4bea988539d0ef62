/*
 * Connects quest categories to their tabs and keeps the rows in step with quest events. Awake
 * pairs tabs with categories, Start adds rows for the quests already active, and after that quest
 * events add, reorder and close rows through the tab found by category id. Opening the screen
 * stops game time under one id, and closing or disabling releases it, so hints and their waits run
 * on real time. An instance without a working manager retires in Awake, and its other lifecycle
 * callbacks and its opening then do nothing.
 */
#include "live/quests/ui/QuestsPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/text/Format.h"
#include <cmath>
#include "kit/core/TimeMachine.h"
#include "live/TimeSpanText.h"
#include "live/quests/QuestsManager.h"

namespace NorvoKit::Quests::UI {

std::string QuestsPanel::CountdownText(double seconds) {
    // The fraction is dropped first, and days are folded into the hours: 93784.6 seconds becomes
    // "26 : 03 : 04".
    const TimeSpanText::Parts p = TimeSpanText::Split(std::trunc(seconds));
    return engine::Format("{0} : {1:D2} : {2:D2}", static_cast<long long>(p.TotalHours()), p.minutes, p.seconds);
}

void QuestsPanel::Awake() {
    // The manager must sit on the same object. If it is absent or retired, nothing below is set
    // up, and retired_ keeps the other callbacks away from the empty state.
    QuestsManager* manager = GetGameObject()->GetComponent<QuestsManager>();
    if (!manager || manager->IsRetired()) {
        retired_ = true;
        return;
    }
    // Prepared before the tabs are initialized, so the pool is ready when a tab asks for a row.
    questSlotsPool.Initialize();
    questsManager = manager;
    categories.clear();
    for (const auto& handle : manager->GetCategories())
        if (QuestsCategory* c = handle.Get()) categories.push_back(c);
    categoryViewersDic.clear();
    // The screen still works after this error: ViewerOf returns null for a category without a tab,
    // and the callers skip it.
    if (categoryViewers.size() < categories.size())
        engine::Log::Error("<Color=cyan>Quests System : </color>the quests screen has " + std::to_string(categoryViewers.size()) +
                               " tabs for " + std::to_string(categories.size()) + " categories; the others have no tab.",
                           GetGameObject());
    for (size_t i = 0; i < categoryViewers.size(); ++i) {
        CategoryViewer* viewer = categoryViewers[i].Get();
        if (!viewer) continue;
        // Pairing is by position, so tab order must match category order. With three tabs and two
        // categories, the third tab is initialized with null and gets no entry in the dictionary.
        QuestsCategory* c = i < categories.size() ? categories[i] : nullptr;
        viewer->Initialize(this, c);
        if (c) categoryViewersDic[c->ID()] = viewer;
    }
}

void QuestsPanel::OnEnable() {
    if (retired_) return;
    for (QuestsCategory* c : categories)
        if (dynamic_cast<ArenaQuestsCategory*>(c)) c->OnCompleted.AddListener(this, &QuestsPanel::OnArenaQuestCompleted);
    // On the first enable Start has not run yet, so quest events wait until it has added the
    // existing rows. Later enables subscribe here.
    if (started_) ListenToQuests(true);
    sceneListener_ = engine::SceneManager::sceneLoaded.AddListener(this, &QuestsPanel::OnSceneLoaded);
}

void QuestsPanel::OnDisable() {
    if (retired_) return;
    for (QuestsCategory* c : categories)
        if (dynamic_cast<ArenaQuestsCategory*>(c)) c->OnCompleted.RemoveListener(this, &QuestsPanel::OnArenaQuestCompleted);
    ListenToQuests(false);
    engine::SceneManager::sceneLoaded.RemoveListener(sceneListener_);
    sceneListener_ = 0;
    // If the panel is disabled while open, CloseQuestsPanel may not run, and the game would stay
    // at time scale 0.
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
}

void QuestsPanel::Start() {
    if (retired_) return;
    for (QuestsCategory* c : categories) {
        CategoryViewer* viewer = ViewerOf(c->ID());
        if (!viewer) continue;
        // Quests that became active before the subscription raise no further activation event, so
        // their rows are added here.
        for (Quest* q : c->GetActiveQuests()) viewer->AddSlot(q);
    }
    started_ = true;
    ListenToQuests(true);
}

void QuestsPanel::ListenToQuests(bool listen) {
    // Start, OnEnable and OnDisable all come through here. The flag prevents a second
    // registration, which would handle each event twice.
    if (listen == listeningToQuests_) return;
    listeningToQuests_ = listen;
    for (QuestsCategory* c : categories)
        for (const auto& handle : c->GetQuests()) {
            Quest* q = handle.Get();
            if (!q) continue;
            if (listen) {
                q->OnActivated.AddListener(this, &QuestsPanel::OnQuestActivated);
                q->OnDeactivated.AddListener(this, &QuestsPanel::OnQuestDeactivated);
                q->OnCompleted.AddListener(this, &QuestsPanel::OnQuestCompleted);
                q->OnAwardsClaimed.AddListener(this, &QuestsPanel::OnQuestAwardsClaimed);
            } else {
                q->OnActivated.RemoveListener(this, &QuestsPanel::OnQuestActivated);
                q->OnDeactivated.RemoveListener(this, &QuestsPanel::OnQuestDeactivated);
                q->OnCompleted.RemoveListener(this, &QuestsPanel::OnQuestCompleted);
                q->OnAwardsClaimed.RemoveListener(this, &QuestsPanel::OnQuestAwardsClaimed);
            }
        }
}

void QuestsPanel::OnSceneLoaded(engine::Scene) {
    if (IsOpen()) CloseQuestsPanel();
}

bool QuestsPanel::IsOpen() const {
    const engine::UIElementGroup* g = questsPanelUIEG.Get();
    return g && g->IsVisible();
}

// Null means the category has no tab; callers must check.
CategoryViewer* QuestsPanel::ViewerOf(const std::string& categoryId) const {
    auto it = categoryViewersDic.find(categoryId);
    return it == categoryViewersDic.end() ? nullptr : it->second;
}

void QuestsPanel::Update() {
    // Countdowns are not updated while the screen is hidden; OpenQuestsPanel refreshes them before
    // showing it.
    if (!retired_ && IsOpen()) RefreshCountdowns();
}

void QuestsPanel::RefreshCountdowns() {
    for (QuestsCategory* c : categories) {
        auto* timed = dynamic_cast<TimingQuestsCategory*>(c);
        if (!timed) continue;
        CategoryViewer* viewer = ViewerOf(c->ID());
        engine::Text* text = viewer ? viewer->CategoryTxt() : nullptr;
        if (!text) continue;
        // A paused period hides its own countdown only; later timed categories go on.
        if (timed->IsTimerPaused()) {
            if (text->GetGameObject()->ActiveSelf()) text->GetGameObject()->SetActive(false);
            continue;
        }
        std::string shown = CountdownText(timed->GetRemainingTime().count());
        // The text changes about once a second, so comparing first avoids setting it on every
        // frame.
        if (text->text != shown) text->SetText(std::move(shown));
        // Brings back a countdown hidden by a pause, after its text is current, so the old time
        // does not reappear.
        if (!text->GetGameObject()->ActiveSelf()) text->GetGameObject()->SetActive(true);
    }
}

void QuestsPanel::OpenQuestsPanel(bool redirectToCompletedQuest) {
    if (retired_) return;
    NorvoKit::TimeMachine::SetTimeScale(kTimeScaleId, 0);
    // Every tab is closed first, so whichever one was open last time does not stay open beside the
    // one chosen below.
    for (const auto& v : categoryViewers)
        if (CategoryViewer* viewer = v.Get()) viewer->ChangeTabVisibilityImmediate(false);
    if (showingQuestCompletedHintIE.IsValid()) {
        // Stopping the routine also cancels the hide at its end, so the hint has to be hidden
        // here.
        StopRoutine(showingQuestCompletedHintIE);
        showingQuestCompletedHintIE = {};
        if (engine::UIElementGroup* hint = questCompletedUIEG.Get()) hint->Hide(false);
    }
    // The redirect works only if the latest completed quest still exists and its category has a
    // tab. In all other cases the first tab opens.
    CategoryViewer* open = nullptr;
    if (redirectToCompletedQuest)
        if (Quest* q = latestCompletedQuest.Get()) open = ViewerOf(q->CategoryID());
    if (!open && !categoryViewers.empty()) open = categoryViewers.front().Get();
    if (open) open->ChangeTabVisibilityImmediate(true);
    // Rows follow their quests' completion only; progress made since is shown on opening.
    for (const auto& v : categoryViewers)
        if (CategoryViewer* viewer = v.Get()) viewer->RefreshAllSlots();
    RefreshCountdowns();
    // Shown last, once the tab, rows and countdowns are up to date.
    if (engine::UIElementGroup* screen = questsPanelUIEG.Get()) screen->Show(false);
}

void QuestsPanel::CloseQuestsPanel() {
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
    if (engine::UIElementGroup* screen = questsPanelUIEG.Get()) screen->Hide(false);
}

QuestSlot* QuestsPanel::RequestQuestSlot(engine::Transform* parent) {
    // The pool may give no row, and that null is passed on to the caller.
    engine::Handle<QuestSlot> unit = questSlotsPool.RequestUnit(parent, true, false);
    QuestSlot* slot = unit.Get();
    // Replaces whatever panel the row found for itself in Awake.
    if (slot) slot->questsPanel = this;
    return slot;
}

void QuestsPanel::ReleaseQuestSlot(QuestSlot* slot) {
    if (slot) questSlotsPool.ReleaseUnit(engine::Handle<QuestSlot>(slot), true);
}

void QuestsPanel::OnQuestActivated(Quest* quest) {
    if (CategoryViewer* viewer = ViewerOf(quest->CategoryID())) viewer->AddSlot(quest);
}

void QuestsPanel::OnQuestCompleted(Quest* quest) {
    if (CategoryViewer* viewer = ViewerOf(quest->CategoryID())) {
        viewer->ChangeNotifyIconVisibility(true);
        // Moves the finished quest's row to the top; the refresh that follows turns on its claim
        // button.
        viewer->SetAsFirstSlot(quest);
        viewer->RefreshSlotData(quest);
    }
    // Remembered even when the category has no tab. OpenQuestsPanel uses it for the redirect.
    latestCompletedQuest = quest;
    ShowQuestCompletedHint(quest);
}

void QuestsPanel::OnQuestDeactivated(Quest* quest) {
    if (quest->IsCompleted() && !quest->IsRewarded()) return;  // kept for its claim
    if (CategoryViewer* viewer = ViewerOf(quest->CategoryID())) {
        // CloseSlot is given the quest, so it runs while the tab still lists the row; RemoveSlot
        // follows.
        viewer->CloseSlot(quest, true);
        viewer->RemoveSlot(quest);
    }
}

void QuestsPanel::OnQuestAwardsClaimed(Quest* quest) {
    if (CategoryViewer* viewer = ViewerOf(quest->CategoryID())) {
        // Not immediate: the row stays for kCollapseDelay after the claim before it shrinks.
        viewer->CloseSlot(quest, false);
        viewer->RemoveSlot(quest);
    }
}

void QuestsPanel::OnArenaQuestCompleted(QuestsCategory*) {
    // A repeated completion restarts the full display time; otherwise the earlier routine would
    // hide the new hint too soon. Unlike the completed-quest hint, this one also appears while the
    // screen is open.
    if (arenaHintIE_.IsValid()) StopRoutine(arenaHintIE_);
    arenaHintIE_ = StartRoutine(ArenaHint());
}

void QuestsPanel::ShowQuestCompletedHint(Quest* quest) {
    // The earlier hint's routine is stopped before a new one starts, or its pending hide would cut
    // the new hint short.
    if (showingQuestCompletedHintIE.IsValid()) {
        StopRoutine(showingQuestCompletedHintIE);
        showingQuestCompletedHintIE = {};
    }
    engine::UIElementGroup* hint = questCompletedUIEG.Get();
    if (hint && hint->IsVisible()) hint->Hide(true);
    // Checked after the cleanup, so an old hint goes away even when the open screen makes a new
    // one unnecessary.
    if (IsOpen()) return;
    std::string description = quest->GetDisplayedDescription();
    // The length is in bytes, not characters. If the cut lands on the second byte of "é" (C3 A9),
    // it moves back one and drops the whole letter, so the text keeps at most kHintLength bytes
    // plus the dots.
    if (description.size() > kHintLength) {
        // Cut on a character boundary: descriptions are UTF-8 (French accents).
        size_t cut = kHintLength;
        while (cut > 0 && (static_cast<unsigned char>(description[cut]) & 0xC0) == 0x80) --cut;
        description = description.substr(0, cut) + "...";
    }
    if (engine::Text* t = notifyQuestDesTxt.Get()) t->SetText("\"" + description + "\"");
    showingQuestCompletedHintIE = StartRoutine(QuestCompletedHint());
}

engine::Routine QuestsPanel::QuestCompletedHint() {
    if (engine::UIElementGroup* hint = questCompletedUIEG.Get()) hint->Show(false);
    // Real seconds, so a time scale of 0 cannot hold the hint on screen. The element is fetched
    // again afterwards because it may be gone by then.
    co_await engine::WaitForSecondsRealtime(questCompletedHintDuration);
    if (engine::UIElementGroup* hint = questCompletedUIEG.Get()) hint->Hide(false);
    // Marks the hint as finished, so neither the next hint nor OpenQuestsPanel tries to stop an
    // ended routine.
    showingQuestCompletedHintIE = {};
}

engine::Routine QuestsPanel::ArenaHint() {
    if (engine::UIElementGroup* hint = arenaUnlockedUIEG.Get()) hint->Show(false);
    co_await engine::WaitForSecondsRealtime(arenaUnlockedHintDuration);
    if (engine::UIElementGroup* hint = arenaUnlockedUIEG.Get()) hint->Hide(false);
    // Cleared for the same reason: OnArenaQuestCompleted tests this handle before stopping the
    // routine.
    arenaHintIE_ = {};
}

}  // namespace NorvoKit::Quests::UI

// The panel's questSlotsPool field has this template type, which is registered under a name of its
// own.
ENGINE_REGISTER(NorvoKit::DynamicPool<NorvoKit::Quests::UI::QuestSlot>) {
    NorvoKit::DefineDynamicPool(type, "NorvoKit.DynamicPool.QuestSlot");
}

ENGINE_REGISTER(NorvoKit::Quests::UI::QuestsPanel) {
    using P = NorvoKit::Quests::UI::QuestsPanel;
    // Changing the order of categoryViewers changes which category each tab shows, and which tab
    // opens by default.
    type.Name("NorvoKit.Quests.UI.QuestsPanel")
        .Base<engine::Component>()
        .ExecutionOrder(20)
        .Field("questSlotsPool", &P::questSlotsPool, "the quest rows")
        .Field("questsPanelUIEG", &P::questsPanelUIEG, "the screen")
        .Field("categoryViewers", &P::categoryViewers, "one tab per category, in the manager's order")
        .Field("daysLOC", &P::daysLOC)
        .Field("hoursLOC", &P::hoursLOC)
        .Field("minutesLOC", &P::minutesLOC)
        .Field("secondsLOC", &P::secondsLOC)
        .Field("questCompletedUIEG", &P::questCompletedUIEG, "the completed-quest hint")
        .Field("arenaUnlockedUIEG", &P::arenaUnlockedUIEG, "the arena hint")
        .Field("questCompletedHintDuration", &P::questCompletedHintDuration, "real seconds the completed-quest hint stays")
        .Field("arenaUnlockedHintDuration", &P::arenaUnlockedHintDuration, "real seconds the arena hint stays")
        .Field("notifyQuestDesTxt", &P::notifyQuestDesTxt, "the completed-quest hint's text")
        .Method("OpenQuestsPanel", &P::OpenQuestsPanel)
        .Method("OpenQuestsPanel_Test", &P::OpenQuestsPanel_Test)
        .Method("CloseQuestsPanel", &P::CloseQuestsPanel);
}

/*
 * Keeps a button's highlight and countdown in step with the quest categories. Awake finds the
 * manager and stores raw pointers to its category copies, OnEnable subscribes to their events and
 * sets the highlight from the present state, and OnDisable unsubscribes. Completion events turn
 * the highlight on directly, while claim events first ask the manager whether something else still
 * waits. The countdown runs on a separate kit timer: Countdown sets it once from the category's
 * remaining time, and later restarts use the full period. The component lives in namespace
 * Norvokit, which differs in case from the NorvoKit types it uses.
 */
#include "live/quests/QuestsPanelButton.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "live/quests/QuestsManager.h"
#include "live/quests/ui/QuestsPanel.h"

namespace Norvokit::Quests {

using NorvoKit::Quests::Quest;
using NorvoKit::Quests::QuestsCategory;
using NorvoKit::Quests::QuestsManager;
using NorvoKit::Quests::TimingQuestsCategory;

namespace {
// The period's remaining time as the whole seconds the kit timer counts (its size, cut).
double WholeSeconds(const TimingQuestsCategory& c) { return std::trunc(std::fabs(c.GetRemainingTime().count())); }
}  // namespace

// Must run after the manager's Awake, since the pointers stored here are to the copies made there.
// Without a manager the category list stays empty, and the other methods then have nothing to
// listen to or count.
void QuestsPanelButton::Awake() {
    QuestsManager* kept = QuestsManager::Instance.Get();
    if (!kept)
        if (engine::World* world = engine::World::Current()) kept = world->FindObjectOfType<QuestsManager>(true);
    manager = kept;
    if (kept) panel = kept->GetGameObject()->GetComponent<NorvoKit::Quests::UI::QuestsPanel>();
    if (!timer.Get()) timer = GetGameObject()->GetComponent<NorvoKit::Timer>();
    if (!timerDisplayer.Get()) timerDisplayer = GetGameObject()->GetComponent<NorvoKit::TimerDisplayer>();
    categories.clear();
    if (!kept) {
        engine::Log::Error("<Color=cyan>Quests System : </color>the quests button finds no quest system.", GetGameObject());
        return;
    }
    for (const auto& handle : kept->GetCategories())
        if (QuestsCategory* c = handle.Get()) categories.push_back(c);
    // The cast gives null for a first category that is not timed. Later code tests mainCategory to
    // leave out the countdown while the highlight goes on working.
    mainCategory = categories.empty() ? nullptr : dynamic_cast<TimingQuestsCategory*>(categories.front());
    if (!mainCategory.Get())
        engine::Log::Error("<Color=cyan>Quests System : </color>the quests button counts down the first category, which is not a timed "
                           "one; it shows only its highlight.",
                           GetGameObject());
}

// Subscribes first and then reads the manager's state, which also picks up completions and claims
// that happened while the button was disabled.
void QuestsPanelButton::OnEnable() {
    Listen(true);
    QuestsManager* m = manager.Get();
    SetHighlightActivation(m && m->HasUnclaimedRewards());
}

void QuestsPanelButton::OnDisable() { Listen(false); }

// Adds or removes the whole set of listeners. The guard makes a repeated call harmless, so a
// handler is not added twice; a new subscription has to go into both branches or it outlives
// OnDisable.
void QuestsPanelButton::Listen(bool listen) {
    if (listen == listening_) return;
    listening_ = listen;
    for (QuestsCategory* c : categories) {
        if (listen) {
            c->OnRewardsBecameClaimable.AddListener(this, &QuestsPanelButton::OnCategoryRewardsBecameClaimable);
            c->OnRewardsClaimed.AddListener(this, &QuestsPanelButton::OnCategoryRewardsClaimed);
        } else {
            c->OnRewardsBecameClaimable.RemoveListener(this, &QuestsPanelButton::OnCategoryRewardsBecameClaimable);
            c->OnRewardsClaimed.RemoveListener(this, &QuestsPanelButton::OnCategoryRewardsClaimed);
        }
        for (const auto& handle : c->GetQuests()) {
            Quest* q = handle.Get();
            if (!q) continue;
            if (listen) {
                q->OnCompleted.AddListener(this, &QuestsPanelButton::OnQuestCompleted);
                q->OnAwardsClaimed.AddListener(this, &QuestsPanelButton::OnQuestClaimed);
            } else {
                q->OnCompleted.RemoveListener(this, &QuestsPanelButton::OnQuestCompleted);
                q->OnAwardsClaimed.RemoveListener(this, &QuestsPanelButton::OnQuestClaimed);
            }
        }
    }
    if (NorvoKit::Timer* t = timer.Get()) {
        // This listener is removed by its id rather than by object and method, so the id is kept
        // until unsubscribing and then zeroed.
        if (listen) limitListener_ = t->OnReachedLimit.AddListener(this, &QuestsPanelButton::OnTimerReachedLimit);
        else if (limitListener_) t->OnReachedLimit.RemoveListener(limitListener_);
        if (!listen) limitListener_ = 0;
    }
    if (TimingQuestsCategory* main = mainCategory.Get()) {
        if (listen) main->OnTimerStateChanged.AddListener(this, &QuestsPanelButton::OnTimerStateChanged);
        else main->OnTimerStateChanged.RemoveListener(this, &QuestsPanelButton::OnTimerStateChanged);
    }
}

void QuestsPanelButton::Start() {
    if (mainCategory.Get()) StartRoutine(Countdown());
}

// Shows the remaining time at once, then starts the kit timer a second later. A paused category
// keeps the still text, and OnTimerStateChanged starts the timer once the pause ends.
engine::Routine QuestsPanelButton::Countdown() {
    TimingQuestsCategory* main = mainCategory.Get();
    if (!main) co_return;
    if (NorvoKit::TimerDisplayer* d = timerDisplayer.Get()) d->UpdateTime(WholeSeconds(*main));
    if (main->IsTimerPaused()) co_return;
    co_await engine::WaitForSecondsRealtime(1.0f);
    // Both handles are read after the wait because their objects may have gone meanwhile. The time
    // is read again too: 90.7 seconds left shows as 90, and after one category tick the timer is
    // set to 89.
    main = mainCategory.Get();
    NorvoKit::Timer* t = timer.Get();
    if (!main || !t) co_return;
    t->SetTime(WholeSeconds(*main));
    t->StartTimer();
}

// Length of a whole period in seconds, or 0 without a timed category; 1 day and 2 hours give 86400
// + 7200 = 93600.
double QuestsPanelButton::FullPeriod() const {
    const TimingQuestsCategory* main = mainCategory.Get();
    return main ? static_cast<double>(main->GetTimerDuration().TotalSeconds()) : 0.0;
}

void QuestsPanelButton::OpenPanel() {
    if (NorvoKit::Quests::UI::QuestsPanel* p = panel.Get()) p->OpenQuestsPanel(true);
}

// Highlighted shows the claim label; otherwise the countdown shows, or neither text when there is
// no timed category. The two text objects are switched just when their state differs, while the
// ready elements are told on every call.
void QuestsPanelButton::SetHighlightActivation(bool isActivated) {
    highlighted_ = isActivated;
    // Without a timed category there is no countdown to show in place of the claim label.
    const bool countdown = !isActivated && mainCategory.Get();
    if (engine::GameObject* o = timerTxtGO.Get(); o && o->ActiveSelf() != countdown) o->SetActive(countdown);
    if (engine::GameObject* o = claimTxtGO.Get(); o && o->ActiveSelf() != isActivated) o->SetActive(isActivated);
    if (engine::UIElement* ready = readyUIE.Get()) {
        if (isActivated) ready->Show(false);
        else ready->Hide(false);
    }
    if (engine::UIElement* notReady = notReadyUIE.Get()) {
        if (isActivated) notReady->Hide(false);
        else notReady->Show(false);
    }
}

// A completion or a claimable category reward is enough by itself, so these two do not ask the
// manager.
void QuestsPanelButton::OnQuestCompleted(Quest*) { SetHighlightActivation(true); }
void QuestsPanelButton::OnCategoryRewardsBecameClaimable(QuestsCategory*) { SetHighlightActivation(true); }
void QuestsPanelButton::OnQuestClaimed(Quest*) { HighlightOffWhenNothingWaits(); }
void QuestsPanelButton::OnCategoryRewardsClaimed(QuestsCategory*) { HighlightOffWhenNothingWaits(); }

// Claiming one of two waiting rewards leaves the highlight on; it goes off when the manager
// reports none left, or when there is no manager.
void QuestsPanelButton::HighlightOffWhenNothingWaits() {
    QuestsManager* m = manager.Get();
    if (!m || !m->HasUnclaimedRewards()) SetHighlightActivation(false);
}

// Starts the countdown over at full length by itself, without reading the category's remaining
// time.
void QuestsPanelButton::OnTimerReachedLimit() {
    if (NorvoKit::Timer* t = timer.Get()) {
        t->SetTime(FullPeriod());
        t->StartTimer();
    }
}

void QuestsPanelButton::OnTimerStateChanged(bool paused) {
    NorvoKit::Timer* t = timer.Get();
    if (!t) return;
    if (paused) {
        t->PauseTimer();
        return;
    }
    // Leaving the pause counts from the full period, not from where the timer stopped: a one-day
    // category starts at 86400.
    t->SetTime(FullPeriod());
    t->StartTimer();
}

}  // namespace Norvokit::Quests

// The panel, manager, timer and displayer are not registered fields, since Awake looks them up.
ENGINE_REGISTER(Norvokit::Quests::QuestsPanelButton) {
    using B = Norvokit::Quests::QuestsPanelButton;
    type.Name("Norvokit.Quests.QuestsPanelButton")
        .Base<engine::Component>()
        .ExecutionOrder(30)
        .Field("readyUIE", &B::readyUIE, "shown when something can be claimed")
        .Field("notReadyUIE", &B::notReadyUIE, "shown otherwise")
        .Field("timerTxtGO", &B::timerTxtGO, "the countdown text")
        .Field("claimTxtGO", &B::claimTxtGO, "the claim label")
        .Method("OpenPanel", &B::OpenPanel);
}

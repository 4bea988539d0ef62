/*
 * Switches a button between a locked look and a live view of the tournament's state. Start
 * resolves the handles, after which one of two subscriptions drives the button: the level's
 * OnChange while it is locked, leading to CheckLockState, or the handler's StateChanged while it
 * is unlocked, leading to OnStateChanged. A listener id of 0 means not subscribed. OnDisable drops
 * both subscriptions and the repeating timer, so OnEnable has to subscribe again and redraw.
 */
#include "live/tournaments/TournamentPanelBtn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Registry.h"
#include "live/TimeSpanText.h"

void TournamentPanelBtn::Start() {
    if (!panel.Get())
        if (engine::World* world = engine::World::Current())
            panel = engine::Handle<TournamentPanel>(world->FindObjectOfType<TournamentPanel>());
    // The handler is looked up on the screen's own object, so the panel has to be resolved first.
    if (TournamentPanel* p = panel.Get()) handler = engine::Handle<TournamentHandler>(p->GetGameObject()->GetComponent<TournamentHandler>());
    if (!btn.Get()) btn = engine::Handle<NorvoKit::UI::QButton>(GetGameObject()->GetComponent<NorvoKit::UI::QButton>());
    if (!handler.Get()) engine::Log::Error("TournamentPanelBtn: no tournament screen found.", GetGameObject());
    // Set before the lock check, because Unlock subscribes to the state only once this is true.
    started_ = true;
    if (lockedByLevel) {
        CheckLockState(true);
    } else {
        isLocked = false;
        if (engine::UIElement* l = lockPanel.Get()) l->Hide(true);
        if (engine::UIElement* u = unlockPanel.Get()) u->Show(true);
    }
    // When CheckLockState has just unlocked the button this repeats its subscription and redraw;
    // ListenToState removes the earlier listener first, so one subscription remains.
    if (!isLocked) {
        ListenToState();
        if (TournamentHandler* h = handler.Get()) OnStateChanged(h->GetState());
    }
}

void TournamentPanelBtn::OnEnable() {
    // Until Start has run the handles may be unresolved; Start does the first subscribing itself.
    if (!started_) return;
    if (isLocked)
        ListenToLevel();
    else
        ListenToState();
    // State changes made while the button was disabled were not heard, so the look is rebuilt from
    // the current state, which also restarts the countdown that OnDisable cancelled.
    if (!isLocked)
        if (TournamentHandler* h = handler.Get()) OnStateChanged(h->GetState());
}

void TournamentPanelBtn::OnDisable() {
    StopListeningToState();
    StopListeningToLevel();
    CancelInvoke("UpdateTimer");
}

void TournamentPanelBtn::ListenToState() {
    // Removing the old listener first keeps repeated calls from stacking subscriptions.
    StopListeningToState();
    if (TournamentHandler* h = handler.Get()) stateListener_ = h->StateChanged.AddListener(this, &TournamentPanelBtn::OnStateChanged);
}

void TournamentPanelBtn::StopListeningToState() {
    if (stateListener_ != 0)
        if (TournamentHandler* h = handler.Get()) h->StateChanged.RemoveListener(stateListener_);
    // Cleared even when the handler is gone, so a stale id is not used later.
    stateListener_ = 0;
}

void TournamentPanelBtn::ListenToLevel() {
    StopListeningToLevel();
    if (NorvoKit::ScriptableFloat* lvl = playerLvl.Get())
        levelListener_ = lvl->OnChange.AddListener(this, &TournamentPanelBtn::CheckLockState);
}

void TournamentPanelBtn::StopListeningToLevel() {
    if (levelListener_ != 0)
        if (NorvoKit::ScriptableFloat* lvl = playerLvl.Get()) lvl->OnChange.RemoveListener(levelListener_);
    levelListener_ = 0;
}

// The argument is ignored: the level is read afresh, whether Start or the level's OnChange makes
// the call.
void TournamentPanelBtn::CheckLockState(bool) {
    NorvoKit::ScriptableFloat* lvl = playerLvl.Get();
    // The unlock level itself counts: with unlockLvl 5, level 5 unlocks and 4 locks. Without a
    // level object the button stays locked.
    if (lvl && lvl->GetValue() >= static_cast<float>(unlockLvl))
        Unlock();
    else
        Lock();
}

void TournamentPanelBtn::Unlock() {
    const bool wasLocked = isLocked;
    if (engine::UIElement* l = lockPanel.Get()) l->Hide(false);
    if (engine::UIElement* u = unlockPanel.Get()) u->Show(false);
    if (NorvoKit::UI::QButton* b = btn.Get()) b->interactable = true;
    isLocked = false;
    // Once unlocked, the button stops following the level, so a later drop does not lock it
    // through this listener.
    StopListeningToLevel();
    // Unlocked after the start: from now on the button follows the state too.
    if (started_ && (wasLocked || stateListener_ == 0)) ListenToState();
    if (TournamentHandler* h = handler.Get()) OnStateChanged(h->GetState());
}

void TournamentPanelBtn::Lock() {
    if (engine::UIElement* l = lockPanel.Get()) l->Show(true);
    if (engine::UIElement* u = unlockPanel.Get()) u->Hide(true);
    if (NorvoKit::UI::QButton* b = btn.Get()) b->interactable = false;
    isLocked = true;
    CancelInvoke("UpdateTimer");
    // Keeps the button waiting for the level change that can unlock it.
    ListenToLevel();
}

void TournamentPanelBtn::OnStateChanged(TournamentStates state) {
    // Cancelled for every state, since only OnGoing starts it again: otherwise a tick would
    // overwrite the ready or completed label, and a repeated OnGoing would stack timers.
    CancelInvoke("UpdateTimer");
    engine::UiImage* image = icon.Get();
    engine::Text* text = infoTxt.Get();
    switch (state) {
        case TournamentStates::Ready:
            if (image) image->sprite = readyIcon;
            if (text) text->SetText(readyLabel.GetLocalizedString());
            break;
        case TournamentStates::OnGoing:
            if (image) image->sprite = onGoingIcon;
            // The repeating call first fires after one second, so the time is written once right
            // away.
            UpdateTimer();
            InvokeRepeating("UpdateTimer", 1, 1);
            break;
        case TournamentStates::Complete:
            if (image) image->sprite = completeIcon;
            if (text) text->SetText(completeLabel.GetLocalizedString());
            break;
    }
}

void TournamentPanelBtn::UpdateTimer() {
    TournamentHandler* h = handler.Get();
    engine::Text* text = infoTxt.Get();
    if (h && text) text->SetText(TimeSpanText::DaysHoursMinutesSeconds(h->GetTimer()));
}

void TournamentPanelBtn::OpenPanel() {
    if (TournamentPanel* p = panel.Get()) p->SetUIEGVisibility(true);
}

// isLocked and handler are not registered as fields, because Start works them out.
ENGINE_REGISTER(TournamentPanelBtn) {
    using T = TournamentPanelBtn;
    type.Name("TournamentPanelBtn")
        .Base<engine::Component>()
        .Field("lockedByLevel", &T::lockedByLevel, "locked below unlockLvl")
        .Field("playerLvl", &T::playerLvl, "the player's level")
        .Field("unlockLvl", &T::unlockLvl, "the level that unlocks the button")
        .Field("icon", &T::icon, "the state icon")
        .Field("infoTxt", &T::infoTxt, "the state label or the time left")
        .Field("lockPanel", &T::lockPanel, "the locked look")
        .Field("unlockPanel", &T::unlockPanel, "the unlocked look")
        .Field("readyIcon", &T::readyIcon, "sprite while the tournament waits to be joined")
        .Field("readyLabel", &T::readyLabel, "label while the tournament waits to be joined")
        .Field("onGoingIcon", &T::onGoingIcon, "sprite while the tournament is on")
        .Field("completeIcon", &T::completeIcon, "sprite once it has ended")
        .Field("completeLabel", &T::completeLabel, "label once it has ended")
        .Field("panel", &T::panel, "the tournament screen (found in the scene when empty)")
        .Field("btn", &T::btn, "the button (the one on this object when empty)")
        .Method("OpenPanel", &T::OpenPanel)
        .Method("UpdateTimer", &T::UpdateTimer);
}

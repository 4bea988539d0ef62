/*
 * Carries the level-start offer from the manager's event to the closed window. OnPerksPicked opens
 * the window, a card's click goes through SelectBerk to ShowAd, and the ad's outcome comes back
 * through callbacks to OnRVSuccess or OnRVFailed. Update handles the other way out, a tap beside
 * the UI. Both ways out end in ClosePerksWindow, and holdsPause_ records the time-scale request
 * until ReleasePause gives it back.
 */
#include "level/perks/LevelStarterBerksSelector.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/data/Registry.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "kit/core/QHelper.h"
#include "kit/core/TimeMachine.h"
#include "services/ads/OrlumAdsManager.h"
#include "services/analytics/AnalyticsManager.h"

void LevelStarterBerksSelector::Awake() { PerksManager = GetComponent<LevelStarterPerksManager>(); }

// Awake has to fill PerksManager first. The pickedListener_ test keeps the event from being bound
// twice, which would open the window twice for one offer.
void LevelStarterBerksSelector::OnEnable() {
    if (LevelStarterPerksManager* manager = PerksManager.Get(); manager && !pickedListener_)
        pickedListener_ = manager->OnPerksPicked.AddListener(this, &LevelStarterBerksSelector::OnPerksPicked);
}

void LevelStarterBerksSelector::OnDisable() {
    if (LevelStarterPerksManager* manager = PerksManager.Get(); manager && pickedListener_)
        manager->OnPerksPicked.RemoveListener(pickedListener_);
    pickedListener_ = 0;
    // The next scene must not start paused by a window that is gone.
    ReleasePause();
}

// A tap on a card must not count here, or it would use up the offer before the card's ad is asked
// for.
void LevelStarterBerksSelector::Update() {
    const engine::Input* input = engine::EventSystem::GetInput();
    if (!input || !input->GetPointerDown() || NorvoKit::QHelper::IsPointerOverSceneObject()) return;
    ClosePerksWindow();
    SetEnabled(false);
}

void LevelStarterBerksSelector::OnPerksPicked() { OpenPerksWindow(); }

void LevelStarterBerksSelector::OpenPerksWindow() {
    NorvoKit::TimeMachine::SetTimeScale(kTimeScaleId, 0);
    holdsPause_ = true;
    if (engine::UIElementGroup* window = PerksUIEG.Get()) window->ShowAnimated();
    LevelStarterPerksManager* manager = PerksManager.Get();
    if (!manager) return;
    const std::vector<Award*>& picked = manager->GetPickedPerks();
    // With 4 picks and 3 slots, cards 0 to 2 are shown and card 3 is only counted in the warning.
    if (picked.size() > slots.size())
        engine::Log::Warning("LevelStarterBerksSelector: " + std::to_string(picked.size()) + " perks picked for " +
                                 std::to_string(slots.size()) + " slots; the cards beyond the slots are not shown",
                             this);
    // The click holds a handle instead of a bare pointer, so a click that comes after this
    // selector is gone does nothing.
    engine::Handle<LevelStarterBerksSelector> self(this);
    for (size_t i = 0; i < picked.size() && i < slots.size(); ++i) {
        PerkSlot* slot = slots[i].Get();
        if (!slot) continue;
        Award* award = picked[i];
        slot->Populate(award, [self, award] {
            if (LevelStarterBerksSelector* selector = self.Get()) selector->SelectBerk(award);
        });
        slot->GetGameObject()->SetActive(true);
    }
}

void LevelStarterBerksSelector::ClosePerksWindow() {
    if (LevelStarterPerksManager* manager = PerksManager.Get()) manager->MarkAsUsed();
    if (engine::UIElementGroup* window = PerksUIEG.Get()) window->HideAnimated();
    ReleasePause();
}

void LevelStarterBerksSelector::ReleasePause() {
    // ClosePerksWindow and OnDisable can both come here for one pause; the later call finds the
    // flag down and removes nothing.
    if (!holdsPause_) return;
    NorvoKit::TimeMachine::RemoveTimeScaleControl(kTimeScaleId);
    holdsPause_ = false;
}

void LevelStarterBerksSelector::SelectBerk(Award* berk) {
    // Kept in a member because the ad's success callback carries no card.
    selectedPerk = berk;
    ShowAd();
}

void LevelStarterBerksSelector::ShowAd() {
    OrlumAdsManager* ads = OrlumAdsManager::Instance.Get();
    if (!ads) {
        engine::Log::Warning("LevelStarterBerksSelector: no ad service; the perk window stays open", this);
        return;
    }
    engine::Handle<LevelStarterBerksSelector> self(this);
    // One handler serves three of the ad's outcomes; OnRVFailed is empty, so the window and the
    // pause stay.
    auto failed = [self] {
        if (LevelStarterBerksSelector* selector = self.Get()) selector->OnRVFailed();
    };
    ads->ShowRewardedAd(
        kPlacement,
        [self] {
            if (LevelStarterBerksSelector* selector = self.Get()) selector->OnRVSuccess();
        },
        failed, failed, failed);
}

void LevelStarterBerksSelector::OnRVSuccess() {
    // Without a selected card nothing is granted or reported, yet the window still closes and the
    // offer counts as used.
    if (Award* award = selectedPerk) {
        award->Reward();
        if (AnalyticsManager* analytics = AnalyticsManager::Instance.Get()) analytics->ExtraLevelStartPerkAd(award->Name());
    }
    ClosePerksWindow();
}

ENGINE_REGISTER(LevelStarterBerksSelector) {
    using S = LevelStarterBerksSelector;
    type.Name("LevelStarterBerksSelector")
        .Base<engine::Component>()
        .Field("PerksUIEG", &S::PerksUIEG, "the perk window")
        .Field("slots", &S::slots, "one card button per offered perk")
        .Method("OpenPerksWindow", &S::OpenPerksWindow)
        .Method("ClosePerksWindow", &S::ClosePerksWindow)
        .Method("ShowAd", &S::ShowAd)
        .Method("OnRVSuccess", &S::OnRVSuccess)
        .Method("OnRVFailed", &S::OnRVFailed)
        .Method("OnPerksPicked", &S::OnPerksPicked);
}

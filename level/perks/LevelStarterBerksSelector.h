#pragma once
// LevelStarterBerksSelector: the level-start perk window. When the manager on the same object has
// picked its cards, the window opens with one card per slot and game time stands still under
// "levelStarterPerks". Tapping a card asks for the rewarded ad "level_start_perk"; a completed ad
// applies the card, reports it and closes the window, anything else leaves the window open for
// another choice. The first tap that lands on no UI object closes the window and uses the offer,
// and the selector then switches itself off for the rest of the scene (so a tap before any window
// opened also uses the offer). Switched off or destroyed, it never leaves game time stopped.

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/panels/UIElement.h"
#include "level/perks/LevelStarterPerksManager.h"
#include "level/perks/PerkSlot.h"

class LevelStarterBerksSelector : public engine::Component {
public:
    static constexpr const char* kTimeScaleId = "levelStarterPerks";
    static constexpr const char* kPlacement = "level_start_perk";

    engine::Handle<engine::UIElementGroup> PerksUIEG;
    std::vector<engine::Handle<PerkSlot>> slots;

    Award* selectedPerk = nullptr;
    engine::Handle<LevelStarterPerksManager> PerksManager;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Stops game time, shows the window and fills one slot per picked card.
    void OpenPerksWindow();
    // Uses the offer, hides the window and lets game time run again.
    void ClosePerksWindow();
    // A card was tapped: asks for the ad that takes it.
    void SelectBerk(Award* berk);
    // Asks the ad service for the rewarded ad under "level_start_perk".
    void ShowAd();
    // The ad was watched: applies the selected card, reports it and closes the window.
    void OnRVSuccess();
    // The ad failed, was closed early or was not there: the window stays open.
    void OnRVFailed() {}
    // Bound to the manager's OnPerksPicked.
    void OnPerksPicked();

    // Whether this selector holds the "levelStarterPerks" time-scale request now.
    bool HoldsPause() const { return holdsPause_; }

private:
    void ReleasePause();
    engine::ListenerId pickedListener_ = 0;
    bool holdsPause_ = false;
};

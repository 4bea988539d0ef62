#pragma once
// AwardsExpUnlocker: cards unlocked by the player's experience at the end of a level. When the
// hero dies or the level is completed it enables every card whose threshold the experience has
// reached and that was not enabled yet, shows them one at a time in a panel that stops game time
// under "awardExpUnlocker", and only after the last confirm raises the level's fail or win
// display. The enabled cards join the awards manager's lists and can be offered in later runs.
// Switched off (its scene ending) it stops listening and lifts its pause.

#include <functional>
#include <vector>

#include "combat/health/Healthy.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/panels/UIElement.h"
#include "kit/core/ScriptableFloat.h"
#include "kit/ui/widgets/QButton.h"
#include "rewards/awards/AwardSlot.h"

class AwardsExpUnlocker : public engine::Component {
public:
    static constexpr const char* kTimeScaleId = "awardExpUnlocker";

    struct AwardExp {
        engine::Handle<::Award> Award;
        int EXP = 0;
    };

    engine::Handle<NorvoKit::ScriptableFloat> expSF;
    std::vector<AwardExp> awardExps;
    engine::Handle<engine::Canvas> canvasRaycaster;
    engine::Handle<engine::UIElementGroup> menuUIEG;
    engine::Handle<NorvoKit::UI::QButton> confirmBtn;
    engine::Handle<engine::UiImage> awardDisplayImage;
    engine::Handle<AwardSlot> awardDisplaySlot;
    engine::Handle<NorvoKit::Healthy> playerHealthy;

    std::vector<::Award*> unlockedAwards;
    std::function<void()> confirmBtnAction;
    int rewardIndex = 0;

    void Start() override;
    void OnDisable() override;

    void OnPlayerDeath();
    void OnWavesClear();
    // Enables each card whose threshold the experience reaches (walking up the sorted list and
    // stopping at the first above it) that is not enabled yet; those cards, in order.
    std::vector<::Award*> GetUnlockedAwards();
    // Pauses and shows card rewardIndex; a given action replaces the stored one.
    void ShowMenu(std::function<void()> confirmAction);
    // The confirm button: lifts the pause and hides the panel.
    void HideMenu();
    // The panel has hidden: the next card, or the stored action after the last.
    void OnMenuClosed();
    engine::Routine OnMenuClosedDelayed();

private:
    void Unbind();
    engine::ListenerId deathListener_ = 0, completedListener_ = 0, hiddenListener_ = 0, confirmListener_ = 0;
    engine::Handle<NorvoKit::Healthy> boundHealth_;
    bool holdsPause_ = false;
};
